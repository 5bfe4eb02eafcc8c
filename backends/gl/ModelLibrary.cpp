/*
 * Turns JSON model descriptions into lists of placed, coloured shapes and keeps the results by
 * name. Find looks in its map first, and otherwise reads the file and passes its text to Parse,
 * which builds the parts one at a time through ReadPart. The helpers report bad fields by
 * throwing; Parse turns that into an error text, and Find logs it. Failures are kept as well, so a
 * name is looked up on disk once per library.
 */
#include "backends/gl/ModelLibrary.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/FileUtil.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/Transform.hpp"

namespace Backends {

namespace {

using Json = nlohmann::json;

// Only a missing key gives the fallback; a key with a wrong value, null included, throws. With
// `numberAllowed` a single number fills all three axes, so 2 becomes (2, 2, 2).
glm::vec3 ReadVec3(const Json& part, const char* key, glm::vec3 fallback, bool numberAllowed) {
    if (!part.contains(key))
        return fallback;
    // The check above must come first: operator[] on a const object requires the key to exist.
    const Json& v = part[key];
    if (numberAllowed && v.is_number())
        return glm::vec3(v.get<float>());
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        throw std::runtime_error(std::string("\"") + key + "\" must be [x, y, z]" +
                                 (numberAllowed ? " or a number" : ""));
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

glm::vec4 ReadColor(const Json& part) {
    if (!part.contains("color"))
        return glm::vec4(1.0f);
    const Json& v = part["color"];
    const bool ok = v.is_array() && (v.size() == 3 || v.size() == 4) &&
                    std::all_of(v.begin(), v.end(), [](const Json& x) { return x.is_number(); });
    if (!ok)
        throw std::runtime_error("\"color\" must be [r, g, b] or [r, g, b, a]");
    // Three values mean an opaque colour.
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
            v.size() == 4 ? v[3].get<float>() : 1.0f};
}

ModelPart ReadPart(const Json& part) {
    if (!part.is_object())
        throw std::runtime_error("each part is an object");
    if (!part.contains("mesh") || !part["mesh"].is_string())
        throw std::runtime_error("\"mesh\" (a built-in shape name) is required");
    const std::string mesh = part["mesh"].get<std::string>();
    const auto primitive = Engine::MeshRenderer::ParsePrimitive(mesh);
    if (!primitive)
        throw std::runtime_error("\"mesh\": \"" + mesh +
                                 "\" is no built-in shape (plane, box, sphere, cylinder, torus)");
    ModelPart out;
    out.mesh = *primitive;
    const glm::vec3 position = ReadVec3(part, "position", glm::vec3(0.0f), false);
    const glm::vec3 rotation = ReadVec3(part, "rotation", glm::vec3(0.0f), false);
    const glm::vec3 scale = ReadVec3(part, "scale", glm::vec3(1.0f), true);
    // Applied right to left: scale, then rotation, then position, so the position is not scaled. A
    // box with scale [1, 0.2, 0.3] at [0, 0.1, 0], unrotated, has its top at 0.5 * 0.2 + 0.1 =
    // 0.2.
    out.transform = glm::translate(glm::mat4(1.0f), position) *
                    glm::mat4_cast(Engine::Transform::FromEuler(rotation)) *
                    glm::scale(glm::mat4(1.0f), scale);
    out.color = ReadColor(part);
    if (part.contains("tinted")) {
        // Strict on purpose of the format: 1 or "true" throws instead of being converted.
        if (!part["tinted"].is_boolean())
            throw std::runtime_error("\"tinted\" must be true or false");
        out.tinted = part["tinted"].get<bool>();
    }
    return out;
}

}  // namespace

// All or nothing: one bad part discards the parts already read. An empty "parts" list is refused
// too, so a returned model has at least one part.
std::optional<Model> ModelLibrary::Parse(std::string_view json, std::string& error) {
    Json doc;
    try {
        doc = Json::parse(json);
    } catch (const Json::exception& e) {
        error = std::string("not valid JSON: ") + e.what();
        return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("parts") || !doc["parts"].is_array() || doc["parts"].empty()) {
        error = "expected { \"parts\": [ { \"mesh\": \"box\", ... }, ... ] }";
        return std::nullopt;
    }
    Model model;
    for (const Json& part : doc["parts"]) {
        try {
            model.parts.push_back(ReadPart(part));
        } catch (const std::exception& e) {
            // A part is added only once ReadPart has returned, so the size is the zero-based index
            // of the failing one: if the third part is bad, the text begins with "part 2".
            error = "part " + std::to_string(model.parts.size()) + ": " + e.what();
            return std::nullopt;
        }
    }
    return model;
}

const Model* ModelLibrary::Find(const Engine::Resources& resources, const std::string& name) {
    // A stored nullptr counts as found, which keeps a broken model from being read and logged
    // again. It also means that a file changed later is not picked up by this library.
    if (auto it = _models.find(name); it != _models.end())
        return it->second.get();
    std::unique_ptr<Model> model;
    const std::string resource = "models/" + name;
    // Used only in the messages; the file is read from the path that resources.Find returns.
    const std::string file = (resources.Root() / (resource + ".json")).string();
    if (const auto path = resources.Find(resource, ".json")) {
        std::string error;
        if (const auto text = Engine::ReadFile(*path, &error)) {
            if (auto parsed = Parse(*text, error))
                model = std::make_unique<Model>(std::move(*parsed));
            else
                Engine::Log::Error("RENDER: model {} cannot be used: {}; drawn as a box", file, error);
        } else {
            Engine::Log::Error("RENDER: cannot read the model {}: {}; drawn as a box", file, error);
        }
    } else {
        Engine::Log::Error("RENDER: no model \"{}\" ({} does not exist); drawn as a box", name, file);
    }
    // Stores the model or the nullptr. The map owns the Model through a unique_ptr, so the
    // returned pointer stays good as more names are added, for as long as the library lives.
    return _models.emplace(name, std::move(model)).first->second.get();
}

}  // namespace Backends
