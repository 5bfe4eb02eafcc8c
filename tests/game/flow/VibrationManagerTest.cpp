// The vibration service speaks to the haptics the runtime was given, and to nothing without them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FlowTestSupport.hpp"
#include "services/haptics/IHaptics.hpp"

namespace {

using FlowTest::FlowWorld;
using Services::HapticKind;

// Writes down every call it gets.
class HapticsLog final : public Services::IHaptics {
public:
    explicit HapticsLog(std::vector<std::string>& to) : _log(to) {}
    // Both queries answer yes, so a caller that asks first has no reason to hold a call back.
    bool HasVibrator() const override { return true; }
    bool SupportsHaptic(HapticKind) const override { return true; }
    void Prepare() override { _log.push_back("prepare"); }
    void Release() override { _log.push_back("release"); }
    void VibrateDefault() override { _log.push_back("default"); }
    void Vibrate() override { _log.push_back("vibrate"); }
    void Vibrate(float, float) override { _log.push_back("pulse"); }
    void Play(HapticKind kind, bool fallback) override {
        // The kind is logged as its enum number, so reordering HapticKind changes the expected
        // texts. The suffix tells whether a plain vibration was allowed as a substitute.
        _log.push_back("play " + std::to_string(static_cast<int>(kind)) + (fallback ? " or vibrate" : ""));
    }

private:
    // Refers to the test's own vector, so the entries stay readable after the runtime has taken
    // ownership of this object.
    std::vector<std::string>& _log;
};

TEST(VibrationManager, TriggersReachTheRuntimesHapticsUnlessSwitchedOff) {
    FlowWorld w("haptics");
    w.Start();
    std::vector<std::string> log;
    // Installed after Start(), in place of the platform's haptics. The manager already exists by
    // then, so the entries show that it uses the module present at the time of the trigger.
    w.runtime->Modules().Install<Services::IHaptics>(std::make_unique<HapticsLog>(log));
    w.vibration->TriggerLightImpact();
    w.vibration->TriggerFailure();
    w.vibration->TriggerDefault();
    w.vibration->TriggerVibrate();
    w.settings->VibrationsActive(false);
    w.vibration->TriggerHeavyImpact();
    w.vibration->GetGameObject().SetActive(false);
    // The heavy impact leaves no entry because vibration was off by then, while deactivating the
    // object still releases the haptics.
    EXPECT_EQ(log, (std::vector<std::string>{"play 4", "play 3", "default", "vibrate", "release"}));
    EXPECT_TRUE(w.platform.Vibrations().empty()) << "the replaced haptics are not used";
}

TEST(VibrationManager, WithoutHapticsTheGameRunsAndNothingVibrates) {
    FlowWorld w("nohaptics");
    w.haptics = false;
    w.Start();
    // With the switch on, the silence below can only come from the absence of haptics.
    ASSERT_TRUE(w.settings->Vibrations());
    w.vibration->TriggerLightImpact();
    w.vibration->TriggerDefault();
    w.vibration->TriggerVibrate();
    w.RunFor(1.0);
    // Deactivation releases the haptics when there are some, so it is run here without them as
    // well.
    w.vibration->GetGameObject().SetActive(false);
    EXPECT_TRUE(w.platform.Vibrations().empty());

    // The counterpart: the same trigger in the same world vibrates once as soon as Start()
    // installs the haptics.
    w.haptics = true;
    w.Restart();
    w.vibration->TriggerLightImpact();
    EXPECT_EQ(w.platform.Vibrations().size(), 1u);
}

}  // namespace
