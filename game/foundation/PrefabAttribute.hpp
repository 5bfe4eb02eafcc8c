#pragma once

#include <string>

namespace Ostrel {

// Names the template resource from which Singleton<T> builds a missing instance. A service class
// carries it as a static member:
//   static inline const Ostrel::PrefabAttribute prefabAttribute{"BannerZone"};
// Without a name, the template is looked up under the class's full name.
class PrefabAttribute {
public:
    PrefabAttribute() = default;
    explicit PrefabAttribute(std::string name);

    const std::string& Name() const { return _name; }

private:
    std::string _name;
};

template <class T>
concept HasPrefabAttribute = requires {
    { T::prefabAttribute.Name() } -> std::convertible_to<const std::string&>;
};

}  // namespace Ostrel
