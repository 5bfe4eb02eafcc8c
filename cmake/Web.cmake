# The web build (Emscripten): the libraries the native build finds as packages, made from what Debian
# ships, and the flags every web target needs.
#
# - No threads: nothing is built with -pthread (a page would need cross-origin isolation for it), so
#   std::thread is never started here (see engine/core/compat/Threads.hpp).
# - C++ exceptions as WebAssembly's own (-fwasm-exceptions), at compile and at link time: a call that
#   may throw stays inside the module, where -fexceptions sends every such call out through a
#   JavaScript trampoline (the start-up's main() ran a fifth slower that way). It would break typed
#   catch with -pthread and crash binaryen's ASYNCIFY pass; neither is used here.
# - Optimised for size: on a phone the download is most of the wait, and the frame's time is in the
#   drawing, not in the game's code (-Os: the code 605 KB gzip against 832 KB at -O3).
# - No emscripten "ports": they download at build time. glm, nlohmann-json, CLI11, spdlog and fmt are
#   used header-only from the host's /usr/include (staged one folder each, so the host's C library
#   headers stay out of the include path); pugixml is compiled from Debian's source package, which
#   scripts/install-deps.sh unpacks into build/deps/.
# - Programs run under node (tests, the headless game) call trimline_node_program(): the host's files
#   through NODERAWFS and the host's environment, exit codes passed on.

set(TRIMLINE_WEB ON)

set(TRIMLINE_WEB_EH "-fwasm-exceptions")
add_compile_options(${TRIMLINE_WEB_EH})
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-Os")
# The routines' coroutines come from <experimental/coroutine> here (engine/core/compat/Coroutine.hpp),
# which clang 14 names deprecated.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(${TRIMLINE_WEB_EH} -sALLOW_MEMORY_GROWTH=1)

# Optimised links run binaryen and emscripten's JavaScript optimiser, which needs acorn from Debian's
# node modules; the launcher sets it for every link, however the build is started.
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs" CACHE STRING
    "Runs each web link with Debian's node modules on NODE_PATH")

set(TRIMLINE_WEB_HOST_INCLUDE "/usr/include" CACHE PATH "Where the host's header-only libraries are")
set(_stage "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${_stage}")
foreach(_dir glm nlohmann spdlog fmt CLI)
  if(NOT EXISTS "${TRIMLINE_WEB_HOST_INCLUDE}/${_dir}")
    message(FATAL_ERROR "web build: ${TRIMLINE_WEB_HOST_INCLUDE}/${_dir} is missing; run scripts/install-deps.sh")
  endif()
  if(NOT EXISTS "${_stage}/${_dir}")
    file(CREATE_LINK "${TRIMLINE_WEB_HOST_INCLUDE}/${_dir}" "${_stage}/${_dir}" SYMBOLIC)
  endif()
endforeach()

function(trimline_web_header_library name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE "${_stage}")
endfunction()

trimline_web_header_library(glm::glm)
trimline_web_header_library(nlohmann_json::nlohmann_json)
trimline_web_header_library(CLI11::CLI11)
trimline_web_header_library(spdlog::spdlog)
# Debian's spdlog is configured for an external fmt; both are used from their headers alone.
target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
set(CLI11_FOUND TRUE)

# pugixml from Debian's source package (the same version as the host's headers).
file(GLOB _pugixml_dirs "${CMAKE_SOURCE_DIR}/build/deps/pugixml-*/src")
set(_pugixml_default "")
if(_pugixml_dirs)
  list(SORT _pugixml_dirs ORDER DESCENDING)
  list(GET _pugixml_dirs 0 _pugixml_default)
endif()
set(TRIMLINE_PUGIXML_SOURCE_DIR "${_pugixml_default}" CACHE PATH "pugixml's src folder for the web build")
# A configure run before the source was unpacked must not keep its empty answer.
if(NOT EXISTS "${TRIMLINE_PUGIXML_SOURCE_DIR}/pugixml.cpp" AND _pugixml_default)
  set(TRIMLINE_PUGIXML_SOURCE_DIR "${_pugixml_default}" CACHE PATH "pugixml's src folder for the web build" FORCE)
endif()
if(NOT EXISTS "${TRIMLINE_PUGIXML_SOURCE_DIR}/pugixml.cpp")
  message(FATAL_ERROR "web build: pugixml's source is not in build/deps/; run scripts/install-deps.sh "
                      "(it unpacks Debian's pugixml source package there) or set TRIMLINE_PUGIXML_SOURCE_DIR")
endif()
add_library(trimline_pugixml STATIC "${TRIMLINE_PUGIXML_SOURCE_DIR}/pugixml.cpp")
target_include_directories(trimline_pugixml SYSTEM PUBLIC "${TRIMLINE_PUGIXML_SOURCE_DIR}")
add_library(pugixml::pugixml ALIAS trimline_pugixml)

# GoogleTest from Debian's sources, built for the web without threads.
function(trimline_web_googletest)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
endfunction()

# A program run under node: the host's files as they are (NODERAWFS, so the designer data, fixtures
# and temporary folders are reached by their own paths), the node process's environment (emscripten
# would give it a made-up one: HOME=/home/web_user, no TMPDIR or XDG_DATA_HOME) and the exit code
# passed on, and the process's own id and terminals.
set(TRIMLINE_WEB_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(TRIMLINE_NODE_ENVIRONMENT_JS "${CMAKE_CURRENT_LIST_DIR}/NodeEnvironment.js")
function(trimline_node_program target)
  target_link_options(${target} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
                                        "SHELL:--pre-js ${TRIMLINE_NODE_ENVIRONMENT_JS}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${TRIMLINE_NODE_ENVIRONMENT_JS}")
  # The node process's id and whether its streams are terminals (cmake/node/NodeProcess.cpp).
  target_sources(${target} PRIVATE "${TRIMLINE_WEB_CMAKE_DIR}/node/NodeProcess.cpp")
endfunction()

# The command line that runs such a program (ctest's emulator, scripts): node 20 must be told not to
# offer fetch, which emscripten's output mistakes for a browser's.
find_program(TRIMLINE_NODE NAMES node nodejs REQUIRED)
set(TRIMLINE_NODE_COMMAND "${TRIMLINE_NODE};--no-experimental-fetch")
set(CMAKE_CROSSCOMPILING_EMULATOR "${TRIMLINE_NODE_COMMAND}")
