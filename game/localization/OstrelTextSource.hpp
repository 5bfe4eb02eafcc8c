#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/DeviceLanguage.hpp"

namespace OstrelTools {

// Texts looked up by key in an XML resource that holds each text in several languages. The root's
// children are the entries: the element name is the first part of an entry's key, attributes named by
// a language code ("EN", "RU", "CN", "JP", "DE", "PT") hold its texts, and every other attribute adds
// its value to the key. The first entry decides which attributes are which:
//
//   <Localization>
//     <button_ok EN="OK" RU="ОК" JP="OK"/>
//   </Localization>
//
// The dictionary of one language is built on the first look-up (or Init) and kept until Init(true)
// or ChangeLanguage. A bad resource never stops the game: what cannot be used is logged, naming the
// resource and the entry, and the look-ups answer with what is left.
class OstrelTextSource : public Engine::Component {
public:
    static constexpr const char* DEFAULT_LANGUAGE_CODE = "EN";

    // A key: the element name of an entry followed by the values of its extra attributes.
    class Key {
    public:
        Key() = default;
        Key(std::string single) : _allKeys{std::move(single)} {}
        Key(std::vector<std::string> multiple) : _allKeys(std::move(multiple)) {}
        Key(std::initializer_list<std::string> multiple) : _allKeys(multiple) {}

        // The parts, as a list of the caller's own.
        operator std::vector<std::string>() const { return _allKeys; }
        const std::vector<std::string>& Parts() const { return _allKeys; }

        // "" for no parts; "[a]" for one; "[a], b, c" for three.
        std::string ToString() const;

        // Parts equal pairwise, case-sensitive; the hash starts at 19 and takes hash * 31 + the part's
        // hash for each part, wrapping at 32 bits.
        struct EqualityComparer {
            static bool Equals(const Key& x, const Key& y);
            static std::uint32_t GetHashCode(const Key& obj);
            bool operator()(const Key& x, const Key& y) const { return Equals(x, y); }
            std::size_t operator()(const Key& obj) const { return GetHashCode(obj); }
        };

    private:
        std::vector<std::string> _allKeys;
    };

    OstrelTextSource();
    // A copy takes the scene data; it builds its own dictionary.
    OstrelTextSource(const OstrelTextSource& other);

    // Builds the dictionary of the current language; nothing when it is built and `forced` is false.
    void Init(bool forced);

    // The text for the key made of `key` and then `moreKeys`; builds the dictionary first if need be.
    std::string GetLocalText(const std::string& key, const std::vector<std::string>& moreKeys = {});
    template <class... More>
    requires(sizeof...(More) > 0 && (std::convertible_to<const More&, std::string> && ...)) std::string
        GetLocalText(const std::string& key, const More&... moreKeys) {
        return GetLocalText(key, std::vector<std::string>{std::string(moreKeys)...});
    }
    // The text for a ready key, without building the dictionary: "" and an error when it is missing.
    std::string GetLocalText(const Key& key);
    // The text for a one-part key, building the dictionary first if need be; nullopt, and nothing
    // logged, when the resource has none (for callers with a text of their own to fall back on).
    std::optional<std::string> FindLocalText(const std::string& key);
    // The text of the entry at `index` in the order the entries were added; "" outside them.
    std::string GetLocalText(int index);

    int KeysTotal() const { return static_cast<int>(dictionary.size()); }

    // Switches to another language code and rebuilds. On a source that follows the device language
    // the device's language is taken again, so the change does not hold there.
    void ChangeLanguage(const std::string& other);

    // The code of a device language in the table ("EN" for English), or "" when it has none.
    std::string CodeOf(Engine::DeviceLanguage language) const;

    // The code the texts are in once built. Korean devices read English here, so whatever arranges
    // texts by language (the privacy gate's link before or after its text) goes by this code rather
    // than the device's, and a Korean device gets English texts in the English order.
    const std::string& GetLanguage() const { return language; }
    bool IsInited() const { return inited; }
    const std::vector<std::string>& GetExtraKeys() const { return extraKeys; }
    const std::vector<std::string>& GetLanguageCodes() const { return languageCodes; }

    // Scene data.
    std::string resource;
    std::string language;
    bool runtimeLanguageDefinition = true;

    void DescribeFields(Engine::FieldVisitor& f) override;

private:
    void Build();

    // What a look-up shows when the resource gave no text for it: the key's parts, joined by ", ".
    static std::string KeyName(const Key& key);

    std::map<Engine::DeviceLanguage, std::string> _SystemLanguagesToCodes;
    std::unordered_map<Key, std::string, Key::EqualityComparer, Key::EqualityComparer> dictionary;
    // The dictionary's texts in the order their entries were added (the map keeps its values in place).
    std::vector<const std::string*> _inOrder;
    std::vector<std::string> extraKeys;
    std::vector<std::string> languageCodes;
    bool inited = false;
    // The resource could not be read or parsed: look-ups show their keys' names.
    bool _unusable = false;
    // Missing keys already reported since the last build.
    std::unordered_set<Key, Key::EqualityComparer, Key::EqualityComparer> _reportedMissing;
};

}  // namespace OstrelTools
