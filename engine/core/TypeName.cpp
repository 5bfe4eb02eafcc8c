#include "engine/core/TypeName.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Engine::Detail {

std::string DottedName(std::string_view cppName) {
    // "class " / "struct " prefixes never appear with GCC or Clang, but template arguments may:
    // keep those untouched and only turn the scope separators of the outer name into dots.
    std::string out;
    out.reserve(cppName.size());
    int depth = 0;
    for (std::size_t i = 0; i < cppName.size(); ++i) {
        const char c = cppName[i];
        if (c == '<') ++depth;
        if (c == '>') --depth;
        if (depth == 0 && c == ':' && i + 1 < cppName.size() && cppName[i + 1] == ':') {
            out.push_back('.');
            ++i;
            continue;
        }
        out.push_back(c);
    }
    return out;
}

std::string ShortName(std::string_view cppName) {
    const std::string dotted = DottedName(cppName);
    int depth = 0;
    std::size_t cut = 0;
    for (std::size_t i = 0; i < dotted.size(); ++i) {
        if (dotted[i] == '<') ++depth;
        if (dotted[i] == '>') --depth;
        if (depth == 0 && dotted[i] == '.') cut = i + 1;
    }
    return dotted.substr(cut);
}

}  // namespace Engine::Detail

namespace Engine {

std::string RuntimeTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return Detail::DottedName(status == 0 && name ? std::string_view(name.get()) : std::string_view(type.name()));
}

}  // namespace Engine
