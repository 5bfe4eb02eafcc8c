#pragma once

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/media/MeshRenderer.hpp"

namespace Engine {
class Resources;
}

namespace Backends {

// A model made of built-in shapes, each placed in the model's own space and coloured. The material of
// the MeshRenderer that shows the model lends every part its opacity (so a model fades as one), and its
// colour to the parts marked `tinted` (the parts a game may recolour).
struct ModelPart {
    Engine::PrimitiveMesh mesh = Engine::PrimitiveMesh::Box;
    glm::mat4 transform{1.0f};
    glm::vec4 color{1.0f};
    bool tinted = false;

    // The part's colour under a material colour.
    glm::vec4 ColorUnder(const glm::vec4& material) const {
        return tinted ? color * material : glm::vec4(glm::vec3(color), color.a * material.a);
    }
};

struct Model {
    std::vector<ModelPart> parts;
};

// The models that MeshRenderer names (any mesh name that is no built-in shape): data/models/<name>.json,
// read on first use and kept. A model file:
//
//   { "parts": [ { "mesh": "box", "position": [0, 0.1, 0], "rotation": [0, 0, 0], "scale": [1, 0.2, 0.3],
//                  "color": [0.2, 0.4, 0.9, 1], "tinted": false }, ... ] }
//
// "mesh" is required and names a built-in shape; the placement follows the transform's conventions
// (rotation in degrees, z then x then y; scale a number or three); colour is RGB or RGBA, white when left
// out; "tinted" defaults to false. A model that cannot be used is reported once and drawn as a plain box.
class ModelLibrary {
public:
    // The model described by `json`; nothing, with `error` naming the part and the field, when it
    // cannot be used.
    static std::optional<Model> Parse(std::string_view json, std::string& error);

    // The model called `name`, or nullptr (reported once) when it is missing or broken.
    const Model* Find(const Engine::Resources& resources, const std::string& name);

private:
    std::map<std::string, std::unique_ptr<Model>, std::less<>> _models;  // nullptr: unusable
};

}  // namespace Backends
