/*
 * Brings locale names and language tags into one normal form and maps that form to a
 * DeviceLanguage. LanguageTagOfLocale strips the codeset and modifier, sorts the remaining pieces
 * into language, script and region, and joins them again in fixed case. DeviceLanguageOfTag sends
 * its input through that method first, which is why it can compare pieces exactly.
 */
#include "engine/core/DeviceLanguage.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace Engine {

namespace {

// The name views a string literal, so DeviceLanguageName can return it with no concern for its
// lifetime.
struct LanguageName {
    DeviceLanguage language;
    std::string_view name;
};

// Searched by value and not by position, so the order is free. An enum value without a row here is
// reported as "Unknown".
constexpr std::array kNames{
    LanguageName{DeviceLanguage::Unknown, "Unknown"},
    LanguageName{DeviceLanguage::Afrikaans, "Afrikaans"},
    LanguageName{DeviceLanguage::Arabic, "Arabic"},
    LanguageName{DeviceLanguage::Basque, "Basque"},
    LanguageName{DeviceLanguage::Belarusian, "Belarusian"},
    LanguageName{DeviceLanguage::Bulgarian, "Bulgarian"},
    LanguageName{DeviceLanguage::Catalan, "Catalan"},
    LanguageName{DeviceLanguage::ChineseSimplified, "ChineseSimplified"},
    LanguageName{DeviceLanguage::ChineseTraditional, "ChineseTraditional"},
    LanguageName{DeviceLanguage::Czech, "Czech"},
    LanguageName{DeviceLanguage::Danish, "Danish"},
    LanguageName{DeviceLanguage::Dutch, "Dutch"},
    LanguageName{DeviceLanguage::English, "English"},
    LanguageName{DeviceLanguage::Estonian, "Estonian"},
    LanguageName{DeviceLanguage::Faroese, "Faroese"},
    LanguageName{DeviceLanguage::Finnish, "Finnish"},
    LanguageName{DeviceLanguage::French, "French"},
    LanguageName{DeviceLanguage::German, "German"},
    LanguageName{DeviceLanguage::Greek, "Greek"},
    LanguageName{DeviceLanguage::Hebrew, "Hebrew"},
    LanguageName{DeviceLanguage::Hindi, "Hindi"},
    LanguageName{DeviceLanguage::Hungarian, "Hungarian"},
    LanguageName{DeviceLanguage::Icelandic, "Icelandic"},
    LanguageName{DeviceLanguage::Indonesian, "Indonesian"},
    LanguageName{DeviceLanguage::Italian, "Italian"},
    LanguageName{DeviceLanguage::Japanese, "Japanese"},
    LanguageName{DeviceLanguage::Korean, "Korean"},
    LanguageName{DeviceLanguage::Latvian, "Latvian"},
    LanguageName{DeviceLanguage::Lithuanian, "Lithuanian"},
    LanguageName{DeviceLanguage::Norwegian, "Norwegian"},
    LanguageName{DeviceLanguage::Polish, "Polish"},
    LanguageName{DeviceLanguage::Portuguese, "Portuguese"},
    LanguageName{DeviceLanguage::Romanian, "Romanian"},
    LanguageName{DeviceLanguage::Russian, "Russian"},
    LanguageName{DeviceLanguage::SerboCroatian, "SerboCroatian"},
    LanguageName{DeviceLanguage::Slovak, "Slovak"},
    LanguageName{DeviceLanguage::Slovenian, "Slovenian"},
    LanguageName{DeviceLanguage::Spanish, "Spanish"},
    LanguageName{DeviceLanguage::Swedish, "Swedish"},
    LanguageName{DeviceLanguage::Thai, "Thai"},
    LanguageName{DeviceLanguage::Turkish, "Turkish"},
    LanguageName{DeviceLanguage::Ukrainian, "Ukrainian"},
    LanguageName{DeviceLanguage::Vietnamese, "Vietnamese"},
};

// Several codes may share a language (nb, nn and no all give Norwegian), so the table works from
// code to language only. Chinese has no row because DeviceLanguageOfTag settles "zh" before it
// searches here.
struct IsoLanguage {
    std::string_view code;
    DeviceLanguage language;
};

// ISO 639 codes, with the older ones some systems still report (iw, in, no, sh).
constexpr std::array kIsoCodes{
    IsoLanguage{"af", DeviceLanguage::Afrikaans},     IsoLanguage{"ar", DeviceLanguage::Arabic},
    IsoLanguage{"eu", DeviceLanguage::Basque},        IsoLanguage{"be", DeviceLanguage::Belarusian},
    IsoLanguage{"bg", DeviceLanguage::Bulgarian},     IsoLanguage{"ca", DeviceLanguage::Catalan},
    IsoLanguage{"cs", DeviceLanguage::Czech},         IsoLanguage{"da", DeviceLanguage::Danish},
    IsoLanguage{"nl", DeviceLanguage::Dutch},         IsoLanguage{"en", DeviceLanguage::English},
    IsoLanguage{"et", DeviceLanguage::Estonian},      IsoLanguage{"fo", DeviceLanguage::Faroese},
    IsoLanguage{"fi", DeviceLanguage::Finnish},       IsoLanguage{"fr", DeviceLanguage::French},
    IsoLanguage{"de", DeviceLanguage::German},        IsoLanguage{"el", DeviceLanguage::Greek},
    IsoLanguage{"he", DeviceLanguage::Hebrew},        IsoLanguage{"iw", DeviceLanguage::Hebrew},
    IsoLanguage{"hi", DeviceLanguage::Hindi},         IsoLanguage{"hu", DeviceLanguage::Hungarian},
    IsoLanguage{"is", DeviceLanguage::Icelandic},     IsoLanguage{"id", DeviceLanguage::Indonesian},
    IsoLanguage{"in", DeviceLanguage::Indonesian},    IsoLanguage{"it", DeviceLanguage::Italian},
    IsoLanguage{"ja", DeviceLanguage::Japanese},      IsoLanguage{"ko", DeviceLanguage::Korean},
    IsoLanguage{"lv", DeviceLanguage::Latvian},       IsoLanguage{"lt", DeviceLanguage::Lithuanian},
    IsoLanguage{"nb", DeviceLanguage::Norwegian},     IsoLanguage{"nn", DeviceLanguage::Norwegian},
    IsoLanguage{"no", DeviceLanguage::Norwegian},     IsoLanguage{"pl", DeviceLanguage::Polish},
    IsoLanguage{"pt", DeviceLanguage::Portuguese},    IsoLanguage{"ro", DeviceLanguage::Romanian},
    IsoLanguage{"ru", DeviceLanguage::Russian},       IsoLanguage{"sr", DeviceLanguage::SerboCroatian},
    IsoLanguage{"hr", DeviceLanguage::SerboCroatian}, IsoLanguage{"bs", DeviceLanguage::SerboCroatian},
    IsoLanguage{"sh", DeviceLanguage::SerboCroatian}, IsoLanguage{"sk", DeviceLanguage::Slovak},
    IsoLanguage{"sl", DeviceLanguage::Slovenian},     IsoLanguage{"es", DeviceLanguage::Spanish},
    IsoLanguage{"sv", DeviceLanguage::Swedish},       IsoLanguage{"th", DeviceLanguage::Thai},
    IsoLanguage{"tr", DeviceLanguage::Turkish},       IsoLanguage{"uk", DeviceLanguage::Ukrainian},
    IsoLanguage{"vi", DeviceLanguage::Vietnamese},
};

// The check for an empty string is needed because all_of holds for an empty range. The cast is
// needed because the <cctype> tests are undefined for negative char values other than EOF.
bool AllOf(std::string_view s, int (*test)(int)) {
    return !s.empty() && std::all_of(s.begin(), s.end(),
                                     [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Cuts at each '-' or '_' and keeps empty pieces, so "zh__TW" gives "zh", "" and "TW", and an
// empty tag gives one empty piece. The pieces are views into the caller's text, which must outlive
// them.
std::vector<std::string_view> SplitTag(std::string_view tag) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // With <=, a trailing separator still yields its empty last piece: for "en-" start becomes 3,
    // equal to the size, where substr is still valid.
    while (start <= tag.size()) {
        const std::size_t end = tag.find_first_of("-_", start);
        const std::size_t stop = end == std::string_view::npos ? tag.size() : end;
        parts.push_back(tag.substr(start, stop - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::string_view DeviceLanguageName(DeviceLanguage language) {
    for (const auto& n : kNames)
        if (n.language == language)
            return n.name;
    return "Unknown";
}

// Works by elimination: "sr_RS.UTF-8@latin" loses its modifier, then its codeset, and splits into
// "sr" and "RS"; the modifier then supplies the script, giving "sr-Latn-RS".
std::string LanguageTagOfLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]; a tag's '-' separators are read like '_'.
    std::string_view modifier;
    // The modifier has to be taken before the cut at the dot, which would otherwise drop it
    // together with the codeset.
    if (const auto at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    if (const auto dot = locale.find('.'); dot != std::string_view::npos)
        locale = locale.substr(0, dot);

    const auto parts = SplitTag(locale);
    // The length limits turn away "C" and "POSIX"; text that is empty or starts with a separator
    // fails too, as its first piece is empty.
    if (parts.empty() || parts[0].size() < 2 || parts[0].size() > 3 || !AllOf(parts[0], std::isalpha))
        return {};
    std::string language = Lower(parts[0]);
    std::string script;
    std::string region;
    // Pieces are recognised by shape: four letters are a script, two letters or three digits a
    // region. The first of each kind wins, a script is accepted only before the region, and other
    // pieces are dropped, so "de-DE-1996" becomes "de-DE".
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view p = parts[i];
        if (script.empty() && region.empty() && p.size() == 4 && AllOf(p, std::isalpha)) {
            // Lowering the whole piece first makes "HANT" and "hant" both come out as "Hant", the
            // spelling DeviceLanguageOfTag compares with.
            script = Lower(p);
            script[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(script[0])));
        } else if (region.empty() &&
                   ((p.size() == 2 && AllOf(p, std::isalpha)) || (p.size() == 3 && AllOf(p, std::isdigit)))) {
            region = Upper(p);
        }
    }
    // A script written in the tag itself outranks the modifier. Modifiers other than these two,
    // such as "euro", leave the script empty.
    if (script.empty()) {
        const std::string m = Lower(modifier);
        if (m == "latin")
            script = "Latn";
        else if (m == "cyrillic")
            script = "Cyrl";
    }
    std::string tag = std::move(language);
    if (!script.empty())
        tag += "-" + script;
    if (!region.empty())
        tag += "-" + region;
    return tag;
}

// Accepts locale names as well as tags, since both are normalised first: "ZH_hant_HK" is examined
// as "zh-Hant-HK". Text that has no usable language comes back empty and ends as Unknown.
DeviceLanguage DeviceLanguageOfTag(std::string_view tag) {
    const std::string normal = LanguageTagOfLocale(tag);
    if (normal.empty())
        return DeviceLanguage::Unknown;
    // These are views into normal, which therefore has to stay alive and unchanged for the rest of
    // the method.
    const auto parts = SplitTag(normal);
    const std::string_view language = parts[0];
    if (language == "zh") {
        // Scripts are looked for in a pass of their own, before regions, because an explicit
        // script decides: "zh-Hans-HK" is simplified, although HK without a script means
        // traditional.
        for (std::size_t i = 1; i < parts.size(); ++i) {
            const std::string_view p = parts[i];
            if (p == "Hans")
                return DeviceLanguage::ChineseSimplified;
            if (p == "Hant")
                return DeviceLanguage::ChineseTraditional;
        }
        for (std::size_t i = 1; i < parts.size(); ++i) {
            const std::string_view p = parts[i];
            if (p == "TW" || p == "HK" || p == "MO")
                return DeviceLanguage::ChineseTraditional;
        }
        // Mainland China, Singapore, Malaysia, or no word on it: most Chinese readers read simplified.
        return DeviceLanguage::ChineseSimplified;
    }
    // The codes in the table all have two letters, so a three-letter language such as "eng" passes
    // normalisation but ends as Unknown.
    for (const auto& iso : kIsoCodes)
        if (iso.code == language)
            return iso.language;
    return DeviceLanguage::Unknown;
}

}  // namespace Engine
