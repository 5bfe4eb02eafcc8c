#pragma once

#include <string>
#include <vector>

namespace Engine {

class GameObject;

// A set of objects loaded together. Scenes in the build list have an index; two more exist for the
// runtime's own use: the one holding objects kept across loads, and the one holding templates
// (never running, never searched).
class Scene {
public:
    Scene(std::string name, int buildIndex, bool running)
        : _name(std::move(name)), _buildIndex(buildIndex), _running(running) {}

    const std::string& GetName() const { return _name; }
    // -1 for the runtime's own scenes.
    int GetBuildIndex() const { return _buildIndex; }
    // Objects of a running scene get their lifecycle calls and are found by searches.
    bool IsRunning() const { return _running; }
    const std::vector<GameObject*>& GetRootObjects() const { return _roots; }

private:
    friend class Runtime;
    std::string _name;
    int _buildIndex;
    bool _running;
    std::vector<GameObject*> _roots;
};

}  // namespace Engine
