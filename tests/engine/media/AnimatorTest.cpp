#include <gtest/gtest.h>

#include <vector>

#include "MediaTestSupport.hpp"
#include "engine/media/Animator.hpp"

using Engine::Animator;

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

}  // namespace
