// Every count, duration and size a designer sets has a bound that fits a phone: one value beyond it,
// in any designer file, stops the load with an error naming the file and the field, and the shipped
// data loads with none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/FileUtil.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/UiStyle.hpp"
#include "game/GameSetup.hpp"
#include "services/PlatformServices.hpp"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// A copy of the shipped designer data, one file of which a case spoils.
struct DataCopy {
    // The process id in the name keeps two test processes running at once out of each other's
    // copy.
    fs::path root = fs::temp_directory_path() / ("trimline-designer-limits-" + std::to_string(::getpid()));
    DataCopy() {
        // A folder left by an earlier process with the same id goes first, because the recursive
        // copy below refuses to overwrite files that are already there.
        fs::remove_all(root);
        fs::copy(TRIMLINE_DATA_DIR, root, fs::copy_options::recursive);
    }
    ~DataCopy() { fs::remove_all(root); }
    // A missing or malformed file ends the test with an exception here, so a case never goes on
    // with an empty document.
    json Read(const std::string& file) const { return json::parse(Engine::ReadFile(root / file).value()); }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // the load that follows reads it whole.
    void Write(const std::string& file, const json& j) const { std::ofstream(root / file) << j.dump(1); }
    // Takes the file from the shipped data again instead of undoing the edit, so a case may change
    // it in whatever way it likes. Without overwrite_existing the copy would fail, since the
    // spoiled file is still in place.
    void Restore(const std::string& file) const {
        fs::copy_file(fs::path(TRIMLINE_DATA_DIR) / file, root / file, fs::copy_options::overwrite_existing);
    }
};

// The fields of the first component of `type` in a scene or template file, wherever it stands.
json* FindComponent(json& node, const std::string& type) {
    // The search goes depth first and in file order: an array is searched entry by entry, and an
    // object offers its own components before those of the objects below it. The result points
    // into the caller's document, so a change through it changes that document; it must not be
    // kept once a list above it grows.
    if (node.is_array()) {
        for (json& e : node)
            if (json* found = FindComponent(e, type))
                return found;
        return nullptr;
    }
    if (!node.is_object())
        return nullptr;
    // A component written without fields still counts as found: the lookup adds an empty entry,
    // which becomes an object when a field is first set in it.
    if (auto it = node.find("components"); it != node.end())
        for (json& c : *it)
            if (c.value("type", "") == type)
                return &c["fields"];
    // A scene file keeps its entries under one of these keys and a nested object under the other,
    // so both are tried at every level and an absent one is passed over.
    for (const char* list : {"objects", "children"})
        if (auto it = node.find(list); it != node.end())
            if (json* found = FindComponent(*it, type))
                return found;
    return nullptr;
}

// Gives an edit to be run later on the parsed file. The arguments are captured by value, because
// the edit runs long after the call that made it has returned.
std::function<void(json&)> SetField(std::string type, std::string field, json value) {
    return [=](json& file) {
        json* fields = FindComponent(file, type);
        // The assertion leaves this edit only, not the test: the file is then loaded unspoiled,
        // and the case fails a second time for want of its error.
        ASSERT_NE(fields, nullptr) << "no " << type;
        (*fields)[field] = value;
    };
}

// Sets a value by its JSON pointer, such as /levels/0/RoadSectors/0/HairsCount. A path that does
// not exist is created and not refused, so the pointer must spell the field just as the file does.
std::function<void(json&)> Set(std::string pointer, json value) {
    return [=](json& file) { file[json::json_pointer(pointer)] = value; };
}

// The list at `pointer` made `count` entries long, copies of its first.
std::function<void(json&)> Lengthen(std::string pointer, std::size_t count) {
    // The count is the final length, not the number added: a list of 3 with a count of 65 gains 62
    // entries, and one that is already long enough stays as it is.
    return [=](json& file) {
        json& list = file[json::json_pointer(pointer)];
        // An empty list has no first entry to copy, so it is refused before front() is called on
        // it.
        ASSERT_TRUE(list.is_array() && !list.empty()) << pointer;
        const json first = list.front();
        while (list.size() < count)
            list.push_back(first);
    };
}

// The errors of loading the game with the data at `root`: the services' set-up (the advert
// settings), the build list, the consent scene, the game scene with its first level, and the UI style.
std::vector<std::string> ErrorsOfLoading(const fs::path& root) {
    // The capture opens before the platform and the runtime and is read after both are gone, so
    // errors logged while they are set up or torn down count as well.
    Engine::LogCapture log;
    {
        Backends::HeadlessPlatform platform;
        Engine::Runtime runtime(platform, Engine::RuntimeOptions{root, {}, 1});
        Services::InstallPlatformServices(runtime, {false, ""});
        // The game's types are registered before a scene is loaded, in the same order as the
        // services and scenes in the program's own start.
        Ostrel::RegisterGameTypes(runtime.GetRegistry());
        // A refused build list leaves no scenes to load, and a first scene that fails to build
        // ends the loading there. The error is in the log by then, so skipping the rest loses
        // nothing for the case.
        if (Ostrel::AddBuildScenes(runtime)) {
            runtime.LoadScene(0);
            if (!runtime.SceneBuildFailed())
                runtime.LoadScene(Ostrel::GameSceneIndex(runtime));
        }
        // The style is loaded outside the branch above, so its errors are collected even when the
        // build list was refused.
        Engine::UiStyle::Load(runtime.GetResources());
    }
    std::vector<std::string> errors;
    // Warnings and lower levels are left out: a limit that only warned would fail its case.
    for (const Engine::LogEntry& e : log.Entries())
        if (e.level == Engine::LogLevel::Error)
            errors.push_back(e.message);
    return errors;
}

// The unspoiled copy is loaded first and must give no errors, then the cases run one at a time on
// that same copy: read, spoil, write, load, restore, and look for the expected error.
TEST(DesignerLimits, EveryCountDurationAndSizeIsBoundedAndRefusedWithItsFileAndField) {
    // The expected text is matched as a substring, so it may stop before a part that depends on
    // the shipped data, such as a total.
    struct Case {
        const char* file;
        std::function<void(json&)> spoil;
        const char* field;  // in the message, with the file's name
    };
    // These are 300 one-byte characters, which is why the messages below speak of 300 bytes.
    const std::string longText(300, 'x');
    // The number 1e38 is still finite as a float, whose largest value is about 3.4e38, so those
    // cases test a bound and not infinity. List cases mostly go one past the bound, as with 65
    // entries where 64 are allowed.
    const Case cases[] = {
        // adverts (also through --ads): an interstitial that never loads or never closes
        {"config/Ads.json", Set("/network/countdown", 1e38), "countdown must be from 0 to 60 seconds"},
        {"config/Ads.json", Set("/network/latency", 1e38), "latency must be from 0 to 60 seconds"},
        {"config/Ads.json", Set("/network/autoClose", 1e38), "autoClose must be"},
        {"config/Ads.json", Lengthen("/houseAdverts", 65), "houseAdverts holds 65 adverts"},
        {"config/Ads.json", Lengthen("/testDeviceIds", 65), "testDeviceIds holds 65 ids"},
        {"config/Ads.json", Set("/houseAdverts/0/title", longText),
         "houseAdverts element 0: title is 300 bytes"},
        // the slots picker: the shop is locked while a draw runs
        {"config/SlotsPicker.json", Set("/stepCount", 2147483647), "stepCount must be at most 200"},
        {"config/SlotsPicker.json", Set("/stepDelay", 1e38), "stepDelay must be from 0 to 5 seconds"},
        {"config/SlotsPicker.json", Set("/stepAccelerationSpeed", 1e38),
         "stepAccelerationSpeed must be from 0"},
        {"config/SlotsPicker.json", Set("/pingCount", 1000000000), "pingCount must be at most 20"},
        {"config/SlotsPicker.json", Set("/pingDelay", 1e38), "pingDelay must be from 0 to 5 seconds"},
        {"config/SlotsPicker.json",
         [](json& f) {
             // Both values are at their own limits and pass alone; only the length of the whole
             // draw is refused. With the acceleration at zero, 200 steps of 5 seconds make 1000 of
             // the 1000.9 seconds in the message.
             f["stepCount"] = 200;
             f["stepDelay"] = 5;
             f["stepAccelerationSpeed"] = 0;
         },
         "make a draw of 1000.9 seconds, more than 60"},
        // levels: sectors, objects and road per level, and levels per file
        {"levels/Levels.json", Lengthen("/levels/0/RoadSectors", 51),
         "level 1 \"Level_1\": \"RoadSectors\" holds 51"},
        {"levels/Levels.json",
         [](json& f) {
             // This case is about the sum over a level, not one sector. Four sectors of 1000 hairs
             // give at least 4000 objects, and the acne and torus counts come on top, so the
             // expected text ends before the total.
             json& sectors = f["levels"][0]["RoadSectors"];
             // The counts are set before the list grows, so the copies of the first sector carry
             // 1000 too.
             for (json& s : sectors)
                 s["HairsCount"] = 1000;
             while (sectors.size() < 4)
                 sectors.push_back(sectors.front());
         },
         "level 1 \"Level_1\": \"HairsCount\", \"AcneCount\" and \"TorusCount\" of its sectors add up to"},
        {"levels/Levels.json",
         [](json& f) {
             // Six sectors of 1000 make the 6000 in the message. That holds while the shipped
             // level has no more than six sectors: with seven the road would be 7000 and the text
             // would no longer match.
             json& sectors = f["levels"][0]["RoadSectors"];
             for (json& s : sectors)
                 s["SectorLenght"] = 1000;
             while (sectors.size() < 6)
                 sectors.push_back(sectors.front());
         },
         "level 1 \"Level_1\": \"SectorLenght\" of its sectors adds up to a road of 6000"},
        {"levels/Levels.json", Lengthen("/levels", 1001), "\"levels\" holds 1001 levels, more than 1000"},
        {"levels/Levels.json", Set("/levels/0/RoadSectors/0/SectorLenght", 1e38), "sector 1: SectorLenght"},
        {"levels/Levels.json", Set("/levels/0/RoadSectors/0/HairsCount", 1000000000), "sector 1: HairsCount"},
        // tables and sounds
        {"tables/Obstacles.json", Lengthen("/obstacles", 65), "\"obstacles\" holds 65 entries"},
        {"tables/Skins.json", Lengthen("/bulletSkins", 65), "\"bulletSkins\" holds 65 entries"},
        {"audio/SoundResources.json", Lengthen("/assets", 65), "\"assets\" holds 65 entries"},
        {"audio/SoundResources.json", Set("/assets/0/clip", longText),
         "\"assets\" element 0: \"clip\" is 300"},
        {"audio/SoundResources.json", Set("/assets/0/volume", 40), "expected a number from 0 to 1, got 40"},
        {"audio/SoundResources.json", Set("/musicFadeSeconds", 1e38), "expected a number from 0 to 10"},
        {"audio/SoundResources.json", Set("/shaveHoldSeconds", 1e38), "expected a number from 0 to 5"},
        // the configuration records
        {"config/RoadConfig.json", Set("/slowMoDurationSec", 1e38), "slowMoDurationSec must be at most 60"},
        {"config/ComboConfig.json", Set("/hairCountToCombo", 1000000000), "hairCountToCombo must be at most"},
        {"config/CommonData.json", Set("/heroHealth", 1000000000), "heroHealth must be at most 100"},
        {"config/CommonData.json", Set("/hitGraceSeconds", 1e38), "hitGraceSeconds must be at most 5"},
        {"config/CommonData.json", Set("/hitGraceSeconds", -0.5), "hitGraceSeconds must be at least 0"},
        {"config/CommonData.json", Set("/skinCostStep", -1), "skinCostStep must be at least 0"},
        {"config/CommonData.json", Set("/skinCostStep", 2000000000), "skinCostStep must be at most"},
        {"build.json", Lengthen("/scenes", 17), "\"scenes\" lists 17 scenes, more than 16"},
        // scene and template fields
        {"scenes/parts/HUD.json", SetField("CoinFlight", "coinCount", 1000000000),
         "component CoinFlight, field \"coinCount\": expected a number from 0 to 50, got 1000000000"},
        {"scenes/parts/HUD.json", SetField("CoinFlight", "duration", 1e38), "field \"duration\": expected"},
        {"scenes/parts/ComboBonus.json", SetField("Text", "fontSize", 1e38),
         "component Text, field \"fontSize\""},
        {"scenes/parts/HUD.json", SetField("RectTransform", "sizeDelta", json::array({1e38, 10})),
         "component RectTransform, field \"sizeDelta\": expected numbers from -20000 to 20000"},
        {"scenes/Game.json", SetField("LoadingManager", "loadAppTime", 1e38), "field \"loadAppTime\""},
        {"scenes/Game.json", SetField("FinalPathController", "maxGates", 1000000000), "field \"maxGates\""},
        {"scenes/Game.json", SetField("Canvas", "referenceResolution", json::array({1e38, 1920})),
         "field \"referenceResolution\""},
        {"scenes/parts/Ads.json", SetField("AdmobController", "_timeBetweenAds", 1e38),
         "field \"_timeBetweenAds\": expected a number from 0 to 3600"},
        {"scenes/parts/Toast.json", SetField("CustomToast", "showTime", 1e38), "field \"showTime\""},
        {"scenes/parts/Fireworks.json", SetField("ParticleEffect", "rate", 1e38), "field \"rate\""},
        {"scenes/parts/Fireworks.json", SetField("ParticleEffect", "burst", 1000000000), "field \"burst\""},
        {"scenes/parts/Fireworks.json", SetField("ParticleEffect", "lifetime", 1e38), "field \"lifetime\""},
        {"scenes/parts/VictoryWindow.json",
         SetField("RouletteMultiplierController", "multiplier", 1000000000), "field \"multiplier\""},
        {"scenes/parts/ComboBonus.json",
         [](json& f) { (*FindComponent(f, "Animator"))["states"][0]["duration"] = 1e38; },
         "field \"states\": element 0: \"duration\""},
        {"scenes/parts/ComboBonus.json",
         [](json& f) { (*FindComponent(f, "Animator"))["states"][0]["tracks"][0]["keys"][1][0] = 1e38; },
         "key 1: its time must be from 0 to 600 seconds"},
        {"scenes/parts/ShopWindow.json",
         [](json& f) {
             // The list sits inside a component's fields, out of reach of a fixed pointer, so it
             // is found by type and lengthened here. It needs at least one shipped slot to copy.
             json& slots = (*FindComponent(f, "SlotsPickerController"))["slots"];
             while (slots.size() < 65)
                 slots.push_back(slots.front());
         },
         "field \"slots\": expected at most 64 entries, got 65"},
        {"scenes/Policy.json", SetField("PolicyView", "transitionsDuration", 1e38),
         "field \"transitionsDuration\""},
        {"templates/Hair.json", SetField("BoxCollider", "size", json::array({1, 1e38, 1})),
         "component BoxCollider, field \"size\""},
        {"scenes/parts/Toast.json",
         [](json& f) {
             // The added objects pass the bound of 10000 by themselves, so the case does not
             // depend on how many the file already holds.
             for (int i = 0; i < 10001; ++i)
                 f["objects"].push_back({{"name", "Extra" + std::to_string(i)}});
         },
         "more than 10000 objects"},
        // the UI style
        {"config/UiStyle.json", Lengthen("/looks", 129), "looks: expected at most 128 entries, got 129"},
        {"config/UiStyle.json", Lengthen("/icons/bag", 33), "icons.bag: expected at most 32 entries, got 33"},
        {"config/UiStyle.json",
         [](json& f) {
             // The palette is keyed by name, so it grows by new keys, c0 to c64, and not by copies
             // of a first entry. These 65 are over the bound of 64 whatever colours are shipped.
             for (int i = 0; i < 65; ++i)
                 f["palette"]["c" + std::to_string(i)] = json::array({0, 0, 0, 1});
         },
         "palette: expected at most 64 entries"},
        {"config/UiStyle.json",
         [](json& f) {
             // The polygon is a flat list of numbers, so plain zeros lengthen it. It ends with 130
             // entries, and the path in the message follows the one used here.
             json& points = f["icons"]["play"][1]["polygon"];
             while (points.size() < 130)
                 points.push_back(0);
         },
         "icons.play[1].polygon: expected at most 128 entries"},
    };
    // One copy serves the whole table, since copying the data for each case would be far slower;
    // this works only because each case puts its file back.
    const DataCopy data;
    {
        // Without this check an error already present in the shipped data could be taken for the
        // one a case expects.
        const std::vector<std::string> errors = ErrorsOfLoading(data.root);
        // The text after the check is evaluated only when it fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(errors.empty()) << "the shipped data: " << errors.front();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.field);
        json file = data.Read(c.file);
        c.spoil(file);
        data.Write(c.file, file);
        const std::vector<std::string> errors = ErrorsOfLoading(data.root);
        // The file is restored before the result is judged, so a failed case cannot spoil the next
        // one.
        data.Restore(c.file);
        bool named = false;
        // The file and the field must stand in the same error; two messages naming one each do not
        // count. Other errors beside it are allowed, as one bad value may cause more than one.
        for (const std::string& e : errors)
            named = named || (e.find(c.file) != std::string::npos && e.find(c.field) != std::string::npos);
        // A failure here does not end the loop, so one run reports all the limits that are not
        // kept.
        EXPECT_TRUE(named) << "no error names " << c.file << " and \"" << c.field << "\"; the errors:\n"
                           << [&] {
                                  // This list is built only for a failed case, to show what was
                                  // logged in place of the expected error.
                                  std::string all;
                                  for (const std::string& e : errors)
                                      all += "  " + e + "\n";
                                  return all;
                              }();
    }
}

}  // namespace
