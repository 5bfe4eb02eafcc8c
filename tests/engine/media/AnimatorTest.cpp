#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "MediaTestSupport.hpp"
#include "engine/media/Animator.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"

using Engine::AnimatedProperty;
using Engine::Animator;
using Engine::AnimatorState;
using Engine::AnimatorTrack;

namespace {

// Identifiers end up in saved scenes and in game constants, so they must never change.
TEST(AnimatorHash, PinnedValues) {
    struct Case {
        const char* name;
        int id;
    };
    const Case cases[] = {
        {"", -2128831035},        // 0x811c9dc5, the FNV-1a offset basis
        {"a", -468965076},        // 0xe40c292c, published FNV-1a test vector
        {"foobar", -1080231576},  // 0xbf9cf968, published FNV-1a test vector
        {"Break", -1646695144},   // the obstacles' break animation
        {"Play", 699101059},      // the combo badge's animation
    };
    for (const Case& c : cases)
        EXPECT_EQ(Animator::StringToHash(c.name), c.id) << c.name;
    EXPECT_NE(Animator::StringToHash("play"), Animator::StringToHash("Play"));

    // Usable for compile-time constants.
    static_assert(Animator::StringToHash("Break") == -1646695144);
}

struct AnimatorFixture : ::testing::Test {
    MediaTest::World w;
    Engine::GameObject& object = w.runtime.CreateObject("Obstacle");
    Animator& animator = object.AddComponent<Animator>();

    void SetUp() override {
        animator.transitions = {
            {"Break", "Idle", "Broken"}, {"Mend", "Broken", "Idle"}, {"Play", "", "Pulse"},  // from any state
        };
    }
};

TEST_F(AnimatorFixture, RecordsEveryTriggerByNameOrId) {
    const int breakId = Animator::StringToHash("Break");
    EXPECT_FALSE(animator.GetLastTrigger());

    animator.SetTrigger("Break");
    animator.SetTrigger(breakId);
    animator.SetTrigger("Unknown");

    EXPECT_EQ(animator.GetRecentTriggers(),
              (std::vector<int>{breakId, breakId, Animator::StringToHash("Unknown")}));
    EXPECT_EQ(animator.GetLastTrigger(), Animator::StringToHash("Unknown"));
    EXPECT_EQ(animator.GetTriggerCount("Break"), 2);
    EXPECT_EQ(animator.GetTriggerCount(breakId), 2);
    EXPECT_EQ(animator.GetTriggerCount("Mend"), 0);

    animator.ClearRecord();
    EXPECT_TRUE(animator.GetRecentTriggers().empty());
    EXPECT_EQ(animator.GetTriggerCount("Break"), 0);
}

TEST_F(AnimatorFixture, RecentRecordKeepsTheNewest) {
    for (int i = 0; i < static_cast<int>(Animator::RecentCapacity) + 5; ++i)
        animator.SetTrigger(i);
    ASSERT_EQ(animator.GetRecentTriggers().size(), Animator::RecentCapacity);
    EXPECT_EQ(animator.GetRecentTriggers().front(), 5);
    EXPECT_EQ(animator.GetLastTrigger(), static_cast<int>(Animator::RecentCapacity) + 4);
}

TEST_F(AnimatorFixture, TriggersSwitchStatesThroughTheTable) {
    EXPECT_EQ(animator.GetCurrentState(), "Idle");

    animator.SetTrigger("Break");
    EXPECT_EQ(animator.GetCurrentState(), "Broken");
    EXPECT_FALSE(animator.IsTriggerPending("Break"));

    // No way out of "Broken" on "Break": the trigger waits.
    animator.SetTrigger("Break");
    EXPECT_TRUE(animator.IsTriggerPending("Break"));
    EXPECT_EQ(animator.GetCurrentState(), "Broken");

    // "Mend" leads back to "Idle", from where the waiting "Break" is taken at once.
    animator.SetTrigger("Mend");
    EXPECT_EQ(animator.GetCurrentState(), "Broken");
    EXPECT_FALSE(animator.IsTriggerPending("Break"));
    EXPECT_EQ(animator.GetTriggerCount("Break"), 2);

    // ResetTrigger withdraws a waiting trigger.
    animator.SetTrigger("Break");
    animator.ResetTrigger("Break");
    animator.SetTrigger("Mend");
    EXPECT_EQ(animator.GetCurrentState(), "Idle");
    EXPECT_FALSE(animator.IsTriggerPending("Break"));
}

TEST_F(AnimatorFixture, AnyStateTransitionReentersItsState) {
    animator.SetTrigger("Play");
    const double firstEntry = animator.GetStateEnterTime();
    w.Step();
    animator.SetTrigger("Play");
    EXPECT_EQ(animator.GetCurrentState(), "Pulse");
    EXPECT_EQ(animator.GetStateEnterTime(), firstEntry + 0.25);
}

TEST_F(AnimatorFixture, InactiveAnimatorTakesItsTriggersWhenSwitchedOn) {
    object.SetActive(false);
    animator.SetTrigger("Play");
    EXPECT_EQ(animator.GetCurrentState(), "Idle");
    EXPECT_EQ(animator.GetLastTrigger(), Animator::StringToHash("Play"));

    object.SetActive(true);
    EXPECT_EQ(animator.GetCurrentState(), "Pulse");

    // The state outlives a disable.
    object.SetActive(false);
    object.SetActive(true);
    EXPECT_EQ(animator.GetCurrentState(), "Pulse");
}

TEST_F(AnimatorFixture, ParametersKeepTheirKind) {
    animator.SetBool("Grounded", true);
    animator.SetInteger("Hits", 3);
    animator.SetFloat("Speed", 2.5f);
    EXPECT_TRUE(animator.GetBool("Grounded"));
    EXPECT_EQ(animator.GetInteger(Animator::StringToHash("Hits")), 3);
    EXPECT_EQ(animator.GetFloat("Speed"), 2.5f);

    // Unset, or read as another kind: the default of the kind asked for.
    EXPECT_FALSE(animator.GetBool("Missing"));
    EXPECT_EQ(animator.GetInteger("Speed"), 0);
    EXPECT_EQ(animator.GetFloat("Grounded"), 0.0f);

    // Setting as another kind replaces the parameter.
    animator.SetFloat("Hits", 0.5f);
    EXPECT_EQ(animator.GetInteger("Hits"), 0);
    EXPECT_EQ(animator.GetFloat("Hits"), 0.5f);
}

TEST_F(AnimatorFixture, CopiesKeepTheTableButNotTheRecord) {
    animator.SetTrigger("Break");
    animator.SetBool("Grounded", true);
    auto& copy = w.runtime.Instantiate(object);
    auto* copied = copy.GetComponent<Animator>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetCurrentState(), "Broken");
    EXPECT_TRUE(copied->GetBool("Grounded"));
    EXPECT_TRUE(copied->GetRecentTriggers().empty());
    copied->SetTrigger("Mend");
    EXPECT_EQ(copied->GetCurrentState(), "Idle");
    EXPECT_EQ(animator.GetCurrentState(), "Broken");
}

// ---------------------------------------------------------------- clips

AnimatorTrack Track(AnimatedProperty property, std::uint8_t width, std::vector<Engine::AnimatorKey> keys) {
    AnimatorTrack t;
    t.property = property;
    t.width = width;
    t.keys = std::move(keys);
    return t;
}

TEST(AnimatorClip, TrackValuesBetweenAndBeyondTheKeys) {
    // Up, held, a jump down at 2, down to 0.
    const AnimatorTrack track = Track(
        AnimatedProperty::Opacity, 1,
        {{0, glm::vec4(0)}, {1, glm::vec4(10)}, {2, glm::vec4(10)}, {2, glm::vec4(4)}, {3, glm::vec4(0)}});
    const struct {
        float time;
        float value;
    } cases[] = {
        {-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 2.5f}, {1.0f, 10.0f}, {1.5f, 10.0f},
        {2.0f, 4.0f},  {2.5f, 2.0f}, {3.0f, 0.0f},  {9.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(track.Evaluate(c.time).x, c.value) << c.time;
    EXPECT_NEAR(track.Evaluate(1.999f).x, 10.0f, 1e-5f);  // the jump is at 2, not before

    const AnimatorTrack single = Track(AnimatedProperty::Scale, 3, {{0.5f, glm::vec4(1, 2, 3, 0)}});
    EXPECT_EQ(single.Evaluate(0.0f), glm::vec4(1, 2, 3, 0));
    EXPECT_EQ(single.Evaluate(7.0f), glm::vec4(1, 2, 3, 0));
    EXPECT_EQ(
        Track(AnimatedProperty::Color, 4, {{0, glm::vec4(0)}, {1, glm::vec4(1, 0, 0.5f, 1)}}).Evaluate(0.5f),
        glm::vec4(0.5f, 0, 0.25f, 0.5f));
}

TEST(AnimatorClip, ClipTimeHoldsOrLoops) {
    const AnimatorTrack toThree = Track(AnimatedProperty::Scale, 1, {{0, glm::vec4(1)}, {3, glm::vec4(2)}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        float duration;
        bool loop;
        bool withTrack;
        double elapsed;
        float clipTime;
    } cases[] = {
        {2, false, true, -1.0, 0.0f},  // entered in a fixed step a moment ahead of the frame clock
        {2, false, true, 0.5, 0.5f},  {2, false, true, 2.0, 2.0f}, {2, false, true, 5.0, 2.0f},
        {2, true, true, 0.5, 0.5f},   {2, true, true, 2.5, 0.5f},  {2, true, true, 4.0, 0.0f},
        {0, false, true, 7.0, 3.0f},                                // no duration: up to the last key
        {0, true, true, 4.0, 1.0f},   {0, true, false, 5.0, 0.0f},  // nothing to loop over
        {2, true, true, nan, 0.0f},
    };
    for (const auto& c : cases) {
        AnimatorState state;
        state.duration = c.duration;
        state.loop = c.loop;
        if (c.withTrack)
            state.tracks.push_back(toThree);
        EXPECT_FLOAT_EQ(state.ClipTime(c.elapsed), c.clipTime)
            << c.duration << (c.loop ? " loop " : " hold ") << c.elapsed;
    }
}

// A box that grows to twice its own scale while it turns from red to blue and fades in, over a second
// of game time, then holds.
struct ClipFixture : ::testing::Test {
    MediaTest::World w;
    Engine::GameObject& object = w.runtime.CreateObject("Box");
    Engine::MeshRenderer& mesh = object.AddComponent<Engine::MeshRenderer>();
    Animator& animator = object.AddComponent<Animator>();

    void SetUp() override {
        object.GetTransform().SetLocalScale({2, 2, 2});
        animator.transitions = {{"Go", "", "Grow"}, {"Stop", "", "Idle"}};
        AnimatorState grow;
        grow.name = "Grow";
        grow.duration = 1.0f;
        grow.tracks = {Track(AnimatedProperty::Scale, 1, {{0, glm::vec4(1)}, {1, glm::vec4(2)}}),
                       Track(AnimatedProperty::Opacity, 1, {{0, glm::vec4(0)}, {1, glm::vec4(1)}}),
                       Track(AnimatedProperty::Color, 3, {{0, {1, 0, 0, 0}}, {1, {0, 0, 1, 0}}})};
        animator.states = {grow};
        w.Step();  // Start: the animator takes the box's scale as its own
    }
    float Scale() const { return object.GetTransform().GetLocalScale().x; }
};

TEST_F(ClipFixture, ATriggerPlaysTheStatesClipOnTheGameClockAndHoldsItsEnd) {
    animator.SetTrigger("Go");
    // The first pose at once, before any frame.
    EXPECT_FLOAT_EQ(Scale(), 2.0f);
    EXPECT_EQ(mesh.GetMaterialColor(), glm::vec4(1, 0, 0, 0));
    w.Step();
    EXPECT_FLOAT_EQ(Scale(), 2.5f);
    EXPECT_EQ(mesh.GetMaterialColor(), glm::vec4(0.75f, 0, 0.25f, 0.25f));
    w.Step();
    w.Step();
    w.Step();
    EXPECT_FLOAT_EQ(Scale(), 4.0f);
    EXPECT_EQ(object.GetTransform().GetLocalScale(), glm::vec3(4.0f));
    EXPECT_EQ(mesh.GetMaterialColor(), glm::vec4(0, 0, 1, 1));

    // The held end is not written again: the box is free for others to move.
    object.GetTransform().SetLocalScale({3, 3, 3});
    w.Step();
    EXPECT_FLOAT_EQ(Scale(), 3.0f);

    // Entering again starts over from the box's own scale; a state without a clip leaves it alone.
    animator.SetTrigger("Go");
    EXPECT_FLOAT_EQ(Scale(), 2.0f);
    w.Step();
    animator.SetTrigger("Stop");
    w.Step();
    EXPECT_FLOAT_EQ(Scale(), 2.5f);
}

TEST_F(ClipFixture, GameTimeClipsStopWithTheGameAndRealTimeOnesDoNot) {
    const struct {
        Engine::AnimatorUpdateMode mode;
        float scaleAfterHalfASecond;
    } cases[] = {{Engine::AnimatorUpdateMode::GameTime, 2.0f}, {Engine::AnimatorUpdateMode::RealTime, 3.0f}};
    for (const auto& c : cases) {
        w.runtime.GetTime().SetTimeScale(0.0f);
        animator.updateMode = c.mode;
        animator.SetTrigger("Go");
        w.Step();
        w.Step();
        EXPECT_FLOAT_EQ(Scale(), c.scaleAfterHalfASecond) << static_cast<int>(c.mode);
    }
}

TEST_F(ClipFixture, OpacityGoesToTheCanvasGroupElseTheGraphicElseTheMesh) {
    const struct { bool group, image; } cases[] = {{true, true}, {false, true}, {false, false}};
    for (const auto& c : cases) {
        Engine::GameObject& o = w.runtime.CreateObject("Badge");
        auto* group = c.group ? &o.AddComponent<Engine::CanvasGroup>() : nullptr;
        auto* image = c.image ? &o.AddComponent<Engine::Image>() : nullptr;
        auto& m = o.AddComponent<Engine::MeshRenderer>();
        auto& a = o.AddComponent<Animator>();
        a.transitions = animator.transitions;
        a.states = animator.states;
        w.Step();
        a.SetTrigger("Go");
        w.Step();
        EXPECT_FLOAT_EQ(group   ? group->GetAlpha()
                        : image ? image->GetAlpha()
                                : m.GetMaterialColor().a,
                        0.25f)
            << c.group << c.image;
        if (group) {
            EXPECT_FLOAT_EQ(image->GetAlpha(), 1.0f);
        }
        if (image) {
            EXPECT_FLOAT_EQ(m.GetMaterialColor().a, 1.0f);
        }
        // The colour goes to the graphic when there is one, its alpha left to the opacity track.
        const glm::vec4 colour = image ? image->GetColor() : m.GetMaterialColor();
        EXPECT_EQ(glm::vec3(colour), glm::vec3(0.75f, 0, 0.25f)) << c.group << c.image;
    }
}

}  // namespace
