/*
 * Loads scenes into a headless runtime and checks which objects, fields and messages come out.
 * Scenes come from builder callbacks, JSON text or fixture files, and the tests look at the result
 * through Find, the fields of Recorder components and the journal those recorders write to.
 * Failure shows in two ways: SceneLoader called directly throws SceneLoadError, while
 * Runtime::LoadScene and Runtime::LoadTemplate log an error and return, so the tests use a try
 * block for the first and a LogCapture for the second. Each test builds its own runtime, and the
 * tables of bad input build one per case, so a refused load cannot colour the next check.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "TestSupport.hpp"
#include "engine/core/SceneLoader.hpp"
#include "WebSkip.hpp"

using namespace Engine;
using TestSupport::Recorder;

namespace {

// The platform is declared before the runtime because the runtime is constructed from it; members
// die in reverse order, so the runtime also goes first. The fixtures folder is the root that names
// such as "scenes/Small" and "templates/Marker" are looked up under.
struct SceneWorld {
    Backends::HeadlessPlatform platform;
    Runtime runtime{platform, RuntimeOptions{TRIMLINE_TEST_FIXTURES, {}, 1}};
    // Scene JSON names component types by string, so Recorder has to be registered before any file
    // that mentions it is read. Without this the loads would end in the same "no component type of
    // that name" error that the Nope case below expects.
    SceneWorld() { runtime.GetRegistry().Register<Recorder>(); }
};

TEST(Scenes, LoadByIndexAndKeepPersistentObjects) {
    SceneWorld w;
    std::vector<std::string> j;
    const int first = w.runtime.AddSceneToBuild("First", [&](Runtime& rt, Scene&) {
        rt.CreateObject("local").AddComponent<Recorder>(&j, "local");
        auto& kept = rt.CreateObject("kept");
        kept.AddComponent<Recorder>(&j, "kept");
        // Marks the object while its scene is still being built, so the mark has to hold from then
        // until the next load tears this scene down.
        rt.DontDestroyOnLoad(kept);
    });
    const int second = w.runtime.AddSceneToBuild("Second", [&](Runtime& rt, Scene&) {
        // Every object of the scene exists before the first Awake runs.
        rt.CreateObject("one").AddComponent<Recorder>(&j, "one");
        rt.CreateObject("two").AddComponent<Recorder>(&j, "two");
        // This check sits inside the builder and so runs during the load, at the point where both
        // objects have their components but neither has been woken.
        EXPECT_EQ(std::count(j.begin(), j.end(), "one.Awake"), 0);
    });
    w.runtime.LoadScene(first);
    EXPECT_EQ(w.runtime.GetActiveSceneIndex(), first);
    // A Ref can be tested after its object has been destroyed, which a plain pointer could not:
    // after the second load "kept" is still true and "local" has turned false.
    Ref<GameObject> kept = w.runtime.Find("kept");
    Ref<GameObject> local = w.runtime.Find("local");
    // Drops the entries of the first load, so the list compared below holds only what the second
    // load caused.
    j.clear();

    w.runtime.LoadScene(second);
    EXPECT_EQ(w.runtime.GetActiveSceneIndex(), second);
    EXPECT_EQ(w.runtime.GetActiveScene().GetName(), "Second");
    EXPECT_TRUE(kept);
    EXPECT_FALSE(local);
    // The old scene is torn down before the new one wakes, and each new object gets Awake and
    // OnEnable together before the next object's turn. The persistent object has no entry at all:
    // it is neither disabled nor woken again.
    EXPECT_EQ(j, (std::vector<std::string>{"local.OnDisable", "local.OnDestroy", "one.Awake", "one.OnEnable",
                                           "two.Awake", "two.OnEnable"}));
    // Three recorders: "kept" carried over from the first scene, plus "one" and "two".
    EXPECT_EQ(w.runtime.FindObjectsOfType<Recorder>().size(), 3u);
}

TEST(Scenes, LoadRequestedInsideAFrameWaitsForItsEnd) {
    SceneWorld w;
    const int a = w.runtime.AddSceneToBuild("A", [](Runtime& rt, Scene&) { rt.CreateObject("a"); });
    const int b = w.runtime.AddSceneToBuild("B", [](Runtime& rt, Scene&) { rt.CreateObject("b"); });
    w.runtime.LoadScene(a);
    struct Loader : Component {
        int target = 0;
        bool sawOld = false;
        void Update() override {
            // Asked from inside a frame, the load is only queued. The running component belongs to
            // the scene being replaced, so replacing it here would destroy the object whose Update
            // is still on the stack.
            GetRuntime().LoadScene(target);
            sawOld = GetRuntime().Find("a") != nullptr;
        }
    };
    auto& l = w.runtime.CreateObject("loader").AddComponent<Loader>();
    l.target = b;
    // One step is enough: the queued load runs at the end of this same frame, so "b" exists and
    // "a" is gone as soon as Step returns.
    w.platform.Step(w.runtime, 0.02);
    EXPECT_NE(w.runtime.Find("b"), nullptr);
    EXPECT_EQ(w.runtime.Find("a"), nullptr);
    LogCapture log;
    // Only indices 0 and 1 were handed out, so 7 is out of range; the request ends in a logged
    // error, not an exception.
    w.runtime.LoadScene(7);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "build index 7"));
}

TEST(Scenes, SceneFileBuildsObjectsFieldsReferencesAndTemplateCopies) {
    SceneWorld w;
    // The path is given without ".json" and relative to the fixtures folder. The returned build
    // index goes straight into LoadScene, so the file is loaded in the same way as a scene made by
    // a builder.
    w.runtime.LoadScene(w.runtime.AddSceneFileToBuild("Small", "scenes/Small"));
    GameObject* score = w.runtime.Find("Score");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->GetTag(), "Manager");
    EXPECT_EQ(score->GetTransform().GetPosition(), glm::vec3(1, 2, 3));
    auto* r = score->GetComponent<Recorder>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->label, "score");
    EXPECT_EQ(r->value, 5);
    // ASSERT is used before each dereference, as a missing reference would otherwise crash the run
    // instead of failing this one test.
    ASSERT_TRUE(r->target);
    EXPECT_EQ(r->target->GetName(), "Start");  // inactive objects can be referenced
    EXPECT_EQ(r->peer.Get(), r);

    GameObject* marker = w.runtime.Find("Marker A");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetTag(), "Marker");
    auto* m = marker->GetComponent<Recorder>();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->target);
    EXPECT_EQ(m->target->GetName(), "Flag");
    EXPECT_EQ(m->target->GetTransform().GetPosition(), glm::vec3(0, 1, 10));
}

TEST(Scenes, TemplateCopiesTakeSceneValuesThroughOverrides) {
    SceneWorld w;
    const auto scene = nlohmann::json::parse(R"({"objects": [
        {"name": "Target"},
        {"template": "templates/Marker", "name": "M", "overrides": [
            {"type": "Recorder", "fields": {"value": 9, "target": "Target"}}]}]})");
    // Reads the JSON into the scene that a new runtime already has, with no LoadScene first. The
    // last argument is only the name that error messages use; no file called "o.json" is opened.
    SceneLoader::LoadSceneJson(w.runtime, w.runtime.GetActiveScene(), scene, "o.json");
    auto* m = w.runtime.Find("M")->GetComponent<Recorder>();
    EXPECT_EQ(m->value, 9);
    EXPECT_EQ(m->label, "marker");  // not overridden: the template's
    EXPECT_EQ(m->target.Get(), w.runtime.Find("Target"));

    // In turn: an override for a component type that does not exist, one for an object the
    // template does not hold, and overrides on an object that is no template copy. The last is
    // refused even though its list is empty.
    for (const char* bad : {R"({"objects": [{"template": "templates/Marker", "overrides": [{"type": "Nope", "fields": {}}]}]})",
                            R"({"objects": [{"template": "templates/Marker", "overrides": [{"object": "Gone", "type": "Recorder", "fields": {}}]}]})",
                            R"({"objects": [{"name": "A", "overrides": []}]})"}) {
        // A second world per case, so the objects already loaded into w play no part in the
        // outcome.
        SceneWorld v;
        EXPECT_THROW(SceneLoader::LoadSceneJson(v.runtime, v.runtime.GetActiveScene(), nlohmann::json::parse(bad), "o.json"),
                     SceneLoadError)
            << bad;
    }
}

TEST(Scenes, IncludedPartsAreReadInPlaceWithTheWholeScenesPaths) {
    SceneWorld w;
    const auto scene = nlohmann::json::parse(R"({"objects": [
        {"name": "Canvas", "children": [{"include": "scenes/parts/Window"}, {"name": "Other"}]}]})");
    SceneLoader::LoadSceneJson(w.runtime, w.runtime.GetActiveScene(), scene, "main.json");
    Transform* window = w.runtime.Find("Canvas")->GetTransform().Find("Window");
    ASSERT_NE(window, nullptr);
    // "Other" is outside the included part and is listed after it, so the reference can only be
    // resolved once the objects of the whole scene exist. Resolving each part on its own would
    // find nothing here.
    EXPECT_EQ(window->GetGameObject().GetComponent<Recorder>()->target.Get(), w.runtime.Find("Other"));

    SceneWorld v;
    try {
        SceneLoader::LoadSceneJson(v.runtime, v.runtime.GetActiveScene(),
                                   nlohmann::json::parse(R"({"objects": [{"include": "scenes/parts/Missing"}]})"), "main.json");
        ADD_FAILURE();
    } catch (const SceneLoadError& e) {
        // The message has to name the part that is missing, with the extension the loader added,
        // and not just the file that included it.
        EXPECT_NE(std::string(e.what()).find("parts/Missing.json does not exist"), std::string::npos) << e.what();
    }
}

// A scene text and what its error has to say. An empty fragment list marks a text that must load
// without an error.
struct BrokenCase {
    const char* json;
    std::vector<const char*> fragments;  // all must be in the message
};

TEST(Scenes, BrokenFilesNameTheFileObjectFieldAndExpectation) {
    // The misspelt "valeu" and "positon" are deliberate: an unknown key must be refused, not
    // ignored, and for a field the message also lists the names that would have been accepted. An
    // object is named by its path from the root, so B under A is reported as "A/B".
    const BrokenCase cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"value": "five"}}]}]})",
         {"broken.json", "object \"A\"", "Recorder", "field \"value\"", "expected a whole number",
          "the string \"five\""}},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Recorder", "fields": {"target": "Nowhere"}}]}]}]})",
         {"object \"A/B\"", "field \"target\"", "an object at \"Nowhere\"", "no such object"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"peer": "A"}}]}, {"name": "B"}]})",
         {}},  // valid: a component reference to its own object
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"peer": "B"}}]}, {"name": "B"}]})",
         {"field \"peer\"", "with a Recorder", "has none"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         {"component Nope", "no component type of that name", "Recorder"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"valeu": 1}}]}]})",
         {"unknown field \"valeu\"", "label, value, target, peer"}},
        {R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})", {"object \"A\"", "unknown key \"positon\""}},
        {R"({"objects": [{"name": "A", "position": [0, 0]}]})",
         {"object \"A\"", "expected an array of 3 numbers", "an array of 2"}},
        {R"({"objects": [{"tag": "x"}]})", {"needs a \"name\""}},
        {R"({"things": []})", {"\"objects\" array"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"target": {"template": "templates/Missing"}}}]}]})",
         {"field \"target\"", "the template \"templates/Missing\""}},
    };
    for (const BrokenCase& c : cases) {
        // A new world per case makes the search for "A" at the end of the loop speak for this text
        // alone, since nearly all the cases use that name.
        SceneWorld w;
        LogCapture quiet;
        Scene& scene = w.runtime.GetActiveScene();
        const auto data = nlohmann::json::parse(c.json);
        // The valid case leaves the loop here, because its object "A" does stay in the scene and
        // would fail the check that nothing is left behind.
        if (c.fragments.empty()) {
            EXPECT_NO_THROW(SceneLoader::LoadSceneJson(w.runtime, scene, data, "broken.json")) << c.json;
            continue;
        }
        try {
            SceneLoader::LoadSceneJson(w.runtime, scene, data, "broken.json");
            // ADD_FAILURE records the failure and carries on, so one text that loads by mistake
            // does not hide the results of the texts after it.
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const SceneLoadError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("broken.json"), std::string::npos) << message;
            // Fragments are looked for one by one and in no fixed order, so the wording between
            // them may change without breaking the test.
            for (const char* f : c.fragments) EXPECT_NE(message.find(f), std::string::npos) << message << "\n  lacks: " << f;
        }
        // A file that fails leaves nothing of itself behind.
        EXPECT_EQ(w.runtime.Find("A", true), nullptr) << c.json;
    }
}

TEST(Scenes, AMissingOrInvalidSceneFileIsLoggedWithItsPath) {
    SceneWorld w;
    LogCapture log;
    // Registering a file that does not exist still gives a build index; the error appears only
    // once the scene is loaded.
    w.runtime.LoadScene(w.runtime.AddSceneFileToBuild("Gone", "scenes/DoesNotExist"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "DoesNotExist.json does not exist"));
    // The scene change itself went through: the active scene is the one asked for, although its
    // file gave it no content.
    EXPECT_EQ(w.runtime.GetActiveScene().GetName(), "Gone");
    // A template name that climbs out of the data folder gives null.
    EXPECT_EQ(w.runtime.LoadTemplate("../escape"), nullptr);
}

// A template holding a copy of itself, however it gets there, is refused with the chain of names.
TEST(Scenes, TemplatesThatHoldThemselvesAreRefusedWithTheChain) {
    struct Case {
        const char* name;
        const char* chain;
    };
    // The expected chain ends with the name it began with, which shows where the loop closes.
    // PingA holds PingB and PingB holds PingA, so its chain has three names, while a template that
    // holds itself directly has two.
    const Case cases[] = {
        {"templates/loops/Self", "templates/loops/Self -> templates/loops/Self"},
        {"templates/loops/PingA", "templates/loops/PingA -> templates/loops/PingB -> templates/loops/PingA"},
        {"templates/loops/ByField", "templates/loops/ByField -> templates/loops/ByField"},
        {"templates/loops/Part", "templates/loops/Part -> templates/loops/Part"},
    };
    for (const Case& c : cases) {
        SceneWorld w;
        LogCapture log;
        // Asked for directly, such a template gives null and a log entry. Without a check for
        // loops the copying would never come to an end.
        EXPECT_EQ(w.runtime.LoadTemplate(c.name), nullptr) << c.name;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "holds a copy of itself")) << c.name;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.chain)) << c.name;
        // The game goes on: a scene with a copy of it fails with its own file named.
        const auto scene = nlohmann::json::parse(std::string(R"({"objects": [{"template": ")") + c.name + "\"}]}");
        // Reached through a scene, the same template makes the whole load throw, and the message
        // must name the scene file as well.
        try {
            SceneLoader::LoadSceneJson(w.runtime, w.runtime.GetActiveScene(), scene, "main.json");
            ADD_FAILURE() << c.name;
        } catch (const SceneLoadError& e) {
            EXPECT_NE(std::string(e.what()).find("main.json"), std::string::npos) << e.what();
        }
    }
}

TEST(Scenes, ObjectsNestedTooDeepAreRefusedWithTheFile) {
    // One depth that must load and one far beyond the limit. The leaf adds a level, so the files
    // hold 65 and 601 nested objects.
    for (const int depth : {64, 600}) {
        nlohmann::json object = {{"name", "Leaf"}};
        // Builds from the inside out: each pass wraps what exists so far in a new parent, so the
        // leaf ends up innermost. The explicit array call keeps the single child a list, since
        // bare braces round one JSON value can also mean a copy of that value.
        for (int i = 0; i < depth; ++i) object = {{"name", "N"}, {"children", nlohmann::json::array({object})}};
        const nlohmann::json scene = {{"objects", nlohmann::json::array({object})}};
        SceneWorld w;
        if (depth == 64) {
            EXPECT_NO_THROW(SceneLoader::LoadSceneJson(w.runtime, w.runtime.GetActiveScene(), scene, "deep.json"));
            continue;
        }
        try {
            SceneLoader::LoadSceneJson(w.runtime, w.runtime.GetActiveScene(), scene, "deep.json");
            ADD_FAILURE() << depth;
        } catch (const SceneLoadError& e) {
            EXPECT_NE(std::string(e.what()).find("deep.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("objects nest too deep"), std::string::npos) << e.what();
        }
        // None of the outer objects may remain after the refusal, although they come before the
        // level that is too deep.
        EXPECT_EQ(w.runtime.Find("N", true), nullptr);
    }
}

// A scene or template that is a FIFO or a link to /dev/zero is refused at once, with its file named
// (templates are looked up as regular files only).
TEST(Scenes, SceneAndTemplateFilesThatAreNoRegularFilesAreRefused) {
    TRIMLINE_SKIP_ON_WEB("FIFOs");
    // The process id in the name keeps test processes that run side by side out of each other's
    // folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("trimline-odd-scenes-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "templates");
    // Opening a FIFO to read normally blocks until a writer appears, so a loader that opened it
    // without looking first would hang this test rather than fail it.
    ASSERT_EQ(::mkfifo((dir / "Fifo.json").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "Zero.json");
    ASSERT_EQ(::mkfifo((dir / "templates" / "Fifo.json").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "templates" / "Zero.json");
    Backends::HeadlessPlatform platform;
    // This runtime is rooted in the odd folder instead of the fixtures, so "templates/Fifo" leads
    // to the FIFO made above. No component type is registered, because no file here gets as far as
    // being parsed.
    Runtime runtime{platform, RuntimeOptions{dir, {}, 1}};
    for (const char* name : {"Fifo", "Zero"}) {
        const auto file = dir / (std::string(name) + ".json");
        try {
            SceneLoader::LoadScene(runtime, runtime.GetActiveScene(), file);
            ADD_FAILURE() << name;
        } catch (const SceneLoadError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string() + ": cannot be read (not a regular file)"),
                      std::string::npos)
                << e.what();
        }
        LogCapture log;
        EXPECT_EQ(runtime.LoadTemplate(std::string("templates/") + name), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("templates/") + name)) << name;
    }
    // Removing a symbolic link removes only the link, so /dev/zero itself is not touched.
    std::filesystem::remove_all(dir);
}

}  // namespace
