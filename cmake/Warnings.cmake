# One set of warnings for every target of ours.
function(trimline_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
                                           -Wno-missing-field-initializers)
  if(TRIMLINE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
