/*
 * Holds the non-template half of LoadAsset: reading and parsing a record's JSON file, and the
 * type-erased calls through which finished records reach the runtime's cache.
 */
#include "engine/core/Asset.hpp"

#include "engine/core/FileUtil.hpp"
#include "engine/core/Runtime.hpp"

namespace Engine::Detail {

GameObject* AssetReferences::ResolveTemplate(std::string_view name) {
    return _runtime.LoadTemplate(name);
}

nlohmann::json LoadAssetJson(Runtime& rt, const std::string& name, std::string& file) {
    // Set before any step can fail, because the errors here and those LoadAsset raises later all
    // put this path in their text.
    file = (rt.GetResources().Root() / (name + ".json")).string();
    auto path = rt.GetResources().Find(name, ".json");
    if (!path) throw FieldError("the data file " + file + " does not exist");
    std::string error;
    auto text = ReadFile(*path, &error);
    if (!text) throw FieldError("the data file " + file + " cannot be read (" + error + ")");
    try {
        return nlohmann::json::parse(*text);
    } catch (const nlohmann::json::exception& e) {  // parse errors and numbers too big to hold
        throw FieldError("the data file " + file + " is not valid JSON (" + e.what() + ")");
    }
}

// The type is part of the key because the result has lost its own: LoadAsset casts it straight
// back to T.
std::shared_ptr<const void> FindCachedAsset(const Runtime& runtime, std::type_index type,
                                            const std::string& name) {
    return runtime.FindAsset(type, name);
}

void CacheAsset(Runtime& runtime, std::type_index type, const std::string& name,
                std::shared_ptr<const void> data) {
    runtime.StoreAsset(type, name, std::move(data));
}

}  // namespace Engine::Detail
