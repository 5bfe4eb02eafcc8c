#include "engine/core/TypeName.hpp"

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
