#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Engine {

class Runtime;
class Scene;
class GameObject;

// A scene or template file that cannot be used; the message names the file, the object, the
// component and field where that applies, and what was expected.
class SceneLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads scene and template files. Both hold objects in this form (every key but "name" optional):
//
//   { "name": "Player", "tag": "Player", "active": true,
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],     (local; rotation in degrees)
//     "components": [ { "type": "PlayerMoveController", "enabled": true,
//                       "fields": { "speed": 4, "path": "Road/MainPath" } } ],
//     "children": [ ... ] }
//
// or, to place a copy of a template: { "template": "prefabs/Hair", "name": "...", "position": [...],
//   "overrides": [ { "object": "Vertical", "type": "PlayerMoveController", "fields": { ... } } ] },
// the overrides setting scene values (references to scene objects too) on the copy's components.
// In any list of objects, {"include": "scenes/parts/Victory"} stands for the objects of that file
// ({"objects": [...]}), so a large scene can be kept in parts; paths stay those of the whole scene.
// A scene file is { "objects": [ ... ] }; a template file is one object. References are paths of names
// from the file's top level ("Canvas/Windows/Start"; in a template, paths start below its root, and
// "." is the root itself).
class SceneLoader {
public:
    static void LoadScene(Runtime& runtime, Scene& scene, const std::filesystem::path& file);
    static void LoadSceneJson(Runtime& runtime, Scene& scene, const nlohmann::json& data, const std::string& source);
    static GameObject& LoadTemplate(Runtime& runtime, const std::filesystem::path& file);
    static GameObject& LoadTemplateJson(Runtime& runtime, const nlohmann::json& data, const std::string& source);
};

}  // namespace Engine
