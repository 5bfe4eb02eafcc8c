#pragma once

#include <string>
#include <string_view>
#include <typeinfo>

namespace Engine {

namespace Detail {
template <class T>
constexpr std::string_view RawTypeName() {
#if defined(__clang__) || defined(__GNUC__)
    std::string_view s = __PRETTY_FUNCTION__;
    const std::string_view key = "T = ";
    const auto start = s.find(key) + key.size();
    const auto end = s.find_first_of(";]", start);
    return s.substr(start, end - start);
#else
#error "TypeName needs __PRETTY_FUNCTION__"
#endif
}

std::string DottedName(std::string_view cppName);
std::string ShortName(std::string_view cppName);
}  // namespace Detail

// The dotted full name of an object's run-time class (for a base class reference, the derived class).
std::string RuntimeTypeName(const std::type_info& type);

// The namespace-qualified name of a class, with dots between the parts: "Ostrel.UI.WindowController".
// Singleton holder objects are named this way (saved-state keys are not: they come from the save table).
template <class T>
const std::string& FullTypeName() {
    static const std::string name = Detail::DottedName(Detail::RawTypeName<T>());
    return name;
}

// The class name without its namespace: "WindowController".
template <class T>
const std::string& ShortTypeName() {
    static const std::string name = Detail::ShortName(Detail::RawTypeName<T>());
    return name;
}

}  // namespace Engine
