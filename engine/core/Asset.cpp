#include "engine/core/Asset.hpp"

#include "engine/core/FileUtil.hpp"
#include "engine/core/Runtime.hpp"

namespace Engine::Detail {

namespace {
Runtime& CurrentRuntime() {
    Runtime* rt = Runtime::Current();
    if (!rt) throw FieldError("data assets need a running engine");
    return *rt;
}

// Assets name templates ({"template": ...}); they have no objects of their own to point at.
class TemplateOnlyResolver final : public ReferenceResolver {
public:
    GameObject* ResolveObject(std::string_view) override { return nullptr; }
    GameObject* ResolveTemplate(std::string_view name) override { return CurrentRuntime().LoadTemplate(name); }
};
}  // namespace

nlohmann::json LoadAssetJson(const std::string& name, std::string& file) {
    Runtime& rt = CurrentRuntime();
    file = (rt.GetResources().Root() / (name + ".json")).string();
    auto path = rt.GetResources().Find(name, ".json");
    if (!path) throw FieldError("the data file " + file + " does not exist");
    std::string error;
    auto text = ReadFile(*path, &error);
    if (!text) throw FieldError("the data file " + file + " cannot be read (" + error + ")");
    try {
        return nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        throw FieldError("the data file " + file + " is not valid JSON (" + e.what() + ")");
    }
}

std::shared_ptr<const void> FindCachedAsset(std::type_index type, const std::string& name) {
    return CurrentRuntime().FindAsset(type, name);
}

void CacheAsset(std::type_index type, const std::string& name, std::shared_ptr<const void> data) {
    CurrentRuntime().StoreAsset(type, name, std::move(data));
}

ReferenceResolver& AssetResolver() {
    static thread_local TemplateOnlyResolver resolver;
    return resolver;
}

}  // namespace Engine::Detail
