/*
 * Places hairs and obstacles along a path and compares their kinds, distances and poses with
 * values worked out by hand or by a mirrored random source. RoadWorld builds the services, path
 * and placer; templates go into the DataManager first, then Place lays a road through the sectors'
 * ends, runs the placer and reads back what stands there. Layout tests fix the gaps and compare
 * tags, since the kind drawn depends on the seed. Draw tests seed a second Random like the
 * runtime's and repeat its calls in the same order, so one draw too many or too few shifts
 * everything after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "engine/paths/PathCreator.hpp"
#include "game/GameSetup.hpp"
#include "game/foundation/DataManager.hpp"
#include "game/road/PathObjectsCreator.hpp"

namespace {

using Ostrel::Data::DataManager;
using Ostrel::Data::ObstaclesResources;
using Ostrel::Data::ObstacleType;
using Ostrel::Data::RoadSector;
using Ostrel::Road::PathObjectsCreator;

// A mirror Random must start from the same seed as the runtime, or its draws say nothing about the
// placer's.
constexpr std::uint64_t Seed = 11;
// The order matters: the draw tests use these arrays by index, a draw of 0 meaning Acne and 1
// meaning Mole.
const char* const AcneKinds[] = {"Acne", "Mole"};
const char* const TorusKinds[] = {"TorusBlue", "TorusPink", "TorusPurple"};

// One placed object: its template's name (or its tag, for layouts that do not depend on the kind drawn)
// and its distance along the road.
struct Placed {
    std::string kind;
    float distance;
};

// Distances are sums of float gaps read back from world positions, so they are compared with a
// tolerance. Vector comparisons in the tests use this operator for each element.
bool operator==(const Placed& a, const Placed& b) {
    return a.kind == b.kind && std::abs(a.distance - b.distance) < 1e-4f;
}

// Lets a failed comparison print entries such as Hair@3 instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Placed& p) {
    return out << p.kind << "@" << p.distance;
}

// Both ends are included: 1 to 3 gives entries at 1, 2 and 3. A start above the end gives an empty
// row.
std::vector<Placed> Row(const char* kind, float from, float to) {
    std::vector<Placed> row;
    for (float d = from; d <= to; d += 1.0f)
        row.push_back({kind, d});
    return row;
}

// The first list is taken by value, so appending leaves the caller's list unchanged.
std::vector<Placed> Join(std::vector<Placed> a, const std::vector<Placed>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Cuts the name at its last clone suffix, so "Hair(Clone)" becomes "Hair"; a name without the
// suffix comes back whole.
std::string KindOf(const Engine::GameObject& o) {
    const std::string& name = o.GetName();
    const auto clone = name.rfind("(Clone)");
    return clone == std::string::npos ? name : name.substr(0, clone);
}

// A sector with gaps of exactly 1.
RoadSector Sector(float length, int hairs, int hairRow, int acne = 0, int tori = 0, int obstacleRow = 1) {
    return RoadSector{.SectorLenght = length,
                      .minPosition = 1.0f,
                      .maxPosition = 1.0f,
                      .HairsCount = hairs,
                      .HairMinInRow = hairRow,
                      .HairMaxInRow = hairRow,
                      .AcneCount = acne,
                      .AcneMinInRow = obstacleRow,
                      .AcneMaxInRow = obstacleRow,
                      .TorusCount = tori,
                      .TorusMinInRow = obstacleRow,
                      .TorusMaxInRow = obstacleRow};
}

// Works on a copy, so the same sector can stand in a case both with and without the flag.
RoadSector Flagged(RoadSector s) {
    s.StartPositionOffset = true;
    return s;
}

// The services, the main path and the placer, built in code; the placer's fields are set before it
// wakes, as a scene file sets them.
struct RoadWorld {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime;
    DataManager* data = nullptr;
    Engine::PathCreator* path = nullptr;
    PathObjectsCreator* placer = nullptr;

    explicit RoadWorld(float creationOffset, std::uint64_t seed = Seed,
                       const std::filesystem::path& dataFolder = TRIMLINE_TEST_FIXTURES)
        : runtime(platform, Engine::RuntimeOptions{dataFolder, {}, seed}) {
        Ostrel::RegisterGameTypes(runtime.GetRegistry());
        data = &runtime.CreateObject("Services").AddComponent<DataManager>();
        path = &runtime.CreateObject("MainPath").AddComponent<Engine::PathCreator>();
        auto& objects = runtime.CreateObject("PathObjects");
        // While the object is inactive, adding the component does not wake it; the activation
        // below does, once the path and offset are set.
        objects.SetActive(false);
        placer = &objects.AddComponent<PathObjectsCreator>();
        placer->pathCreator = path;
        placer->creationOffset = creationOffset;
        objects.SetActive(true);
    }

    // Bare templates; a kind left out has no table entry.
    void UseTemplates(bool withAcne = true, bool withTori = true) {
        auto table = std::make_shared<ObstaclesResources>();
        auto add = [&](const char* name, ObstacleType type) {
            auto& t = runtime.CreateTemplate(name);
            t.SetTag("Obstacle");
            table->obstacles.push_back({type, &t});
        };
        if (withAcne) {
            add("Acne", ObstacleType::Acne);
            add("Mole", ObstacleType::Mole);
        }
        if (withTori) {
            add("TorusBlue", ObstacleType::TorusBlue);
            add("TorusPink", ObstacleType::TorusPink);
            add("TorusPurple", ObstacleType::TorusPurple);
        }
        auto& hair = runtime.CreateTemplate("Hair");
        hair.SetTag("Hair");
        data->hairPrefab = &hair;
        data->obstaclesResources = Engine::Asset<ObstaclesResources>(table, "test/obstacles");
    }

    // A straight road along +z through the sectors' ends, as the road builder lays it.
    void LayRoad(const std::vector<RoadSector>& sectors) {
        std::vector<glm::vec3> anchors{glm::vec3(0.0f)};
        for (const RoadSector& s : sectors)
            anchors.push_back(anchors.back() + glm::vec3(0.0f, 0.0f, s.SectorLenght));
        path->SetBezierPath(Engine::BezierPath(anchors));
    }

    // The road goes down first because the placer takes its poses from the path. The result is by
    // kind; callers that want tags read again.
    std::vector<Placed> Place(const std::vector<RoadSector>& sectors) {
        LayRoad(sectors);
        placer->CreateObjectsInPath(sectors);
        return Read(false);
    }

    // Empty references are skipped. World z stands in for the distance, which holds only on a
    // straight road that starts at the origin and runs along z.
    std::vector<Placed> Read(bool byTag) const {
        std::vector<Placed> placed;
        for (const auto& ref : placer->GetAllActiveObjects())
            if (const Engine::GameObject* o = ref.Get())
                placed.push_back({byTag ? o->GetTag() : KindOf(*o), o->GetTransform().GetPosition().z});
        return placed;
    }
};

TEST(PathObjectsCreator, LaysRowsFromEachSectorsStartWithinItsUsableLength) {
    struct Case {
        const char* name;
        float creationOffset;
        std::vector<RoadSector> sectors;
        std::vector<Placed> expected;  // by tag
    };
    const RoadSector twentyHairs = Sector(10, 20, 3);
    const Case cases[] = {
        // The tenth position, 10, is not below the sector's length: the other 11 hairs are dropped.
        {"rows of three up to the sector's end", 0, {twentyHairs}, Row("Hair", 1, 9)},
        {"the offset kept free at the end", 2, {twentyHairs}, Row("Hair", 1, 7)},
        {"a flagged sector shifted by the offset",
         2,
         {twentyHairs, Flagged(twentyHairs)},
         Join(Row("Hair", 1, 7), Row("Hair", 13, 19))},
        {"an unflagged sector after another",
         2,
         {twentyHairs, twentyHairs},
         Join(Row("Hair", 1, 7), Row("Hair", 11, 17))},
        {"a flagged first sector, the next one unshifted",
         2,
         {Flagged(twentyHairs), twentyHairs},
         Join(Row("Hair", 3, 9), Row("Hair", 11, 17))},
        {"a sector without objects still counts its length",
         0,
         {Sector(4, 0, 1), Sector(3, 5, 1)},
         Row("Hair", 5, 6)},
        {"hair and obstacle rows alternate, then the obstacles left, one per pass",
         0,
         {Sector(10, 2, 1, 2, 2)},
         {{"Hair", 1}, {"Obstacle", 2}, {"Hair", 3}, {"Obstacle", 4}, {"Obstacle", 5}, {"Obstacle", 6}}},
        // Hairs at 1, 2, acne at 3, 4, 5; the next hair, at 6, ends the sector: 4 hairs and 1 acne dropped.
        {"the first position out of the sector drops every kind",
         0,
         {Sector(6, 6, 2, 4, 0, 3), Sector(3, 1, 1)},
         Join(Join(Row("Hair", 1, 2), Row("Obstacle", 3, 5)), {{"Hair", 7}})},
    };
    for (const Case& c : cases) {
        RoadWorld w(c.creationOffset);
        w.UseTemplates();
        // The returned list is by kind, so it is ignored here and the objects are read again by
        // tag.
        w.Place(c.sectors);
        EXPECT_EQ(w.Read(true), c.expected) << c.name;
    }
}

// The gap is drawn before the kind, the kind only for a position in range, and an obstacle row is
// chosen by a draw only while both classes are left. Rows of exactly 1 take no draw for their length.
TEST(PathObjectsCreator, DrawsGapsRowChoicesAndKindsInOrderFromTheRuntimeSource) {
    const RoadSector sector{.SectorLenght = 50,
                            .minPosition = 0.5f,
                            .maxPosition = 1.5f,
                            .HairsCount = 2,
                            .HairMinInRow = 1,
                            .HairMaxInRow = 1,
                            .AcneCount = 2,
                            .AcneMinInRow = 1,
                            .AcneMaxInRow = 1,
                            .TorusCount = 2,
                            .TorusMinInRow = 1,
                            .TorusMaxInRow = 1};
    std::set<std::string> firstObstacles;
    // Several seeds, so that both outcomes of the row choice come up at the start of a road; the
    // check after the loops confirms it.
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        for (bool withTori : {true, false}) {
            RoadWorld w(0, seed);
            w.UseTemplates(true, withTori);
            const std::vector<Placed> placed = w.Place({sector});

            // Each call below has to match one the placer makes, with the same type and bounds and
            // in the same order.
            Engine::Random mirror(seed);
            std::vector<Placed> expected;
            float at = 0.0f;
            int acne = 2, tori = 2;
            // Four obstacles in rows of one take four passes, and the two hairs take part in the
            // first two only. At most six gaps of 1.5 make 9, far below 50, so nothing is dropped.
            for (int pass = 0; pass < 4; ++pass) {
                if (pass < 2) {
                    at += mirror.Range(0.5f, 1.5f);
                    expected.push_back({"Hair", at});
                }
                // With both classes left, a 0 picks acne and a 1 picks tori. Once either count is
                // 0 the other class follows without a draw, so the draws per pass change along the
                // road.
                const bool acneRow = acne > 0 && tori > 0 ? mirror.Range(0, 2) == 0 : acne > 0;
                --(acneRow ? acne : tori);
                at += mirror.Range(0.5f, 1.5f);
                // The upper bound is exclusive: tori draw 2, 3 or 4, and taking off 2 gives the
                // index into their names.
                const std::string kind =
                    acneRow ? AcneKinds[mirror.Range(0, 2)] : TorusKinds[mirror.Range(2, 5) - 2];
                // A kind without a template leaves its place empty; its draws still count.
                if (acneRow || withTori)
                    expected.push_back({kind, at});
            }
            EXPECT_EQ(placed, expected) << "seed " << seed << (withTori ? "" : ", no torus templates");
            // Entry 0 is the first hair and entry 1 the first obstacle. Without torus templates a
            // first torus would leave no entry, and entry 1 would be something else.
            if (withTori)
                firstObstacles.insert(placed.at(1).kind);
        }
    }
    // There are two acne kinds and three torus kinds, so four different names cannot come from one
    // class.
    EXPECT_GE(firstObstacles.size(), 4u) << "the seeds should reach both obstacle classes first";
}

// The position that ends a sector takes its gap draw but no kind draw; the next sector goes on from there.
TEST(PathObjectsCreator, ThePositionOutOfASectorDrawsNoKind) {
    // Ten acne in one row cannot fit: with gaps of at least 0.5, no more than five positions lie
    // below 3. The row is therefore sure to run out of the sector.
    RoadSector crowded = Sector(3, 0, 1, 10, 0, 10);
    RoadSector next = Sector(10, 0, 1, 2, 0, 2);
    crowded.minPosition = next.minPosition = 0.5f;
    crowded.maxPosition = next.maxPosition = 1.5f;
    RoadWorld w(0);
    w.UseTemplates();
    const std::vector<Placed> placed = w.Place({crowded, next});

    Engine::Random mirror(Seed);
    std::vector<Placed> expected;
    // The gap that carries the position to 3 or beyond is drawn in the loop's step and ends the
    // loop before a kind is drawn, just as the placer should leave the source.
    for (float at = mirror.Range(0.5f, 1.5f); at < 3.0f; at += mirror.Range(0.5f, 1.5f))
        expected.push_back({AcneKinds[mirror.Range(0, 2)], at});
    ASSERT_GE(expected.size(), 2u);
    // The count starts again from the second sector's start at 3, not from the position that was
    // given up: a first gap of 0.8 puts the object at 3.8.
    float at = 0.0f;
    for (int i = 0; i < 2; ++i) {
        at += mirror.Range(0.5f, 1.5f);
        expected.push_back({AcneKinds[mirror.Range(0, 2)], 3.0f + at});
    }
    EXPECT_EQ(placed, expected);
}

TEST(PathObjectsCreator, WithoutObstaclesEachPassStillDrawsAllThreeRowLengths) {
    // No obstacle counts are given, but the row ranges have a width, so drawing their lengths
    // moves the random source on.
    const RoadSector sector{.SectorLenght = 100,
                            .minPosition = 0.5f,
                            .maxPosition = 1.5f,
                            .HairsCount = 9,
                            .HairMinInRow = 1,
                            .HairMaxInRow = 4,
                            .AcneMinInRow = 1,
                            .AcneMaxInRow = 3,
                            .TorusMinInRow = 2,
                            .TorusMaxInRow = 5};
    RoadWorld w(0);
    w.UseTemplates();
    const std::vector<Placed> placed = w.Place({sector});

    Engine::Random mirror(Seed);
    std::vector<Placed> expected;
    float at = 0.0f;
    for (int left = 9; left > 0;) {
        // The draw gives 1 to 3 and is cut to the hairs left: a 3 with two left lays two.
        const int row = std::min(mirror.Range(1, 4), left);
        // The acne and torus lengths are drawn and thrown away, in this order and before the row's
        // gaps. Without these two calls the gaps from here on would differ.
        mirror.Range(1, 3);
        mirror.Range(2, 5);
        for (int i = 0; i < row; ++i) {
            at += mirror.Range(0.5f, 1.5f);
            expected.push_back({"Hair", at});
        }
        left -= row;
    }
    EXPECT_EQ(placed, expected);
}

// On a road that bends and rises, every object still stands on the centre line at height 0, turned
// to the path frame at its distance.
TEST(PathObjectsCreator, ObjectsStandAtXAndYZeroInThePathFrameAtTheirDistance) {
    RoadWorld w(0);
    w.UseTemplates();
    // The path swings to x = 3 and back to -2 while it rises, so a placer that copied x or y from
    // it would be caught.
    w.path->SetBezierPath(
        Engine::BezierPath(std::vector<glm::vec3>{{0, 0.5f, 0}, {3, 0.5f, 10}, {-2, 1.5f, 20}}));
    // Eight hairs and eight obstacles with gaps of 1 make sixteen objects at distances 1 to 16,
    // all below 20.
    w.placer->CreateObjectsInPath({Sector(20, 8, 2, 4, 4, 1)});

    const auto& placed = w.placer->GetAllActiveObjects();
    ASSERT_EQ(placed.size(), 16u);
    float widest = 0.0f;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        // With every gap at 1, the object at index i stands at distance i + 1, whatever its kind.
        const float distance = static_cast<float>(i + 1);
        const Engine::Transform& t = placed[i]->GetTransform();
        const glm::vec3 onPath = w.path->GetPointAtDistance(distance);
        widest = std::max(widest, std::abs(onPath.x));
        // Only z is taken from the path; x and y have to be 0 even where the path is elsewhere.
        EXPECT_NEAR(glm::length(t.GetPosition() - glm::vec3(0, 0, onPath.z)), 0.0f, 1e-4f) << "object " << i;
        // A quaternion and its negative are the same turn, so the absolute dot product is compared
        // with 1.
        EXPECT_NEAR(std::abs(glm::dot(t.GetRotation(), w.path->GetRotationAtDistance(distance))), 1.0f, 1e-5f)
            << "object " << i;
        EXPECT_EQ(t.GetParent(), &w.placer->GetTransform());
    }
    // Had the path stayed at x = 0, the position check could not tell whether the placer ignores
    // its x.
    EXPECT_GT(widest, 1.0f) << "the road should leave the centre line";
}

TEST(PathObjectsCreator, LoadingAgainLeavesOnlyTheNewLevelsObjects) {
    // The two levels differ in tag and count, five hairs against three acne, so anything left over
    // would show up in the comparison.
    const std::vector<RoadSector> first{Sector(10, 5, 5)};
    const std::vector<RoadSector> second{Sector(10, 0, 1, 3, 0, 3)};
    for (bool inFrame : {false, true}) {
        RoadWorld w(0);
        w.UseTemplates();
        w.LayRoad(first);
        std::vector<Engine::Ref<Engine::GameObject>> firstObjects;
        if (inFrame) {
            // A load inside a frame: the old objects go at the frame's removal point.
            int frame = 0;
            // The hook runs once per step. The counter goes up during the first call, so it is 1
            // when the references are taken, and the second call loads the other level without
            // replacing them.
            w.runtime.AddHook(Engine::FrameHook::AfterUpdate, [&] {
                w.placer->CreateObjectsInPath(frame++ == 0 ? first : second);
                if (frame == 1)
                    firstObjects = w.placer->GetAllActiveObjects();
            });
            // The first step loads the first level; the second replaces it and runs on past the
            // removal point before anything is checked.
            w.platform.Step(w.runtime, 0.02);
            w.platform.Step(w.runtime, 0.02);
        } else {
            w.placer->CreateObjectsInPath(first);
            firstObjects = w.placer->GetAllActiveObjects();
            w.placer->CreateObjectsInPath(second);
        }
        const char* where = inFrame ? "inside a frame" : "outside a frame";
        ASSERT_EQ(firstObjects.size(), 5u) << where;
        // The references were taken while the objects lived and must turn empty once they are
        // destroyed.
        for (const auto& old : firstObjects)
            EXPECT_FALSE(old) << where;
        EXPECT_EQ(w.Read(true), Row("Obstacle", 1, 3)) << where;
        // Counting children also finds an old object that the placer has dropped from its list but
        // left in the scene.
        EXPECT_EQ(w.placer->GetTransform().GetChildCount(), 3u) << where;
    }
}

TEST(PathObjectsCreator, SetUpFaultsAreReportedAndPlaceNothingThatCannotBePlaced) {
    {
        // Rows of [0, 1) can only be empty: those hairs are left out instead of looping for ever.
        RoadWorld w(0);
        w.UseTemplates();
        RoadSector s = Sector(10, 3, 0, 2, 0, 1);
        s.HairMaxInRow = 1;
        Engine::LogCapture log;
        w.Place({s});
        // Both acne stand at 1 and 2, so the hairs left out use up no positions.
        EXPECT_EQ(w.Read(true), Row("Obstacle", 1, 2));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "give no hairs"));
    }
    {
        RoadWorld w(0);
        w.UseTemplates();
        // The road is still laid through the world's own path pointer, so only the placer is
        // without a path. The capture starts afterwards, so the error must come from the placing
        // call.
        w.placer->pathCreator = nullptr;
        Engine::LogCapture log;
        EXPECT_TRUE(w.Place({Sector(10, 3, 1)}).empty());
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "has no pathCreator"));
    }
}

// The shipped hair and obstacle templates, placed on a straight road: each keeps its tag, and each
// visible part reaches from the skin to above the lowered tool (0.1 up) and stays below the raised
// tool (1 up). Hairs stand up, tori lie flat.
TEST(PathObjectsCreator, ShippedTemplatesStandOnTheSkinBetweenTheToolsHeights) {
    RoadWorld w(0, Seed, TRIMLINE_DATA_DIR);
    w.data->hairPrefab = w.runtime.LoadTemplate("templates/Hair");
    w.data->obstaclesResources = Engine::LoadAsset<ObstaclesResources>(w.runtime, "tables/Obstacles");
    // Stops here if the template did not load, since the placements below depend on it.
    ASSERT_TRUE(w.data->hairPrefab);
    RoadSector s = Sector(60, 10, 1, 12, 12, 1);
    // Ten hairs, twelve acne and twelve tori with gaps of 1.5 end at 34 x 1.5 = 51, below 60, so
    // none is dropped.
    s.minPosition = s.maxPosition = 1.5f;
    w.Place({s});

    struct Look {
        const char* kind;
        const char* tag;
        const char* mesh;
    };
    const Look looks[] = {{"Hair", "Hair", "Hair"},           {"Acne", "Obstacle", "Acne"},
                          {"Mole", "Obstacle", "Mole"},       {"TorusBlue", "Obstacle", "torus"},
                          {"TorusPink", "Obstacle", "torus"}, {"TorusPurple", "Obstacle", "torus"}};
    std::set<std::string> seen;
    for (const auto& ref : w.placer->GetAllActiveObjects()) {
        const Engine::GameObject& o = *ref;
        const std::string kind = KindOf(o);
        const auto look =
            std::find_if(std::begin(looks), std::end(looks), [&](const Look& l) { return kind == l.kind; });
        ASSERT_NE(look, std::end(looks)) << kind;
        seen.insert(kind);
        EXPECT_EQ(o.GetTag(), look->tag) << kind;
        // The path frame of a straight road: local -x is up, local z along the road.
        const glm::quat frame = o.GetTransform().GetRotation();
        // Checking two axes at right angles fixes the whole turn, since the third follows from
        // them.
        EXPECT_NEAR(glm::length(frame * glm::vec3(-1, 0, 0) - glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(frame * glm::vec3(0, 0, 1) - glm::vec3(0, 0, 1)), 0.0f, 1e-5f);

        std::vector<Engine::MeshRenderer*> meshes;
        // Goes down through all levels of children; meshes on the placed object itself are not
        // gathered. It is a std::function because the lambda calls itself.
        std::function<void(const Engine::Transform&)> gather = [&](const Engine::Transform& t) {
            for (Engine::Transform* child : t.GetChildren()) {
                child->GetGameObject().GetComponents(meshes);
                gather(*child);
            }
        };
        gather(o.GetTransform());
        // With no meshes the loop below would check nothing and the test would still pass.
        ASSERT_FALSE(meshes.empty()) << kind;
        for (const Engine::MeshRenderer* mesh : meshes) {
            // The ring that a hit sets off is clear until then; it is no part of the look on the road.
            if (mesh->GetMaterialColor().a <= 0.0f && mesh->GetGameObject().GetName() == "Pop")
                continue;
            EXPECT_EQ(mesh->mesh, look->mesh) << kind;
            // The world matrix includes the scale and turn of every parent, so the heights are
            // those seen on the road.
            const glm::mat4 m = mesh->GetTransform().LocalToWorldMatrix();
            // Bounds of the unit shape's box.
            float low = 1e9f, high = -1e9f;
            // Bits 0, 1 and 2 of the corner pick the side in x, y and z: corner 5 is (0.5, -0.5,
            // 0.5). All eight are needed because a turned box can have its lowest point at any of
            // them.
            for (int corner = 0; corner < 8; ++corner) {
                const glm::vec4 p = m * glm::vec4(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f,
                                                  corner & 4 ? 0.5f : -0.5f, 1.0f);
                low = std::min(low, p.y);
                high = std::max(high, p.y);
            }
            EXPECT_LE(low, 0.1f) << kind;
            EXPECT_GT(high, 0.1f) << kind;
            EXPECT_LT(high, 1.0f) << kind;
            // The matrix's last column is the mesh's world position.
            EXPECT_NEAR(glm::vec3(m[3]).x, 0.0f, 1e-5f) << kind << " stands on the centre line";
            if (mesh->mesh != "sphere") {
                // The fourth component 0 turns the local y axis without moving it, and normalizing
                // takes out the scale. For a torus an upright axis means that the ring lies flat.
                const glm::vec3 axis = glm::normalize(glm::vec3(m * glm::vec4(0, 1, 0, 0)));
                EXPECT_NEAR(axis.y, 1.0f, 1e-5f) << kind << "'s axis is upright";
            }
        }
    }
    // Makes sure the fixed seed brought up each of the six kinds at least once; a kind never drawn
    // would go unchecked.
    EXPECT_EQ(seen.size(), std::size(looks));
}

}  // namespace
