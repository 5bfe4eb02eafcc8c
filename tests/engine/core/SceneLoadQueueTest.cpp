// Scene loads asked for while a load or an object's activation is under way, outside a frame: the
// privacy gate loads the game scene from its creation hook while its own scene is still waking.

#include <gtest/gtest.h>

#include "TestSupport.hpp"

using namespace Engine;
using TestSupport::Recorder;
using TestSupport::World;

namespace {

// Asks for each of `targets` in turn from its creation hook.
class SceneAsker : public Component {
public:
    explicit SceneAsker(std::vector<int> ask) : targets(std::move(ask)) {}
    std::vector<int> targets;

protected:
    void Awake() override {
        for (int t : targets) GetRuntime().LoadScene(t);
    }
};

struct LoadWorld : World {
    std::vector<std::string> journal;
    LoadWorld() {
        runtime.SceneLoaded.Subscribe([this](Scene& s) { journal.push_back("loaded " + s.GetName()); });
    }
    // A scene of one object: an asker (when it asks for something) followed by a recorder, so that
    // the activation still has components to walk after the asker's Awake.
    int AddScene(const std::string& name, std::vector<int> ask = {}) {
        return runtime.AddSceneToBuild(name, [this, name, ask](Runtime& rt, Scene&) {
            auto& o = rt.CreateObject(name);
            if (!ask.empty()) o.AddComponent<SceneAsker>(ask);
            o.AddComponent<Recorder>(&journal, name);
        });
    }
};

TEST(SceneLoadQueue, LoadAskedFromAwakeRunsOnceTheCurrentLoadHasFinished) {
    LoadWorld w;
    // Build indices are handed out in order: Gate 0, Game 1, End 2. Gate asks for Game from Awake, and
    // Game asks for End from Awake during its own (queued) load: a chain of two.
    w.AddScene("Gate", {1});
    w.AddScene("Game", {2});
    w.AddScene("End");
    w.runtime.LoadScene(0);

    EXPECT_EQ(w.runtime.GetActiveSceneIndex(), 2);
    EXPECT_EQ(w.runtime.Find("Gate"), nullptr);
    EXPECT_EQ(w.runtime.Find("Game"), nullptr);
    EXPECT_NE(w.runtime.Find("End"), nullptr);
    const std::vector<std::string> expected{
        "Gate.Awake", "Gate.OnEnable", "loaded Gate",                                     //
        "Gate.OnDisable", "Gate.OnDestroy", "Game.Awake", "Game.OnEnable", "loaded Game", //
        "Game.OnDisable", "Game.OnDestroy", "End.Awake", "End.OnEnable", "loaded End"};
    EXPECT_EQ(w.journal, expected);

    // The scene that ended up running plays on normally.
    w.journal.clear();
    w.Step(0.0);
    EXPECT_EQ(w.journal, (std::vector<std::string>{"End.Start", "End.Update", "End.LateUpdate"}));
}

TEST(SceneLoadQueue, OfSeveralLoadsAskedDuringOneTheLastWins) {
    LoadWorld w;
    w.AddScene("Gate", {1, 2});
    w.AddScene("Skipped");
    w.AddScene("Game");
    w.runtime.LoadScene(0);
    EXPECT_EQ(w.runtime.GetActiveSceneIndex(), 2);
    EXPECT_EQ(w.journal, (std::vector<std::string>{"Gate.Awake", "Gate.OnEnable", "loaded Gate", "Gate.OnDisable",
                                                   "Gate.OnDestroy", "Game.Awake", "Game.OnEnable", "loaded Game"}));
}

TEST(SceneLoadQueue, LoadAskedWhileAnObjectWakesOutsideALoadWaitsForItsActivation) {
    LoadWorld w;
    w.AddScene("First");
    const int second = w.AddScene("Second");
    w.runtime.LoadScene(0);
    w.journal.clear();

    // An object made between frames, whose first component asks for a scene from Awake.
    auto& parent = w.runtime.CreateObject("parent");
    parent.SetActive(false);
    parent.AddComponent<SceneAsker>(std::vector<int>{second});
    parent.AddComponent<Recorder>(&w.journal, "parent");
    w.runtime.CreateObject("child", &parent.GetTransform()).AddComponent<Recorder>(&w.journal, "child");
    parent.SetActive(true);

    EXPECT_EQ(w.runtime.GetActiveSceneIndex(), second);
    EXPECT_EQ(w.runtime.Find("parent", true), nullptr);
    const std::vector<std::string> expected{
        "parent.Awake", "parent.OnEnable", "child.Awake", "child.OnEnable",  // the activation finishes
        "First.OnDisable", "First.OnDestroy", "parent.OnDisable", "child.OnDisable", "parent.OnDestroy",
        "child.OnDestroy", "Second.Awake", "Second.OnEnable", "loaded Second"};
    EXPECT_EQ(w.journal, expected);
}

TEST(SceneLoadQueue, LoadAskedInsideAFrameStillWaitsForTheFrameEnd) {
    LoadWorld w;
    w.AddScene("First");
    const int second = w.AddScene("Second");
    w.runtime.LoadScene(0);
    w.Step(0.0);
    w.journal.clear();
    struct Spawner : Component {
        int target = 0;
        void Update() override {
            GetRuntime().CreateObject("asker").AddComponent<SceneAsker>(std::vector<int>{target});
        }
    };
    auto& s = w.runtime.CreateObject("spawner").AddComponent<Spawner>();
    s.target = second;
    w.Step(0.02);
    EXPECT_EQ(w.runtime.GetActiveSceneIndex(), second);
    EXPECT_EQ(w.journal.back(), "loaded Second");
    EXPECT_EQ(std::count(w.journal.begin(), w.journal.end(), "First.LateUpdate"), 1);
}

}  // namespace
