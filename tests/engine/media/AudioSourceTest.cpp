/*
 * Checks what an AudioSource asks of the platform rather than any sound. The headless platform
 * keeps the requests in a log; the fixture's tests set the source's public fields, call Play,
 * PlayOneShot or Stop, and compare the log entry by entry. Nothing clears that log within a test,
 * so an index depends on every call made before it. The master volume takes a separate path: it
 * goes through the runtime to a single value on the platform and adds no request.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "MediaTestSupport.hpp"
#include "engine/core/Log.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/media/MasterVolume.hpp"

using Engine::AudioRequest;
using Engine::AudioSource;
using Kind = AudioRequest::Kind;

namespace {

// The members build on one another in declaration order: the world first, then an object in its
// runtime, then the source on that object. GoogleTest makes a new fixture for each test, so every
// log starts empty.
struct AudioFixture : ::testing::Test {
    MediaTest::World w;
    Engine::GameObject& object = w.runtime.CreateObject("AudioController");
    AudioSource& source = object.AddComponent<AudioSource>();

    const std::vector<AudioRequest>& Log() const { return w.platform.AudioLog(); }
    // ASSERT_LT needs a void function and leaves only this helper, so the calling test goes on
    // after a missing entry. The source id is compared with the fixture's own source, so requests
    // of other sources would fail here.
    void ExpectRequest(std::size_t index, Kind kind, const char* clip, float volume) const {
        ASSERT_LT(index, Log().size());
        const AudioRequest& r = Log()[index];
        EXPECT_EQ(r.kind, kind) << index;
        EXPECT_EQ(r.clip, clip) << index;
        EXPECT_FLOAT_EQ(r.volume, volume) << index;
        EXPECT_EQ(r.source, source.GetSourceId()) << index;
    }
};

TEST_F(AudioFixture, OneShotsOverlap) {
    source.volume = 0.5f;
    source.PlayOneShot("click");
    // The second argument scales the source's volume: 0.5 * 0.5 = 0.25.
    source.PlayOneShot("fireworks", 0.5f);
    ASSERT_EQ(Log().size(), 2u);  // nothing stopped in between
    ExpectRequest(0, Kind::PlayOnce, "click", 0.5f);
    ExpectRequest(1, Kind::PlayOnce, "fireworks", 0.25f);
    EXPECT_FALSE(source.IsPlaying());
}

// A source's fade goes with its loop's start and its Stop, so that a Play over its own loop is a
// crossfade; one-shots are never faded.
TEST_F(AudioFixture, ALoopsFadeGoesWithItsStartAndItsStopNotWithOneShots) {
    source.clip = "music";
    source.loop = true;
    source.fadeSeconds = 1.5f;
    source.Play();
    source.PlayOneShot("click");
    source.clip = "other music";
    // Play over a running loop logs two requests, a Stop and then a PlayLoop, which is how four
    // calls make five entries. Both carry the 1.5 second fade.
    source.Play();
    source.fadeSeconds = 99.0f;  // more than a phone should wait is cut to the bound
    source.Stop();
    ASSERT_EQ(Log().size(), 5u);
    const float fades[] = {1.5f, 0.0f, 1.5f, 1.5f, 10.0f};
    const Kind kinds[] = {Kind::PlayLoop, Kind::PlayOnce, Kind::Stop, Kind::PlayLoop, Kind::Stop};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Log()[i].kind, kinds[i]) << i;
        EXPECT_FLOAT_EQ(Log()[i].fadeSeconds, fades[i]) << i;
    }
}

TEST_F(AudioFixture, LoopPlaysUntilStoppedAndRestartsFromItsBeginning) {
    source.clip = "roulette";
    source.loop = true;
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    source.PlayOneShot("click");  // over the loop, which goes on
    EXPECT_TRUE(source.IsPlaying());

    source.Play();
    // Stop goes by the loop that is sounding, not by the field, so clearing the field first still
    // logs a Stop. The second Stop finds nothing to end and logs nothing.
    source.loop = false;
    source.Stop();
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());

    ASSERT_EQ(Log().size(), 5u);
    ExpectRequest(0, Kind::PlayLoop, "roulette", 1.0f);
    ExpectRequest(1, Kind::PlayOnce, "click", 1.0f);
    ExpectRequest(2, Kind::Stop, "roulette", 1.0f);
    ExpectRequest(3, Kind::PlayLoop, "roulette", 1.0f);
    ExpectRequest(4, Kind::Stop, "roulette", 1.0f);
}

TEST_F(AudioFixture, NonLoopingPlayEndsTheLoopAndCountsAsDoneAtOnce) {
    source.clip = "roulette";
    source.loop = true;
    source.Play();
    // The clip field changes while the loop sounds, yet the Stop must name "roulette": the source
    // has to remember what it started.
    source.clip = "win";
    source.loop = false;
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    ASSERT_EQ(Log().size(), 3u);
    ExpectRequest(1, Kind::Stop, "roulette", 1.0f);
    ExpectRequest(2, Kind::PlayOnce, "win", 1.0f);
}

TEST_F(AudioFixture, MissingClipIsSilence) {
    Engine::LogCapture capture;
    source.PlayOneShot("");
    // The clip field is still unset here. Unlike a switched-off source, an empty clip gives no
    // warning either.
    source.Play();
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(AudioFixture, SwitchedOffSourceStopsItsLoopAndRefusesToPlay) {
    source.clip = "roulette";
    source.loop = true;
    source.Play();
    object.SetActive(false);
    EXPECT_FALSE(source.IsPlaying());
    ASSERT_EQ(Log().size(), 2u);
    ExpectRequest(1, Kind::Stop, "roulette", 1.0f);

    Engine::LogCapture capture;
    source.PlayOneShot("click");
    EXPECT_EQ(Log().size(), 2u);
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Warning, "cannot play \"click\""));

    // Switching the object on again starts the loop without a call to Play, from the clip and loop
    // fields set earlier.
    source.playOnAwake = true;
    object.SetActive(true);
    EXPECT_TRUE(source.IsPlaying());
    ExpectRequest(2, Kind::PlayLoop, "roulette", 1.0f);
}

TEST_F(AudioFixture, EverySourceAndCopyHasItsOwnId) {
    source.clip = "roulette";
    source.loop = true;
    source.Play();
    auto& other = w.runtime.CreateObject("Other").AddComponent<AudioSource>();
    // The original is playing when it is copied: the copy takes the clip, but neither the playing
    // state nor the id.
    auto* copy = w.runtime.Instantiate(object).GetComponent<AudioSource>();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(source.GetSourceId(), 0u);
    EXPECT_NE(other.GetSourceId(), source.GetSourceId());
    EXPECT_NE(copy->GetSourceId(), source.GetSourceId());
    EXPECT_NE(copy->GetSourceId(), other.GetSourceId());
    EXPECT_EQ(copy->clip, "roulette");
    EXPECT_FALSE(copy->IsPlaying());
}

TEST_F(AudioFixture, RequestVolumesAreClamped) {
    source.volume = 3.0f;
    source.PlayOneShot("a");
    // The product is clamped, not the scale alone: 0.5 * 4.0 = 2.0 becomes 1.0, where a scale
    // clamped first would give 0.5. Likewise 0.5 * -1.0 ends at 0.
    source.volume = 0.5f;
    source.PlayOneShot("b", 4.0f);
    source.PlayOneShot("c", -1.0f);
    ExpectRequest(0, Kind::PlayOnce, "a", 1.0f);
    ExpectRequest(1, Kind::PlayOnce, "b", 1.0f);
    ExpectRequest(2, Kind::PlayOnce, "c", 0.0f);
}

// Adverts mute everything through the master volume; the game keeps playing meanwhile.
TEST_F(AudioFixture, MasterVolumeZeroSilencesWithoutDroppingRequests) {
    source.clip = "roulette";
    source.loop = true;
    Engine::Audio::SetMasterVolume(w.runtime, 0.0f);
    EXPECT_EQ(w.platform.MasterVolume(), 0.0f);
    source.Play();
    source.PlayOneShot("click");
    EXPECT_EQ(Log().size(), 2u);  // mixed silently by the platform
    Engine::Audio::SetMasterVolume(w.runtime, 1.0f);
    EXPECT_EQ(w.platform.MasterVolume(), 1.0f);
    EXPECT_TRUE(source.IsPlaying());
}

TEST(MasterVolume, IsClampedToTheUnitRange) {
    struct Case {
        float given, sent;
    };
    // NaN has its own case because comparisons with it are false, so a plain clamp can let it
    // through. It must end as silence.
    const Case cases[] = {{0.25f, 0.25f},
                          {-0.5f, 0.0f},
                          {1.5f, 1.0f},
                          {std::numeric_limits<float>::infinity(), 1.0f},
                          {std::nanf(""), 0.0f}};
    MediaTest::World w;
    for (const Case& c : cases) {
        Engine::Audio::SetMasterVolume(w.runtime, c.given);
        EXPECT_EQ(w.platform.MasterVolume(), c.sent) << c.given;
    }
}

}  // namespace
