/*
 * Turns JSON into live objects in two passes. ReadEntries and ReadObject call each other down the
 * tree, creating objects and filling component fields through FieldReader, while assignments of
 * references to other objects collect in `pending`. ResolveAll runs those once the whole tree
 * exists, so a field may name an object that comes later in the file. One Loader serves one load
 * and carries its source name, nesting depths and root objects. A failure leaves as an exception,
 * and the entry points hand the recorded roots to DiscardAll before passing it on.
 */
#include "engine/core/SceneLoader.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/FileUtil.hpp"
#include "engine/core/Fields.hpp"
#include "engine/core/Runtime.hpp"

namespace Engine {

namespace {

using json = nlohmann::json;

// Files included in files, and objects inside objects, nest at most this deep.
constexpr int kIncludeDepth = 8;
// Counts levels of "children", not objects: an object below 64 such levels may exist but may not
// have a "children" key itself, even with an empty array. Includes don't add to this count.
constexpr int kObjectDepth = 64;

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// Fills one component's fields from its "fields" object.
class FieldReader final : public FieldVisitor {
public:
    FieldReader(const json& fields, ReferenceResolver& refs, std::string context)
        : _fields(fields), _refs(refs), _context(std::move(context)) {}

    // Called by a component's DescribeFields once per field. The name is noted before the lookup,
    // so CheckAllUsed knows every field the component has, not just those in the file. A field
    // missing from the JSON is left alone and keeps the component's default or, for an override,
    // the value from the template.
    void Visit(const char* name, FieldSlot& slot) override {
        _known.emplace_back(name);
        auto it = _fields.find(name);
        if (it == _fields.end()) return;
        // Whatever slot.Read appends from this index on belongs to this field. With 3 assignments
        // pending before and 4 after, only index 3 is wrapped below; the earlier ones already
        // carry their own field names.
        const std::size_t before = _refs.pending.size();
        try {
            slot.Read(*it, _refs);
        } catch (const FieldError& e) {
            throw SceneLoadError(_context + ", field \"" + name + "\": " + e.what());
        }
        // Reference assignments happen later; keep the field's name for their errors.
        for (std::size_t i = before; i < _refs.pending.size(); ++i) {
            // The old function is moved into the wrapper before the wrapper takes its place in the
            // list. `where` is a string of its own because the wrapper runs in ResolveAll, when
            // this reader is gone. It also keeps the name of the included file the field came
            // from, although _source has been set back by then.
            _refs.pending[i] = [inner = std::move(_refs.pending[i]), where = _context + ", field \"" + name + "\""] {
                try {
                    inner();
                } catch (const FieldError& e) {
                    throw SceneLoadError(where + ": " + e.what());
                }
            };
        }
    }

    // Works only after DescribeFields has run on this reader, since Visit fills _known; called
    // earlier, it would reject every key. It turns a misspelt field name into an error instead of
    // a silently kept default.
    void CheckAllUsed() const {
        for (const auto& [key, value] : _fields.items()) {
            if (std::find(_known.begin(), _known.end(), key) == _known.end())
                throw SceneLoadError(_context + ": unknown field \"" + key + "\" (the fields are: " +
                                     (_known.empty() ? std::string("none") : Join(_known)) + ")");
        }
    }

private:
    // Both references are borrowed, so the JSON object and the resolver must outlive the reader.
    const json& _fields;
    ReferenceResolver& _refs;
    std::string _context;
    std::vector<std::string> _known;
};

class Loader final : public ReferenceResolver {
public:
    Loader(Runtime& runtime, std::string source) : _runtime(runtime), _source(std::move(source)) {}

    // For a scene, the first path segment picks a root made by this load and the rest is searched
    // below it: "Canvas/Windows/Start" looks for "Windows/Start" under "Canvas". If several roots
    // share the name, a longer path tries each in turn, while a bare name gives the first. Objects
    // from outside this load are not found. No match gives null.
    GameObject* ResolveObject(std::string_view path) override {
        if (_templateRoot) {
            if (path == "." || path.empty()) return _templateRoot;
            Transform* t = _templateRoot->GetTransform().Find(path);
            return t ? &t->GetGameObject() : nullptr;
        }
        const auto slash = path.find('/');
        const std::string_view first = path.substr(0, slash);
        for (GameObject* root : _roots) {
            if (root->GetName() != first) continue;
            if (slash == std::string_view::npos) return root;
            if (Transform* t = root->GetTransform().Find(path.substr(slash + 1))) return &t->GetGameObject();
        }
        return nullptr;
    }

    GameObject* ResolveTemplate(std::string_view name) override { return _runtime.LoadTemplate(name); }
    Runtime* GetRuntime() const override { return &_runtime; }

    // A list of objects; an entry {"include": "scenes/parts/Victory"} stands for the objects of that
    // file, read in its place (its references are paths of the whole scene).
    void ReadEntries(const json& list, Transform* parent, Scene* scene, const std::string& parentPath) {
        for (const json& entry : list) {
            auto inc = entry.is_object() ? entry.find("include") : entry.end();
            // An entry that isn't an object also goes to ReadObject, which rejects it and names
            // its JSON kind.
            if (!entry.is_object() || inc == entry.end()) {
                ReadObject(entry, parent, scene, parentPath);
                continue;
            }
            const std::string where = _source + ": " + Where(parentPath);
            if (entry.size() != 1 || !inc->is_string())
                throw SceneLoadError(where + "an include entry is {\"include\": \"file name\"} alone");
            const std::string name = inc->get<std::string>();
            // Checked before the file is opened. Eight includes may be open inside each other and
            // a ninth is refused, which also stops a file that includes itself.
            if (_includeDepth >= kIncludeDepth) throw SceneLoadError(where + "includes nest too deep at \"" + name + "\"");
            auto file = _runtime.GetResources().Find(name, ".json");
            if (!file)
                throw SceneLoadError(where + "the included file " + (_runtime.GetResources().Root() / (name + ".json")).string() +
                                     " does not exist");
            std::string error;
            auto text = ReadFile(*file, &error);
            if (!text) throw SceneLoadError(file->string() + ": cannot be read (" + error + ")");
            json included;
            try {
                included = json::parse(*text);
            } catch (const json::exception& e) {  // parse errors and numbers too big to hold
                throw SceneLoadError(file->string() + ": not valid JSON (" + e.what() + ")");
            }
            if (!included.is_object() || !included.contains("objects") || !included["objects"].is_array())
                throw SceneLoadError(file->string() + ": an included file is an object with an \"objects\" array");
            // While the included file is read, errors must name that file, so the outer name is
            // kept here and put back afterwards. An exception skips the restoring of both the name
            // and the depth, which is fine because the load ends with it. The parent is passed on
            // unchanged, so the included objects become siblings of the entries around them.
            const std::string outer = _source;
            _source = file->string();
            ++_includeDepth;
            ReadEntries(included["objects"], parent, scene, parentPath);
            --_includeDepth;
            _source = outer;
        }
    }

    GameObject& ReadObject(const json& j, Transform* parent, Scene* scene, const std::string& parentPath) {
        if (!j.is_object()) throw SceneLoadError(_source + ": " + Where(parentPath) + "an object entry must be a JSON object, not " + Detail::JsonKind(j));
        std::string name;
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) throw SceneLoadError(_source + ": " + Where(parentPath) + "\"name\" must be a string");
            name = it->get<std::string>();
        }
        const bool fromTemplate = j.contains("template");
        if (name.empty() && !fromTemplate)
            throw SceneLoadError(_source + ": " + Where(parentPath) + "an object needs a \"name\"");
        // Used for error messages only; references are looked up by the objects' real names. A
        // copy without a name of its own is still unnamed here, so under "Canvas" its path reads
        // "Canvas/".
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        const std::string where = _source + ": object \"" + (path.empty() ? "(template copy)" : path) + "\"";

        static const std::vector<std::string> keys{"name", "tag", "active", "position", "rotation", "scale",
                                                   "components", "children", "template", "overrides"};
        // Runs before anything is created, so a misspelt key leaves no object behind.
        for (const auto& [key, value] : j.items())
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                throw SceneLoadError(where + ": unknown key \"" + key + "\" (the keys are: " + Join(keys) + ")");

        GameObject* object = nullptr;
        if (fromTemplate) {
            if (!j["template"].is_string()) throw SceneLoadError(where + ": \"template\" must be a template name");
            const std::string templateName = j["template"].get<std::string>();
            GameObject* original = _runtime.LoadTemplate(templateName);
            if (!original) throw SceneLoadError(where + ": template \"" + templateName + "\" cannot be loaded");
            // Only the top object is barred, as it has to come from CreateTemplate. Objects
            // further down have a parent and may be copies of other templates.
            if (_makingTemplate && !parent)
                throw SceneLoadError(where + ": the top object of a template cannot itself be a template copy");
            object = &_runtime.Instantiate(*original, parent);
            object->SetName(name.empty() ? original->GetName() : name);
            if (j.contains("components") || j.contains("children"))
                throw SceneLoadError(where + ": a template copy takes no \"components\" or \"children\"");
            if (auto it = j.find("overrides"); it != j.end()) ReadOverrides(*it, *object, where);
        } else if (j.contains("overrides")) {
            throw SceneLoadError(where + ": \"overrides\" belong to template copies");
        } else if (_makingTemplate && !parent) {
            object = &_runtime.CreateTemplate(name);
        } else {
            // Root objects go to the active scene, which is the scene being built.
            object = &_runtime.CreateObject(name, parent);
        }
        // Recorded before the properties, components and children are read, so that DiscardAll
        // finds this root if one of those steps throws.
        if (!parent) _roots.push_back(object);
        if (_makingTemplate && !parent) _templateRoot = object;

        Transform& t = object->GetTransform();
        // The FieldTraits readers see only the value, so their errors get the source and object
        // name here. A key that is left out changes nothing, so a template copy keeps what it was
        // instantiated with.
        try {
            if (auto it = j.find("tag"); it != j.end()) {
                std::string tag;
                FieldTraits<std::string>::Read(tag, *it, *this);
                object->SetTag(tag);
            }
            if (auto it = j.find("active"); it != j.end()) {
                bool active = true;
                FieldTraits<bool>::Read(active, *it, *this);
                object->SetActive(active);
            }
            if (auto it = j.find("position"); it != j.end()) {
                glm::vec3 v;
                FieldTraits<glm::vec3>::Read(v, *it, *this);
                t.SetLocalPosition(v);
            }
            if (auto it = j.find("rotation"); it != j.end()) {
                glm::quat q;
                FieldTraits<glm::quat>::Read(q, *it, *this);
                t.SetLocalRotation(q);
            }
            if (auto it = j.find("scale"); it != j.end()) {
                glm::vec3 v;
                FieldTraits<glm::vec3>::Read(v, *it, *this);
                t.SetLocalScale(v);
            }
        } catch (const FieldError& e) {
            throw SceneLoadError(where + ": " + e.what());
        }

        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) throw SceneLoadError(where + ": \"components\" must be an array");
            for (const json& cj : *it) ReadComponent(cj, *object, where);
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) throw SceneLoadError(where + ": \"children\" must be an array");
            if (_objectDepth >= kObjectDepth)
                throw SceneLoadError(where + ": objects nest too deep (more than " + std::to_string(kObjectDepth) +
                                     " levels of \"children\")");
            // Only this recursion goes one level deeper, so the counter is back at its old value
            // for the next sibling.
            ++_objectDepth;
            ReadEntries(*it, &t, scene, path);
            --_objectDepth;
        }
        return *object;
    }

    // The component is created, switched on or off and filled while still detached. Attach comes
    // last, so a bad key or field throws before the object ever holds a half-read component.
    void ReadComponent(const json& cj, GameObject& object, const std::string& where) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
            throw SceneLoadError(where + ": each component needs a \"type\" string");
        const std::string type = cj["type"].get<std::string>();
        const std::string context = where + ", component " + type;
        for (const auto& [key, value] : cj.items())
            if (key != "type" && key != "fields" && key != "enabled")
                throw SceneLoadError(context + ": unknown key \"" + key + "\" (the keys are: type, enabled, fields)");
        const ComponentRegistry::Entry* entry = _runtime.GetRegistry().Find(type);
        // A type that is registered without a create function is refused just like an unknown one.
        if (!entry || !entry->create)
            throw SceneLoadError(context + ": no component type of that name (known types: " +
                                 Join(_runtime.GetRegistry().Names()) + ")");
        auto component = entry->create();
        if (auto it = cj.find("enabled"); it != cj.end()) {
            if (!it->is_boolean()) throw SceneLoadError(context + ": \"enabled\" must be true or false");
            component->SetEnabled(it->get<bool>());
        }
        // Without "fields" the reader still runs, on an empty object: each lookup misses and the
        // defaults stay.
        static const json empty = json::object();
        const json* fields = &empty;
        if (auto it = cj.find("fields"); it != cj.end()) {
            if (!it->is_object()) throw SceneLoadError(context + ": \"fields\" must be an object");
            fields = &*it;
        }
        FieldReader reader(*fields, *this, context);
        component->DescribeFields(reader);
        reader.CheckAllUsed();
        object.Attach(std::move(component));
    }

    // Scene values for components of a template copy: [{"object": "Vertical", "type": "X", "fields": {...}}],
    // "object" a path inside the copy (its root when left out). References are the scene's paths.
    void ReadOverrides(const json& list, GameObject& copy, const std::string& where) {
        // Uses the same DescribeFields pass as ReadComponent, but on components the copy already
        // has, so fields not listed keep the template's values. "object" is searched inside the
        // copy, whereas references within "fields" go through ResolveObject.
        if (!list.is_array()) throw SceneLoadError(where + ": \"overrides\" must be an array");
        for (const json& o : list) {
            if (!o.is_object() || !o.contains("type") || !o["type"].is_string() || !o.contains("fields") ||
                !o["fields"].is_object())
                throw SceneLoadError(where + ": each override needs a \"type\" and a \"fields\" object");
            GameObject* target = &copy;
            if (auto it = o.find("object"); it != o.end()) {
                if (!it->is_string()) throw SceneLoadError(where + ": an override's \"object\" must be a path");
                Transform* t = copy.GetTransform().Find(it->get<std::string>());
                if (!t) throw SceneLoadError(where + ": the template copy has no object \"" + it->get<std::string>() + "\"");
                target = &t->GetGameObject();
            }
            const std::string type = o["type"].get<std::string>();
            Component* component = nullptr;
            for (const auto& c : target->GetComponentList()) {
                const Component& existing = *c;
                // Looks up the component's actual class, so naming a base class doesn't match a
                // derived component. Unregistered classes are skipped, and of two components of
                // the same type only the first can be overridden.
                const ComponentRegistry::Entry* e = _runtime.GetRegistry().Find(typeid(existing));
                if (e && e->name == type) {
                    component = c.get();
                    break;
                }
            }
            const std::string context = where + ", override of " + type;
            if (!component) throw SceneLoadError(context + ": the copy's object \"" + target->GetName() + "\" has no such component");
            FieldReader reader(o["fields"], *this, context);
            component->DescribeFields(reader);
            reader.CheckAllUsed();
        }
    }

    // Must wait until the outermost read has returned, or paths to objects not yet created would
    // fail. The loop walks `pending` itself, so an assignment must not add to it. The first one
    // that throws leaves the rest unrun.
    void ResolveAll() {
        for (auto& assign : pending) assign();
        pending.clear();
    }

    // Roots already destroyed by other means are skipped.
    void DiscardAll() {
        for (GameObject* root : _roots)
            if (root->IsAlive()) _runtime.Destroy(*root);
        _roots.clear();
    }

    // Must be set before ReadObject is called. It affects only the object without a parent: that
    // one is made by CreateTemplate and becomes _templateRoot.
    bool _makingTemplate = false;

private:
    // Places an error that arises before the entry's own name is known, as in: under
    // "Canvas/Windows": followed by the message. At the top level it adds nothing.
    static std::string Where(const std::string& parentPath) {
        return parentPath.empty() ? std::string() : "under \"" + parentPath + "\": ";
    }

    Runtime& _runtime;
    std::string _source;
    int _includeDepth = 0;
    int _objectDepth = 0;
    // Top-level objects in reading order, including those that came from included files.
    std::vector<GameObject*> _roots;
    // Stays null while a scene is read; once set, ResolveObject takes paths as starting below this
    // object.
    GameObject* _templateRoot = nullptr;
};

// Accepts any valid JSON value; its shape is checked by LoadSceneJson, or by ReadObject for a
// template.
json ParseFile(const std::filesystem::path& file) {
    std::string error;
    auto text = ReadFile(file, &error);
    if (!text) throw SceneLoadError(file.string() + ": cannot be read (" + error + ")");
    try {
        return json::parse(*text);
    } catch (const json::exception& e) {  // parse errors and numbers too big to hold
        throw SceneLoadError(file.string() + ": not valid JSON (" + e.what() + ")");
    }
}

}  // namespace

// The file is parsed before any object is made, so an unreadable or malformed file leaves the
// scene untouched.
void SceneLoader::LoadScene(Runtime& runtime, Scene& scene, const std::filesystem::path& file) {
    LoadSceneJson(runtime, scene, ParseFile(file), file.string());
}

// The scene must already be the active one when this is called, because new root objects go to the
// active scene.
void SceneLoader::LoadSceneJson(Runtime& runtime, Scene& scene, const json& data, const std::string& source) {
    if (!data.is_object() || !data.contains("objects") || !data["objects"].is_array())
        throw SceneLoadError(source + ": a scene file must be an object with an \"objects\" array");
    Loader loader(runtime, source);
    try {
        loader.ReadEntries(data["objects"], nullptr, &scene, std::string());
        loader.ResolveAll();
    } catch (...) {
        // Catches every exception type, not just SceneLoadError, since creating objects and
        // components can fail in other ways; the rethrow keeps the original type.
        loader.DiscardAll();
        throw;
    }
}

GameObject& SceneLoader::LoadTemplate(Runtime& runtime, const std::filesystem::path& file) {
    return LoadTemplateJson(runtime, ParseFile(file), file.string());
}

// The data is the root object itself rather than a list, so an include can appear among its
// children but not in place of the root. The null parent is what marks the object as the root.
GameObject& SceneLoader::LoadTemplateJson(Runtime& runtime, const json& data, const std::string& source) {
    Loader loader(runtime, source);
    loader._makingTemplate = true;
    try {
        GameObject& root = loader.ReadObject(data, nullptr, nullptr, std::string());
        loader.ResolveAll();
        return root;
    } catch (...) {
        loader.DiscardAll();
        throw;
    }
}

}  // namespace Engine
