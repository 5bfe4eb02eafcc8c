/*
 * Reads an XML resource into a dictionary of one language and answers look-ups by key or by index.
 * Init settles the language and calls Build, which sorts the first entry's attributes into
 * language codes and key parts, then adds the entries one by one. Look-ups by string or index call
 * Init themselves, while the one that takes a ready Key expects the dictionary to be built. The
 * dictionary and the list of pointers into it belong together and are cleared and filled together.
 */
#include "game/localization/OstrelTextSource.hpp"

#include <algorithm>
#include <pugixml.hpp>

#include "engine/core/Fields.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Platform.hpp"
#include "engine/core/Runtime.hpp"
#include "game/localization/LanguageCodes.hpp"

namespace OstrelTools {

namespace {

// 32-bit FNV-1a: the same value for the same text on every machine and every run.
std::uint32_t HashOfPart(const std::string& part) {
    std::uint32_t hash = 2166136261u;
    // Taken as unsigned char, so that bytes above 127, as in Cyrillic UTF-8 text, give the same
    // hash whether or not plain char is signed.
    for (unsigned char c : part) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// The line of a place in the resource text, counted from 1.
int LineAt(const std::string& text, std::ptrdiff_t offset) {
    if (offset < 0)
        return 0;
    const auto end =
        text.begin() + std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(text.size()));
    return 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
}

}  // namespace

std::string OstrelTextSource::Key::ToString() const {
    if (_allKeys.empty())
        return {};
    std::string out = "[" + _allKeys.front() + "]";
    for (std::size_t i = 1; i < _allKeys.size(); ++i)
        out += ", " + _allKeys[i];
    return out;
}

bool OstrelTextSource::Key::EqualityComparer::Equals(const Key& x, const Key& y) {
    return x._allKeys == y._allKeys;
}

std::uint32_t OstrelTextSource::Key::EqualityComparer::GetHashCode(const Key& obj) {
    // Unsigned, so that long keys wrap instead of overflowing.
    std::uint32_t hash = 19u;
    // The order of the parts counts. A single part with hash h gives 19 * 31 + h, that is 589 + h,
    // before wrapping.
    for (const std::string& part : obj._allKeys)
        hash = hash * 31u + HashOfPart(part);
    return hash;
}

OstrelTextSource::OstrelTextSource() {
    for (const auto& [device, code] : kSystemLanguagesToCodes)
        _SystemLanguagesToCodes.emplace(device, std::string(code));
}

// The dictionary and _inOrder are not copied: the copied pointers would still point into the other
// object's map. With inited left false, the first look-up builds afresh.
OstrelTextSource::OstrelTextSource(const OstrelTextSource& other)
    : Engine::Component(other),
      resource(other.resource),
      language(other.language),
      runtimeLanguageDefinition(other.runtimeLanguageDefinition),
      _SystemLanguagesToCodes(other._SystemLanguagesToCodes) {}

void OstrelTextSource::DescribeFields(Engine::FieldVisitor& f) {
    f("resource", resource);
    f("language", language);
    f("runtimeLanguageDefinition", runtimeLanguageDefinition);
}

std::string OstrelTextSource::CodeOf(Engine::DeviceLanguage device) const {
    const auto it = _SystemLanguagesToCodes.find(device);
    return it == _SystemLanguagesToCodes.end() ? std::string() : it->second;
}

std::string OstrelTextSource::KeyName(const Key& key) {
    std::string out;
    for (const std::string& part : key.Parts())
        out += (out.empty() ? "" : ", ") + part;
    return out;
}

void OstrelTextSource::Init(bool forced) {
    if (inited && !forced)
        return;
    if (runtimeLanguageDefinition) {
        // The first of the player's languages the game has texts for, as gettext picks a catalogue.
        language.clear();
        // A language without a code yields "" and the next one is tried: Korean followed by
        // Japanese gives "JP", Korean alone ends at the default below.
        for (const std::string& tag : GetRuntime().GetPlatform().SystemLanguages()) {
            language = CodeOf(Engine::DeviceLanguageOfTag(tag));
            if (!language.empty())
                break;
        }
        if (language.empty())
            language = DEFAULT_LANGUAGE_CODE;
    }
    Build();
    // Set even when Build failed, so an unreadable resource is loaded and reported once and not
    // again at each look-up.
    inited = true;
}

void OstrelTextSource::Build() {
    // _inOrder points into the dictionary, so neither may outlive the other's contents. Emptying
    // _reportedMissing lets a missing key be logged once more after a rebuild.
    dictionary.clear();
    _inOrder.clear();
    extraKeys.clear();
    languageCodes.clear();
    _reportedMissing.clear();
    _unusable = false;

    const Engine::Resources& resources = GetRuntime().GetResources();
    const std::string file = (resources.Root() / (resource + ".xml")).string();
    const auto text = resources.Find(resource, ".xml") ? resources.LoadText(resource, ".xml") : std::nullopt;
    if (!text) {
        Engine::Log::Error(
            "LOCALIZATION: the text resource \"{}\" ({}) cannot be read; every text shows its key", resource,
            file);
        _unusable = true;
        return;
    }
    pugi::xml_document document;
    // Attribute values come decoded: entities and character references resolved, white space
    // normalised. The texts keep that form; markup in them is left to the rich-text labels.
    const pugi::xml_parse_result parsed =
        document.load_buffer(text->data(), text->size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        Engine::Log::Error(
            "LOCALIZATION: the text resource \"{}\" ({}) is not well-formed XML at line {}: {}; "
            "every text shows its key",
            resource, file, LineAt(*text, parsed.offset), parsed.description());
        _unusable = true;
        return;
    }

    const pugi::xml_node root = document.document_element();
    const pugi::xml_node first =
        root.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
    // The order of the extra attributes here fixes the order of the key parts for all entries.
    // Later entries are read by attribute name, so their own attribute order does not matter.
    for (const pugi::xml_attribute& a : first.attributes()) {
        if (IsLanguageCode(a.name()))
            languageCodes.emplace_back(a.name());
        else
            extraKeys.emplace_back(a.name());
    }
    // The fallback is written to the member itself, so GetLanguage reports the language really
    // used.
    if (language.empty() ||
        std::find(languageCodes.begin(), languageCodes.end(), language) == languageCodes.end())
        language = DEFAULT_LANGUAGE_CODE;

    // `language` is one of the six codes here, so it is safe inside the query.
    const pugi::xpath_node_set selected = root.select_nodes(("*[@" + language + "]").c_str());
    // The query picks the root's children that carry the language's attribute. An entry without it
    // has no key in this language, whereas one whose attribute is empty goes through the fallbacks
    // below.
    dictionary.reserve(selected.size());
    _inOrder.reserve(selected.size());
    for (const pugi::xpath_node& node : selected) {
        const pugi::xml_node entry = node.node();
        // With the extra key "size", an entry named hat whose size is "big" gets the parts "hat"
        // and "big".
        std::vector<std::string> parts{entry.name()};
        bool complete = true;
        for (const std::string& extra : extraKeys) {
            const pugi::xml_attribute part = entry.attribute(extra.c_str());
            // This tests for presence, not content: an attribute that is there but empty adds an
            // empty part.
            if (!part) {
                Engine::Log::Error(
                    "LOCALIZATION: \"{}\" line {}: the entry <{}> has no \"{}\" attribute, which the "
                    "first entry gives every entry; it is left out",
                    resource, LineAt(*text, entry.offset_debug()), entry.name(), extra);
                complete = false;
                break;
            }
            parts.emplace_back(part.value());
        }
        if (!complete)
            continue;
        Key key(std::move(parts));

        std::string value = entry.attribute(language.c_str()).value();
        // An empty text falls back to English, and an empty English one to the key's name: with RU
        // empty and EN "OK", Russian shows "OK".
        if (value.empty())
            value = entry.attribute(DEFAULT_LANGUAGE_CODE).value();
        if (value.empty()) {
            value = KeyName(key);
            Engine::Log::Warning(
                "LOCALIZATION: \"{}\" line {}: the entry {} has an empty {} text and no English "
                "one; it shows its key",
                resource, LineAt(*text, entry.offset_debug()), key.ToString(), language);
        }
        const auto [it, added] = dictionary.try_emplace(std::move(key), std::move(value));
        // The first of several equal keys wins. Skipping the others here keeps _inOrder as long as
        // the dictionary.
        if (!added) {
            Engine::Log::Warning("В словаре локализации есть дубликаты! Они будут пропущены.");
            continue;
        }
        _inOrder.push_back(&it->second);
    }
    Engine::Log::Info("LOCALIZATION: \"{}\" in {}: {} texts", resource, language, dictionary.size());
}

std::string OstrelTextSource::GetLocalText(const std::string& key, const std::vector<std::string>& moreKeys) {
    Init(false);
    if (moreKeys.empty())
        return GetLocalText(Key(key));
    std::vector<std::string> parts;
    parts.reserve(moreKeys.size() + 1);
    parts.push_back(key);
    parts.insert(parts.end(), moreKeys.begin(), moreKeys.end());
    return GetLocalText(Key(std::move(parts)));
}

std::string OstrelTextSource::GetLocalText(const Key& key) {
    if (const auto it = dictionary.find(key); it != dictionary.end())
        return it->second;
    // The unreadable resource was reported once already.
    if (_unusable)
        return KeyName(key);
    // The insertion succeeds the first time a key is missing, so a label refreshed often logs it
    // once per build.
    if (_reportedMissing.insert(key).second)
        Engine::Log::Error("Не найден ключ локализации: " + key.ToString());
    return {};
}

// An unusable resource leaves the dictionary empty, so the caller gets nullopt here and not the
// key's name.
std::optional<std::string> OstrelTextSource::FindLocalText(const std::string& key) {
    Init(false);
    if (const auto it = dictionary.find(Key(key)); it != dictionary.end())
        return it->second;
    return std::nullopt;
}

std::string OstrelTextSource::GetLocalText(int index) {
    Init(false);
    // KeysTotal counts the dictionary, which has as many texts as _inOrder has pointers, so this
    // check also bounds the access below.
    if (index < 0 || index >= KeysTotal())
        return {};
    return *_inOrder[static_cast<std::size_t>(index)];
}

void OstrelTextSource::ChangeLanguage(const std::string& other) {
    // The codes are those of the resource, known once it has been read.
    Init(false);
    if (std::find(languageCodes.begin(), languageCodes.end(), other) == languageCodes.end())
        Engine::Log::Warning("Язык сменён на неизвестый, будет использован язык по умолчанию.");
    // An unknown code is stored all the same; Build then finds it missing from languageCodes and
    // puts the default in its place.
    language = other;
    // Without this, the Init(false) that follows would return at once and the old texts would
    // stay.
    inited = false;
    Init(false);
}

}  // namespace OstrelTools
