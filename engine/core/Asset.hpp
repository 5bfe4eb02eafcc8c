#pragma once

#include <memory>
#include <string>
#include <typeindex>

#include <nlohmann/json.hpp>

#include "engine/core/Fields.hpp"

namespace Engine {

class Runtime;

// A read-only data record kept in its own file under data/ (a configuration record, a level table),
// shared by everyone who names it. A scene field names it as {"asset": "config/RoadConfig"}.
// The record type has DescribeFields; if it also has `void Validate() const`, that runs after
// loading and may throw FieldError to refuse the data.
template <class T>
class Asset {
public:
    Asset() = default;
    Asset(std::shared_ptr<const T> data, std::string name) : _data(std::move(data)), _name(std::move(name)) {}

    const T* Get() const { return _data.get(); }
    const T* operator->() const { return _data.get(); }
    const T& operator*() const { return *_data; }
    explicit operator bool() const { return static_cast<bool>(_data); }
    const std::string& Name() const { return _name; }

private:
    std::shared_ptr<const T> _data;
    std::string _name;
};

namespace Detail {
// Reads data/<name>.json through the runtime's resources; throws FieldError naming the file.
nlohmann::json LoadAssetJson(Runtime& runtime, const std::string& name, std::string& file);
std::shared_ptr<const void> FindCachedAsset(const Runtime& runtime, std::type_index type,
                                            const std::string& name);
void CacheAsset(Runtime& runtime, std::type_index type, const std::string& name,
                std::shared_ptr<const void> data);

// An asset's own references: templates and other assets of its runtime; it has no objects to point at.
class AssetReferences final : public ReferenceResolver {
public:
    explicit AssetReferences(Runtime& runtime) : _runtime(runtime) {}
    GameObject* ResolveObject(std::string_view) override { return nullptr; }
    GameObject* ResolveTemplate(std::string_view name) override;
    Runtime* GetRuntime() const override { return &_runtime; }

private:
    Runtime& _runtime;
};
}  // namespace Detail

// Loads (once per runtime) the asset `name` of `runtime` as a T. Throws FieldError naming the file and
// the problem.
template <class T>
Asset<T> LoadAsset(Runtime& runtime, const std::string& name) {
    const std::type_index type(typeid(T));
    if (auto cached = Detail::FindCachedAsset(runtime, type, name))
        return Asset<T>(std::static_pointer_cast<const T>(cached), name);
    std::string file;
    const nlohmann::json data = Detail::LoadAssetJson(runtime, name, file);
    auto record = std::make_shared<T>();
    Detail::AssetReferences refs(runtime);
    try {
        FieldTraits<T>::Read(*record, data, refs);
        for (auto& assign : refs.pending) assign();
        refs.pending.clear();
        if constexpr (requires(const T& t) { t.Validate(); }) record->Validate();
    } catch (const FieldError& e) {
        throw FieldError(file + ": " + e.what());
    }
    Detail::CacheAsset(runtime, type, name, record);
    return Asset<T>(std::move(record), name);
}

template <class T>
struct FieldTraits<Asset<T>> {
    static void Read(Asset<T>& field, const nlohmann::json& v, ReferenceResolver& refs) {
        if (v.is_null()) {
            field = {};
            return;
        }
        if (!v.is_object() || v.size() != 1 || !v.contains("asset") || !v["asset"].is_string())
            Detail::FieldMismatch("{\"asset\": name} or null", v);
        Runtime* runtime = refs.GetRuntime();
        if (!runtime)
            throw FieldError("data assets need a running engine");
        field = LoadAsset<T>(*runtime, v["asset"].template get<std::string>());
    }
    static void Write(const Asset<T>& field, nlohmann::json& out) {
        out = field ? nlohmann::json{{"asset", field.Name()}} : nlohmann::json(nullptr);
    }
    static void Remap(Asset<T>&, const CopyMap&) {}
    static constexpr bool NoReferences = true;
};

}  // namespace Engine
