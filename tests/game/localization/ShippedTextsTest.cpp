/*
 * Checks the texts in the game's own data folder instead of fixtures. The first test gathers the
 * keys named in scene and template files, adds a fixed list, and looks each one up in each
 * language through an OstrelTextSource. The second reads Localization.xml directly and checks its
 * entries and attributes. The third runs the game scene on a Japanese device and compares its
 * labels with the XML. They complement each other, because a look-up hides some gaps behind the
 * English text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <set>
#include <string>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/TextLabel.hpp"
#include "game/GameSetup.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/localization/LanguageCodes.hpp"
#include "game/localization/OstrelLocalizeMe.hpp"
#include "game/localization/OstrelTextSource.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kData = TRIMLINE_DATA_DIR;

// Keys the game asks for outside the scene files: the privacy gate's texts (its view looks them up)
// and the rewarded video's notices (scene data of components still to come).
const char* const kKeysOutsideScenes[] = {"header_text", "main_text",        "main_text_policy",
                                          "button_ok",   "rewarded_skipped", "rewarded_error"};

// Walks the JSON to any depth and adds the keys of the two localizing component types wherever
// they occur.
void CollectKeys(const nlohmann::json& j, std::set<std::string>& keys) {
    if (j.is_object()) {
        const auto type = j.find("type");
        const auto fields = j.find("fields");
        // The kinds are checked first because value() throws on a JSON value that is not an
        // object.
        if (type != j.end() && type->is_string() && fields != j.end() && fields->is_object()) {
            if (*type == "OstrelLocalizeMe") {
                const auto subs = fields->value("substitutes", nlohmann::json::array());
                // With substitutes the code is a template, not a key, and the keys are the
                // results. A component without a code adds an empty key instead of being passed
                // over.
                if (subs.empty())
                    keys.insert(fields->value("code", std::string()));
                for (const auto& s : subs)
                    keys.insert(s.value("result", std::string()));
            } else if (*type == "GUILocalizationTool") {
                for (const char* list : {"localizedTexts", "localizedTextMPs"})
                    for (const auto& r : fields->value(list, nlohmann::json::array()))
                        keys.insert(r.value("key", std::string()));
            }
        }
        // Runs for matched components too, so that objects nested below them are reached.
        for (const auto& [name, value] : j.items())
            CollectKeys(value, keys);
    } else if (j.is_array()) {
        for (const auto& value : j)
            CollectKeys(value, keys);
    }
}

// A key used by several labels is kept once.
std::set<std::string> SceneKeys() {
    std::set<std::string> keys;
    for (const char* folder : {"scenes", "templates"})
        for (const auto& entry : fs::recursive_directory_iterator(kData / folder))
            if (entry.path().extension() == ".json") {
                // The parser throws on a malformed file, which fails the test instead of silently
                // losing that file's keys.
                std::ifstream in(entry.path());
                CollectKeys(nlohmann::json::parse(in), keys);
            }
    return keys;
}

TEST(ShippedTexts, EveryKeyTheGameUsesHasATextInAllSixLanguages) {
    std::set<std::string> keys = SceneKeys();
    // Without this check an empty scan would let the loops below pass. It stands before the fixed
    // list is added, so that list cannot help to reach 20.
    ASSERT_GE(keys.size(), 20u) << "the scenes' labels were not found";
    keys.insert(std::begin(kKeysOutsideScenes), std::end(kKeysOutsideScenes));

    for (const auto& [device, code] : OstrelTools::kSystemLanguagesToCodes) {
        Backends::HeadlessPlatform platform;
        Engine::RuntimeOptions options;
        options.dataFolder = kData;
        Engine::Runtime runtime(platform, options);
        auto& source = runtime.CreateObject("Texts").AddComponent<OstrelTools::OstrelTextSource>();
        source.resource = "Localization";
        // The source must not follow the device, so the language is fixed here, before the first
        // look-up builds the dictionary.
        source.runtimeLanguageDefinition = false;
        source.language = std::string(code);
        Engine::LogCapture log;
        for (const std::string& key : keys)
            EXPECT_NE(source.GetLocalText(key), "") << code << ": " << key;
        // An unlisted language would fall back to English without a word, and the texts above
        // would still not be empty.
        EXPECT_EQ(source.GetLanguage(), code);
        // An empty text that has no English one shows its key, which passes the check for "", so
        // the log has to be looked at as well.
        for (const auto& e : log.Entries())
            if (e.level != Engine::LogLevel::Info)
                ADD_FAILURE() << code << ": " << e.message;
    }
}

TEST(ShippedTexts, EveryEntryIsWrittenInEachLanguageAndTheKeysAreNamesAlone) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file((kData / "Localization.xml").c_str()));
    int entries = 0;
    for (const pugi::xml_node& entry : document.document_element().children()) {
        // Comments and other nodes between the entries are children too, but carry no texts.
        if (entry.type() != pugi::node_element)
            continue;
        ++entries;
        std::set<std::string> codes;
        for (const pugi::xml_attribute& a : entry.attributes()) {
            EXPECT_TRUE(OstrelTools::IsLanguageCode(a.name())) << entry.name() << " has " << a.name();
            // An empty text with an English one shows the English text without a log line, so the
            // look-ups of the first test would not notice it.
            EXPECT_STRNE(a.value(), "") << entry.name() << " " << a.name();
            codes.insert(a.name());
        }
        // Each name was checked to be a language code, so an equal count means that no language is
        // missing.
        EXPECT_EQ(codes.size(), OstrelTools::kSystemLanguagesToCodes.size()) << entry.name();
    }
    // An XML file without entries would otherwise pass.
    EXPECT_GT(entries, 0);
}

TEST(ShippedTexts, TheGameSceneOnAJapaneseDeviceShowsJapanese) {
    // The process id keeps test runs going on at the same time out of each other's saves.
    const fs::path saves = fs::temp_directory_path() / ("trimline-texts-ja-" + std::to_string(::getpid()));
    fs::remove_all(saves);
    Backends::HeadlessPlatform platform;
    // Must come before the scene loads, because its labels take their language from the device.
    platform.SetSystemLanguage("ja-JP");
    Ostrel::Managers::LoadingManager::BeginNewRun();
    Engine::LogCapture log;
    auto runtime = std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{kData, saves, 7});
    Ostrel::RegisterGameTypes(runtime->GetRegistry());
    ASSERT_TRUE(Ostrel::AddBuildScenes(*runtime));
    runtime->LoadScene(Ostrel::GameSceneIndex(*runtime));
    platform.Step(*runtime, 1.0 / 60.0);

    pugi::xml_document document;
    ASSERT_TRUE(document.load_file((kData / "Localization.xml").c_str()));
    // Reads the expected text straight from the XML, so the look-up code is not compared with
    // itself. A missing key gives "".
    auto japanese = [&](const char* key) {
        return std::string(document.document_element().child(key).attribute("JP").value());
    };
    const Engine::TextLabel* title = nullptr;
    // Asks for the base class TextLabel, so it does not matter whether the label is plain or rich.
    for (auto* localize : runtime->FindObjectsOfType<OstrelTools::OstrelLocalizeMe>())
        if (localize->code == "loading_title")
            title = localize->GetComponent<Engine::TextLabel>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetText(), japanese("loading_title"));

    // The loading screen gives way to the first level's tutorial.
    platform.RunFor(*runtime, 4.0);
    int shown = 0;
    for (auto* localize : runtime->FindObjectsOfType<OstrelTools::OstrelLocalizeMe>()) {
        const auto* label = localize->GetComponent<Engine::TextLabel>();
        ASSERT_NE(label, nullptr) << localize->GetName();
        EXPECT_EQ(label->GetText(), japanese(localize->code.c_str())) << localize->GetName();
        ++shown;
    }
    // Guards against a loop that compared next to nothing.
    EXPECT_GE(shown, 2);
    // A key missing from the XML gives "" on both sides and would compare equal, so the error in
    // the log is what reveals it.
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, "Не найден ключ локализации"));
    // The runtime goes first, so that nothing uses the saves folder any more when it is removed.
    runtime.reset();
    fs::remove_all(saves);
}

}  // namespace
