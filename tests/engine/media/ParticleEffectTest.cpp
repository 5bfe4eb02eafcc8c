/*
 * Steps a headless world in quarter-second frames and checks when a particle effect counts as
 * playing and when it still has live particles. The two differ: playing ends with the duration or
 * a stop, while particles already sent out last for one more lifetime unless cleared. Times are in
 * game time, so the clock's scale stretches or freezes them. Play, Stop and Clear are also
 * followed down through child objects.
 */
#include <gtest/gtest.h>

#include "MediaTestSupport.hpp"
#include "engine/media/ParticleEffect.hpp"

using Engine::ParticleEffect;

namespace {

struct ParticleFixture : ::testing::Test {
    MediaTest::World w;
    Engine::GameObject& object = w.runtime.CreateObject("Sparks");
    ParticleEffect& effect = object.AddComponent<ParticleEffect>();

    // The tests' times rest on these values: a single run stops emitting after 1 second, and its
    // last particles are gone at 1.5.
    void SetUp() override {
        effect.duration = 1.0f;
        effect.lifetime = 0.5f;
        effect.rate = 20.0f;
    }
    // Runs whole frames of a quarter second: 0.75 makes three frames, while 0.3 would be rounded
    // up to two. Quarters add up exactly, so the loop doesn't gain a frame through rounding.
    void StepFor(double seconds) {
        for (double t = 0.0; t < seconds; t += 0.25)
            w.Step(0.25);
    }
};

TEST_F(ParticleFixture, OneShotEffectStopsByItselfOnGameTime) {
    effect.Play();
    EXPECT_TRUE(effect.IsPlaying());
    // The stop time of a run that doesn't loop is known as soon as it starts.
    EXPECT_EQ(effect.GetStopTime(), effect.GetPlayTime() + 1.0);

    StepFor(0.75);
    EXPECT_TRUE(effect.IsPlaying());
    StepFor(0.25);  // the duration is over
    EXPECT_FALSE(effect.IsPlaying());
    EXPECT_TRUE(effect.HasLiveParticles());  // the last particles still fly
    StepFor(0.5);
    EXPECT_FALSE(effect.HasLiveParticles());
}

TEST_F(ParticleFixture, FrozenClockFreezesTheEffect) {
    effect.Play();
    StepFor(0.5);
    w.runtime.GetTime().SetTimeScale(0.0f);
    // Twenty frames pass, but the effect stays at 0.5 game seconds.
    StepFor(5.0);
    EXPECT_TRUE(effect.IsPlaying());

    w.runtime.GetTime().SetTimeScale(0.5f);
    StepFor(0.75);  // 0.375 game seconds: 0.875 in all
    EXPECT_TRUE(effect.IsPlaying());
    // Adds 0.125 game seconds, which reaches exactly 1.0; the end itself no longer counts as
    // playing.
    StepFor(0.25);
    EXPECT_FALSE(effect.IsPlaying());
}

TEST_F(ParticleFixture, LoopingEffectPlaysUntilStopped) {
    effect.looping = true;
    effect.Play();
    StepFor(10.0);
    EXPECT_TRUE(effect.IsPlaying());

    effect.Stop();
    EXPECT_FALSE(effect.IsPlaying());
    // Stopping a loop sets its stop time to the present, and the remaining lifetime of 0.5 runs
    // from there.
    EXPECT_EQ(effect.GetStopTime(), w.GameTime());
    EXPECT_TRUE(effect.HasLiveParticles());
    StepFor(0.5);
    EXPECT_FALSE(effect.HasLiveParticles());

    effect.Play();
    effect.Stop(true, ParticleEffect::StopBehaviour::StopEmittingAndClear);
    EXPECT_FALSE(effect.HasLiveParticles());
}

TEST_F(ParticleFixture, PlayingAgainOnlyRestartsAFinishedEffect) {
    effect.Play();
    StepFor(0.5);
    // Comes halfway through the run and is ignored: the count and the stop time stay as they were.
    effect.Play();
    EXPECT_EQ(effect.GetPlayCount(), 1);
    EXPECT_EQ(effect.GetStopTime(), effect.GetPlayTime() + 1.0);

    StepFor(1.0);
    effect.Play();
    EXPECT_EQ(effect.GetPlayCount(), 2);
    EXPECT_EQ(effect.GetPlayTime(), w.GameTime());
}

TEST_F(ParticleFixture, BurstOnlyEffectLivesForOneLifetime) {
    effect.rate = 0.0f;
    effect.burst = 30;
    // With no duration the effect is over as it starts, yet the 30 burst particles live on for
    // their 0.5 seconds.
    effect.duration = 0.0f;
    effect.Play();
    EXPECT_FALSE(effect.IsPlaying());
    EXPECT_TRUE(effect.HasLiveParticles());
    StepFor(0.5);
    EXPECT_FALSE(effect.HasLiveParticles());

    effect.burst = 0;
    effect.Play();
    EXPECT_FALSE(effect.HasLiveParticles());  // nothing to emit
}

TEST_F(ParticleFixture, PlayAndStopReachTheChildren) {
    auto& child = w.runtime.CreateObject("Ray", &object.GetTransform());
    auto& grandchild = w.runtime.CreateObject("Flash", &child.GetTransform());
    auto& ray = child.AddComponent<ParticleEffect>();
    auto& flash = grandchild.AddComponent<ParticleEffect>();
    ray.looping = flash.looping = true;

    effect.Play(false);
    EXPECT_FALSE(ray.IsPlaying());

    // The parent is already playing from the call before; the call must still reach the child and
    // the grandchild.
    effect.Play();
    EXPECT_TRUE(ray.IsPlaying());
    EXPECT_TRUE(flash.IsPlaying());

    effect.Stop(false);
    EXPECT_TRUE(ray.IsPlaying());
    // Likewise, the parent has already stopped, and Stop still passes on to its children.
    effect.Stop();
    EXPECT_FALSE(ray.IsPlaying());
    EXPECT_FALSE(flash.IsPlaying());
    EXPECT_TRUE(flash.HasLiveParticles());

    effect.Clear();
    EXPECT_FALSE(flash.HasLiveParticles());
}

TEST_F(ParticleFixture, InactiveObjectsDoNotPlayAndSwitchingOffClears) {
    effect.looping = true;
    effect.Play();
    object.SetActive(false);
    EXPECT_FALSE(effect.IsPlaying());
    EXPECT_FALSE(effect.HasLiveParticles());

    effect.Play();
    EXPECT_FALSE(effect.IsPlaying());
    // A refused Play isn't counted.
    EXPECT_EQ(effect.GetPlayCount(), 1);

    // Switched on again it stays quiet, unless it plays on awake.
    object.SetActive(true);
    EXPECT_FALSE(effect.IsPlaying());
    object.SetActive(false);
    effect.playOnAwake = true;
    object.SetActive(true);
    EXPECT_TRUE(effect.IsPlaying());
}

}  // namespace
