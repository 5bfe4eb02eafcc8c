/*
 * Checks that designer data is validated as it is loaded, and that the shipped data passes. Most
 * tests write JSON into a temporary folder through ScratchData, load it as a typed asset and
 * compare the text of the resulting FieldError, where an empty text means accepted. LevelsWith
 * supplies a level set with one altered sector, so the expected message can give an exact place.
 * The remaining tests compare a default with the shipped file, read and write skin codes, and load
 * the shipped tables through a scene.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numeric>
#include <string>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/core/SceneLoader.hpp"
#include "game/foundation/DataManager.hpp"
#include "game/GameSetup.hpp"
#include "game/foundation/FoundationComponents.hpp"

namespace {

namespace fs = std::filesystem;
using namespace Ostrel::Data;
using nlohmann::json;

// A data folder of its own for files that each case writes.
class ScratchData {
public:
    // The process id keeps test processes that run at the same time apart. Inside one process the
    // path is the same for each instance, so two must not be alive together: the first one
    // destroyed would remove the other's files.
    ScratchData() : _root(fs::temp_directory_path() / ("trimline-gamedata-" + std::to_string(::getpid()))) {
        // The subfolders are made up front because an output stream does not create missing
        // folders.
        fs::create_directories(_root / "levels");
        fs::create_directories(_root / "config");
    }
    ~ScratchData() { fs::remove_all(_root); }
    // A copy would share the folder, and its destructor would delete the files under the original.
    ScratchData(const ScratchData&) = delete;
    ScratchData& operator=(const ScratchData&) = delete;

    // Takes an asset name without its extension, such as "levels/Bad". The same path stands at the
    // front of a refusal, so the expected messages are built from it too.
    std::string File(const std::string& name) const { return (_root / (name + ".json")).string(); }

    // The message with which `name`, holding `contents`, is refused as a T; empty when it is accepted.
    template <class T>
    std::string Refusal(const std::string& name, const json& contents) const {
        // The stream is a temporary that is closed at the end of this statement, so the file is
        // complete before the load reads it. An earlier file of the same name is overwritten,
        // which lets a whole table of cases share one name.
        std::ofstream(File(name)) << contents.dump(2);
        Backends::HeadlessPlatform platform;
        // Each call gets its own runtime, so it shares no runtime state with an earlier call that
        // loaded the same name.
        Engine::Runtime runtime(platform, Engine::RuntimeOptions{_root, {}, 1});
        // Only a FieldError counts as a refusal. Any other exception leaves this function and
        // fails the test that called it.
        try {
            Engine::LoadAsset<T>(runtime, name);
            return {};
        } catch (const Engine::FieldError& e) {
            return e.what();
        }
    }

private:
    fs::path _root;
};

// Two levels; the bad sector is the second sector of the second level.
json LevelsWith(const json& sectorChanges) {
    // Acne and tori are left out, so a case that sets one of their counts must also set its row
    // bounds to be valid: TorusCount 2 alone leaves both torus bounds at 0.
    const json good = {{"SectorLenght", 10}, {"HairsCount", 5}, {"HairMinInRow", 1}, {"HairMaxInRow", 3}};
    json bad = good;
    // Replaces the members that are named and keeps the others: a case that changes just the hair
    // row bounds still has 5 hairs, the number its message quotes.
    bad.update(sectorChanges);
    // The bad sector is first in neither list, so a message that named the first level or the
    // first sector regardless would not match.
    return {{"levels",
             {{{"LevelName", "First"}, {"RoadSectors", {good}}},
              {{"LevelName", "Second"}, {"RoadSectors", {good, bad}}}}}};
}

TEST(LevelData, SectorsThatCouldNotBeLaidOutAreRefusedNamingFileLevelSectorAndField) {
    struct Case {
        json sector;
        std::string message;
    };
    // The row cases turn on the longest row that can be drawn. With bounds 0 and 1 the half-open
    // range holds only 0, so laying rows would not use up any of the 5 hairs.
    const Case cases[] = {
        // Row lengths are drawn from [min, max), or are min when max is not above it.
        {{{"HairMinInRow", 0}, {"HairMaxInRow", 0}},
         "HairMinInRow 0 and HairMaxInRow 0 give no positive row length for its 5 hairs"},
        {{{"HairMinInRow", 0}, {"HairMaxInRow", 1}},
         "HairMinInRow 0 and HairMaxInRow 1 give no positive row length for its 5 hairs"},
        {{{"AcneCount", 1}, {"AcneMinInRow", 0}, {"AcneMaxInRow", 1}},
         "AcneMinInRow 0 and AcneMaxInRow 1 give no positive row length for its 1 acne"},
        {{{"TorusCount", 2}},
         "TorusMinInRow 0 and TorusMaxInRow 0 give no positive row length for its 2 tori"},
        {{{"TorusCount", 1}, {"TorusMinInRow", 0}, {"TorusMaxInRow", 1}},
         "TorusMinInRow 0 and TorusMaxInRow 1 give no positive row length for its 1 torus"},
        // A negative torus row would raise a used-up count again, with or without tori to place.
        {{{"TorusMinInRow", -1}}, "TorusMinInRow must not be negative (it is -1)"},
        {{{"HairsCount", -3}}, "HairsCount must not be negative (it is -3)"},
        {{{"SectorLenght", -2.5}}, "SectorLenght must not be negative (it is -2.5)"},
        {{{"minPosition", -0.5}}, "minPosition must not be negative (it is -0.5)"},
        {{{"minPosition", 2}, {"maxPosition", 1}},
         "minPosition 2 is above maxPosition 1: the gap between objects is drawn between the two"},
    };
    ScratchData data;
    // The whole text is compared, from the path through level, level name and sector to the
    // reason, so a change of wording in the validation must be repeated in the table.
    for (const Case& c : cases)
        EXPECT_EQ(data.Refusal<LevelsContainer>("levels/Bad", LevelsWith(c.sector)),
                  data.File("levels/Bad") + ": level 2 \"Second\", sector 2: " + c.message)
            << c.sector.dump();
}

TEST(LevelData, SectorsWhoseRowsCanBePositiveAreAccepted) {
    ScratchData data;
    // Row bounds of 0 and 0 pass once there are no hairs to place. The torus case gives just a
    // maximum of 2, so its minimum stays 0 and rows of 0 or 1 are possible, which is enough. The
    // last case shows that zero length and zero gaps are within bounds.
    for (const json& sector : {
             json{{"HairMinInRow", 3}, {"HairMaxInRow", 3}},  // always 3
             json{{"HairMinInRow", 0}, {"HairMaxInRow", 2}},  // 0 or 1: ends in time
             json{{"HairMinInRow", 2}, {"HairMaxInRow", 0}},  // max not above min: always 2
             json{{"HairsCount", 0}, {"HairMinInRow", 0}, {"HairMaxInRow", 0}},
             json{{"AcneCount", 4},
                  {"AcneMinInRow", 1},
                  {"AcneMaxInRow", 1},
                  {"TorusCount", 1},
                  {"TorusMaxInRow", 2}},
             json{{"SectorLenght", 0}, {"minPosition", 0}, {"maxPosition", 0}},
         })
        EXPECT_EQ(data.Refusal<LevelsContainer>("levels/Good", LevelsWith(sector)), "") << sector.dump();
}

TEST(GameData, RecordsThatTheGameCannotUseAreRefused) {
    ScratchData data;
    const auto file = [&](const char* name) { return data.File(name) + ": "; };
    EXPECT_EQ(data.Refusal<LevelsContainer>("levels/Empty", json{{"levels", json::array()}}),
              file("levels/Empty") + "\"levels\" is empty: the game needs at least one level");
    // An absent exchangeRate reads as 0, which cannot be a divisor, so a combo file has to give
    // this field.
    EXPECT_EQ(data.Refusal<ComboConfig>("config/Combo", json::object()),
              file("config/Combo") +
                  "exchangeRate must be positive (it is 0): the victory pays the total score divided by it");
    // The accepting counterpart: 1 is the lowest hairCountToCombo that passes, as 0 is refused in
    // the next test.
    EXPECT_EQ(data.Refusal<ComboConfig>("config/Combo", json{{"exchangeRate", 1}, {"hairCountToCombo", 1}}),
              "");
    EXPECT_EQ(data.Refusal<CommonData>("config/Common", json{{"heroHealth", 0}}),
              file("config/Common") +
                  "heroHealth must be at least 1 (it is 0): the player starts every attempt with it");
    EXPECT_EQ(data.Refusal<CommonData>("config/Common", json{{"skinCost", -1}}),
              file("config/Common") + "skinCost must not be negative (it is -1): buying would add coins");
    EXPECT_EQ(data.Refusal<RoadConfig>("config/Road", json{{"slowMoTimeScale", 0}}),
              file("config/Road") +
                  "slowMoTimeScale must be positive (it is 0): the race bar's drain is divided by it");
    // The number is read as it stands and then checked against the known kinds. Entries are
    // counted from 1 in these messages, so the first element of the array is entry 1.
    EXPECT_EQ(data.Refusal<ObstaclesResources>("config/Obstacles", json{{"obstacles", {{{"type", 9}}}}}),
              file("config/Obstacles") + "entry 1: type 9 is not an obstacle kind (0 to 4)");
    // The entry has a valid skin but no playerPrefab. The message adds the skin's name to the
    // entry number, which makes the entry easy to find in a long table.
    EXPECT_EQ(data.Refusal<SkinsResources>("config/Skins", json{{"bulletSkins", {{{"skin", "Knife"}}}}}),
              file("config/Skins") + "entry 1 (Knife): playerPrefab names no template");
}

// Values no level could be built or played with are refused at load with the file and the field; the
// bounds are far from every shipped value, which still loads (TheShippedDataSetLoadsValidatesAndIsComplete).
TEST(GameData, AbsurdDesignerValuesAreRefusedNamingFileAndField) {
    ScratchData data;
    // The refusal is computed while the table below is being built, one load per row; the loop
    // afterwards just compares texts. The message needs to be only a part of the refusal here,
    // unlike in the sector test above.
    struct Case {
        const char* what;
        std::string refusal;
        std::string message;
    };
    const auto sector = [&](const json& changes) {
        return data.Refusal<LevelsContainer>("levels/Bad", LevelsWith(changes));
    };
    const auto road = [&](const json& fields) { return data.Refusal<RoadConfig>("config/Road", fields); };
    const auto combo = [&](const json& fields) {
        // A valid exchangeRate is filled in first, because its absence is refused as well and
        // could hide the complaint about the field under test.
        json f = {{"exchangeRate", 10}};
        f.update(fields);
        return data.Refusal<ComboConfig>("config/Combo", f);
    };
    // The first two rows fail at different stages. 1e30 fits in a float, so it is read and then
    // meets the limit of 1000. 1e308 is beyond a float's range and is refused while the field is
    // read, where elements are counted from 0: element 1 there is the same level and sector that
    // validation calls 2.
    const Case cases[] = {
        {"a sector 1e30 long", sector({{"SectorLenght", 1e30}}),
         "levels/Bad.json: level 2 \"Second\", sector 2: SectorLenght must be at most 1000 (it is 1e+30)"},
        {"a sector 1e308 long", sector({{"SectorLenght", 1e308}}),
         "levels/Bad.json: \"levels\": element 1: \"RoadSectors\": element 1: \"SectorLenght\": expected a "
         "number in a "
         "float's range, got 1e+308"},
        {"1e9 hairs", sector({{"HairsCount", 1000000000}}),
         "HairsCount must be at most 1000 (it is 1000000000)"},
        {"a row bound of 1e9", sector({{"AcneMaxInRow", 1000000000}}), "AcneMaxInRow must be at most 1000"},
        {"a gap of 1e6", sector({{"maxPosition", 1e6}}), "maxPosition must be at most 100"},
        {"a combo threshold of 0", combo({{"hairCountToCombo", 0}}),
         "config/Combo.json: hairCountToCombo must be at least 1 (it is 0)"},
        {"a combo threshold below 0", combo({{"hairCountToCombo", -4}}),
         "hairCountToCombo must be at least 1 (it is -4)"},
        {"a negative hair value", combo({{"hairValue", -50}}), "hairValue must not be negative (it is -50)"},
        {"a huge main speed", road({{"mainForwardSpeed", 1e30}}),
         "config/Road.json: mainForwardSpeed must be at most 20 (it is 1e+30)"},
        {"a crawling main speed", road({{"mainForwardSpeed", 0.1}}),
         "mainForwardSpeed must be at least 0.5 (it is 0.1)"},
        {"a huge finish speed", road({{"finishForwardSpeed", 5000}}),
         "finishForwardSpeed must be at most 20 (it is 5000)"},
        {"a start far past any road", road({{"startPosition", 1e9}}),
         "startPosition must be at most 10 (it is 1000000000)"},
        {"a slow motion faster than play", road({{"slowMoTimeScale", 3}}),
         "slowMoTimeScale must be at most 1 (it is 3)"},
        {"a hundred thousand hit points",
         data.Refusal<CommonData>("config/Common", json{{"heroHealth", 100000}}),
         "heroHealth must be at most 100 (it is 100000)"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(c.refusal.find(c.message), std::string::npos) << c.what << ": " << c.refusal;
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the refusal begins with the scratch folder. The name "x" just yields that
        // folder's path; no such file is written.
        EXPECT_EQ(c.refusal.rfind(fs::path(data.File("x")).parent_path().string(), 0), 0u)
            << c.what << ": " << c.refusal;  // the file first
    }
}

// A road file without its main speed plays at the shipped speed, which every shipped level is won at
// (AutoplayCommand.SkillOneWinsEveryShippedLevelInOneRun); the old default of 1 crawled.
TEST(GameData, AMissingMainSpeedIsTheShippedOne) {
    ScratchData data;
    // An empty object is accepted, so every field of a road file may be left out and then keeps
    // its default.
    EXPECT_EQ(data.Refusal<RoadConfig>("config/Road", json::object()), "");
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, {}, 1});
    const auto shipped = Engine::LoadAsset<RoadConfig>(runtime, "config/RoadConfig");
    // A RoadConfig made in code holds the value that an absent field keeps. The two are compared
    // exactly, so a new shipped speed needs the same change in the default.
    EXPECT_EQ(RoadConfig{}.GetMainForwardSpeed(), shipped->GetMainForwardSpeed());
}

// Reading a field takes a resolver for object references. Skins are plain values, so one that
// finds nothing is enough here.
struct NoObjects final : Engine::ReferenceResolver {
    Engine::GameObject* ResolveObject(std::string_view) override { return nullptr; }
    Engine::GameObject* ResolveTemplate(std::string_view) override { return nullptr; }
};

// The save file keeps skins as their integer codes; data files may also name them.
TEST(GameData, SkinsAreReadByNameOrCodeAndWrittenAsCodes) {
    NoObjects refs;
    std::vector<Skin> skins;
    // Names and codes may be mixed in one list. Knife is 3, RazorBlue is 4 and Machete is 8, which
    // is why the list is written back below as [3, 4, 8]. Renumbering the enum would change what
    // an existing save means.
    Engine::FieldTraits<std::vector<Skin>>::Read(skins, json::parse(R"(["Knife", 4, "Machete"])"), refs);
    EXPECT_EQ(skins, (std::vector<Skin>{Skin::Knife, Skin::RazorBlue, Skin::Machete}));
    json written;
    Engine::FieldTraits<std::vector<Skin>>::Write(skins, written);
    EXPECT_EQ(written, json::parse("[3, 4, 8]"));

    Skin one = Skin::Chainsaw;
    try {
        // "Razor" is the beginning of a known name, RazorBlue, but a name has to match in full.
        Engine::FieldTraits<Skin>::Read(one, json("Razor"), refs);
        // Reached only when the read does not throw; without it, a silently accepted name would
        // let the test pass.
        ADD_FAILURE() << "an unknown name was read";
    } catch (const Engine::FieldError& e) {
        EXPECT_NE(std::string(e.what()).find("one of \"Chainsaw\" \"CreditCard\""), std::string::npos)
            << e.what();
    }
}

// The sum starts from 0.0f because accumulate keeps its running total in the type of the start
// value. From an int 0, sectors of 2.5 and 2.5 would add up to 4 instead of 5. The fraction is
// dropped once, at the end.
int TotalLength(const LevelData& level) {
    return static_cast<int>(
        std::accumulate(level.RoadSectors.begin(), level.RoadSectors.end(), 0.0f,
                        [](float sum, const RoadSector& s) { return sum + s.SectorLenght; }));
}

// Loads the game's own data folder the way the game scene does.
TEST(GameData, TheShippedDataSetLoadsValidatesAndIsComplete) {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, {}, 1});
    // Must come before the scene is loaded, since the scene's JSON refers to its component by a
    // type name.
    Ostrel::RegisterGameTypes(runtime.GetRegistry());
    // The fields are filled from asset and template references, so loading this one object also
    // loads and validates the tables it names.
    const auto scene =
        json::parse(R"({"objects": [{"name": "DataManager", "components": [{"type": "DataManager",
        "fields": {"hairPrefab": {"template": "templates/Hair"},
                   "commonData": {"asset": "config/CommonData"},
                   "obstaclesResources": {"asset": "tables/Obstacles"},
                   "skinsResources": {"asset": "tables/Skins"},
                   "levelsContainer": {"asset": "levels/Levels"},
                   "roadConfig": {"asset": "config/RoadConfig"},
                   "comboConfig": {"asset": "config/ComboConfig"}}}]}]})");
    Engine::SceneLoader::LoadSceneJson(runtime, runtime.GetActiveScene(), scene, "shipped");
    DataManager* data = DataManager::Instance();
    // The ASSERT forms end the test at once, which keeps a missing object or config from being
    // dereferenced in the checks that follow.
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->GetCommonData() && data->GetRoadConfig() && data->GetComboConfig());
    EXPECT_GT(data->GetComboConfig()->GetExchangeRate(), 0);
    ASSERT_NE(data->GetHairPrefab(), nullptr);
    EXPECT_EQ(data->GetHairPrefab()->GetTag(), "Hair");

    // The list of names drives the loop, and the cast relies on the codes running from 0 without
    // gaps. A kind added to the enum's names is therefore checked here without any change, and
    // fails until the obstacle table has a template for it.
    for (std::size_t i = 0; i < Engine::EnumNames<ObstacleType>::names.size(); ++i) {
        const auto type = static_cast<ObstacleType>(i);
        const Engine::GameObject* prefab = data->GetObstaclePrefab(type);
        ASSERT_NE(prefab, nullptr) << EnumLabel(type);
        EXPECT_EQ(prefab->GetName(), EnumLabel(type));
        EXPECT_EQ(prefab->GetTag(), "Obstacle");
    }
    // The same completeness check for skins: each one needs a bullet template whose object carries
    // the skin's own label as its name.
    for (std::size_t i = 0; i < Engine::EnumNames<Skin>::names.size(); ++i) {
        const auto skin = static_cast<Skin>(i);
        const Engine::GameObject* prefab = data->GetBulletPrefab(skin);
        ASSERT_NE(prefab, nullptr) << EnumLabel(skin);
        EXPECT_EQ(prefab->GetName(), EnumLabel(skin));
    }

    const auto& levels = data->levelsContainer->LevelData();
    // Besides setting a minimum number of levels, this stops the test before front() and back()
    // could be called on an empty list.
    ASSERT_GE(levels.size(), 20u);
    EXPECT_LT(TotalLength(levels.front()), TotalLength(levels.back()));
    // One number past the end must give the last record itself, so the rule tested on fixtures
    // also holds for the shipped levels.
    EXPECT_EQ(&data->GetLevel(static_cast<int>(levels.size()) + 1), &levels.back());
}

}  // namespace
