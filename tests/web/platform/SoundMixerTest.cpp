/*
 * Drives the sound mixer against a fake device and reads back what reached each voice. Requests
 * enter through Play, which picks a free voice or drops the sound, while Tick moves the fades on
 * by the time it is given. Loops are found again by their source number, one-shots are not. The
 * mixer owns the device once it is attached, so the tests keep a plain pointer to look inside it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/web/SoundMixer.hpp"
#include "engine/core/Log.hpp"

using Backends::SoundMixer;
using Kind = Engine::AudioRequest::Kind;

namespace {

// A sound device that plays nothing and says what it was asked.
struct FakeVoices final : Backends::SoundVoices {
    struct Voice {
        std::string clip;
        bool loop = false;
        float volume = 0.0f;
        bool playing = false;
    };
    std::vector<Voice> voices;
    // Starts outside the 0 to 1 range the tests expect, so a gain of 1 right after attaching shows
    // that the mixer sent it.
    float gain = -1.0f;
    std::vector<std::string> refused;  // clips that cannot be played

    explicit FakeVoices(int count) : voices(static_cast<std::size_t>(count)) {}
    int Count() const override { return static_cast<int>(voices.size()); }
    bool IsPlaying(int v) const override { return voices[static_cast<std::size_t>(v)].playing; }
    bool Play(int v, const std::string& clip, bool loop, float volume) override {
        // A refused clip returns before the voice is touched, so the voice still counts as free.
        for (const auto& r : refused)
            if (r == clip)
                return false;
        // The whole voice is overwritten, so a sound started on a busy voice would show up as a
        // changed clip.
        voices[static_cast<std::size_t>(v)] = {clip, loop, volume, true};
        return true;
    }
    // Only the flag is cleared; clip and volume stay readable after a stop.
    void Stop(int v) override { voices[static_cast<std::size_t>(v)].playing = false; }
    void SetVolume(int v, float volume) override { voices[static_cast<std::size_t>(v)].volume = volume; }
    void SetOutputGain(float g) override { gain = g; }
    // Not part of the device interface: a test calls it to let a clip run out by itself, which the
    // mixer can learn only by asking IsPlaying.
    void Ends(int v) { voices[static_cast<std::size_t>(v)].playing = false; }
};

Engine::AudioRequest Once(std::string clip, float volume = 1.0f) {
    return {Kind::PlayOnce, 0, std::move(clip), volume};
}
Engine::AudioRequest Loop(std::uint64_t source, std::string clip) {
    return {Kind::PlayLoop, source, std::move(clip), 1.0f};
}
// A stop names its loop by source alone, so the clip stays empty.
Engine::AudioRequest Stop(std::uint64_t source) {
    return {Kind::Stop, source, {}, 1.0f};
}

struct Mixer {
    SoundMixer mixer;
    FakeVoices* device = nullptr;
    explicit Mixer(int voices = 4) {
        auto d = std::make_unique<FakeVoices>(voices);
        // The pointer is taken before the move, which leaves the unique_ptr null. It stays valid
        // only while the mixer keeps the device.
        device = d.get();
        mixer.Attach(std::move(d));
    }
};

TEST(SoundMixer, OneShotsOverlapOnFreeVoices) {
    Mixer m;
    m.mixer.Play(Once("sounds/click", 0.5f));
    m.mixer.Play(Once("sounds/click"));
    EXPECT_EQ(m.device->voices[0].clip, "sounds/click");
    EXPECT_FLOAT_EQ(m.device->voices[0].volume, 0.5f);
    EXPECT_TRUE(m.device->voices[1].playing) << "the second click does not cut the first";
    m.device->Ends(0);
    m.mixer.Play(Once("sounds/coins"));
    EXPECT_EQ(m.device->voices[0].clip, "sounds/coins") << "a voice whose clip ended is free again";
}

TEST(SoundMixer, ALoopKeepsItsVoiceUntilItsSourceStopsIt) {
    Mixer m(2);
    // With two voices the loop holds voice 0, so both clicks must share voice 1, the second only
    // after the first has ended.
    m.mixer.Play(Loop(7, "sounds/roulette_loop"));
    const int voice = m.mixer.LoopVoice(7);
    ASSERT_EQ(voice, 0);
    EXPECT_TRUE(m.device->voices[0].loop);
    m.mixer.Play(Once("sounds/click"));
    m.device->Ends(1);
    m.mixer.Play(Once("sounds/click"));
    EXPECT_EQ(m.device->voices[1].clip, "sounds/click") << "one-shots never take the loop's voice";
    // The source's next loop replaces its first.
    m.mixer.Play(Loop(7, "sounds/roulette_loop"));
    // Voice 1 is still playing a click here, so the new loop finds room only because the old one
    // gives up voice 0 first.
    EXPECT_EQ(m.mixer.LoopVoice(7), 0);
    m.mixer.Play(Stop(7));
    EXPECT_EQ(m.mixer.LoopVoice(7), -1);
    EXPECT_FALSE(m.device->voices[0].playing);
    m.mixer.Play(Stop(99));  // a source with no loop
}

// A loop with a fade swells in frame by frame; its Stop fades it out on its voice, which stays taken
// until silent and then stops, while the source's next loop swells in on another: the crossfade.
TEST(SoundMixer, LoopsSwellInAndFadeOutWithTheFramesAndTheNextLoopCrossfades) {
    Mixer m(3);
    // Tick takes the current time in seconds, not a step. This first call sets the moment from
    // which the next fade counts.
    m.mixer.Tick(10.0);
    Engine::AudioRequest in = Loop(4, "sounds/music_menu");
    in.volume = 0.2f;
    in.fadeSeconds = 1.0f;
    m.mixer.Play(in);
    EXPECT_FLOAT_EQ(m.device->voices[0].volume, 0.0f);
    m.mixer.Tick(10.5);
    // Half of the one-second fade has passed: 0.5 * 0.2 = 0.1. At 11.5 the fade is overrun and the
    // volume holds at 0.2.
    EXPECT_NEAR(m.device->voices[0].volume, 0.1f, 1e-5f);
    m.mixer.Tick(11.5);
    EXPECT_FLOAT_EQ(m.device->voices[0].volume, 0.2f);

    // Both fades start at 11.5 and last two seconds. At 12.5 the old loop is at half of 0.2 and
    // the new one at half of 0.3; at 13.5 they reach 0 and 0.3.
    Engine::AudioRequest out = Stop(4);
    out.fadeSeconds = 2.0f;
    m.mixer.Play(out);
    Engine::AudioRequest next = Loop(4, "sounds/music_play");
    next.volume = 0.3f;
    next.fadeSeconds = 2.0f;
    m.mixer.Play(next);
    // The source already points at its new loop, although the old one still sounds on voice 0.
    EXPECT_EQ(m.mixer.LoopVoice(4), 1);
    m.mixer.Play(Once("sounds/click"));
    EXPECT_EQ(m.device->voices[2].clip, "sounds/click") << "the fading voice is not taken";
    m.mixer.Tick(12.5);
    EXPECT_NEAR(m.device->voices[0].volume, 0.1f, 1e-5f);
    EXPECT_NEAR(m.device->voices[1].volume, 0.15f, 1e-5f);
    EXPECT_TRUE(m.device->voices[0].playing);
    m.mixer.Tick(13.5);
    EXPECT_FALSE(m.device->voices[0].playing) << "stopped once silent";
    EXPECT_FLOAT_EQ(m.device->voices[1].volume, 0.3f);
    EXPECT_TRUE(m.device->voices[1].playing);

    // Without a fade the loop stops at once.
    m.mixer.Play(Stop(4));
    EXPECT_FALSE(m.device->voices[1].playing);
}

// A full device keeps what it is playing: the newcomer is dropped rather than cutting a voice off.
TEST(SoundMixer, BusyVoicesDropTheSoundWithAWarning) {
    Mixer m(1);
    m.mixer.Play(Once("sounds/click"));
    Engine::LogCapture log;
    m.mixer.Play(Once("sounds/coins"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "AUDIO: all 1 voices are busy; \"sounds/coins\""));
    EXPECT_EQ(m.device->voices[0].clip, "sounds/click");
}

TEST(SoundMixer, ALoopThatCannotPlayKeepsNoVoice) {
    Mixer m(2);
    m.device->refused.push_back("sounds/broken");
    m.mixer.Play(Loop(3, "sounds/broken"));
    // The device's false from Play must leave no loop on record, or the source would seem to hold
    // a voice that plays nothing.
    EXPECT_EQ(m.mixer.LoopVoice(3), -1);
}

// The master volume and the hidden page's mute scale everything, playing sounds included, and stop
// nothing.
TEST(SoundMixer, MasterVolumeAndMuteScaleTheOutputOnly) {
    Mixer m;
    EXPECT_FLOAT_EQ(m.device->gain, 1.0f);
    m.mixer.Play(Loop(1, "sounds/roulette_loop"));
    m.mixer.SetMasterVolume(0.25f);
    EXPECT_FLOAT_EQ(m.device->gain, 0.25f);
    m.mixer.SetMuted(true);
    EXPECT_FLOAT_EQ(m.device->gain, 0.0f);
    // A volume set while muted is remembered and reaches the device on unmuting. Values above 1,
    // such as the 3.0 below, are held at 1.
    m.mixer.SetMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(m.device->gain, 0.0f) << "still muted";
    m.mixer.SetMuted(false);
    EXPECT_FLOAT_EQ(m.device->gain, 0.5f);
    m.mixer.SetMasterVolume(3.0f);
    EXPECT_FLOAT_EQ(m.device->gain, 1.0f);
    EXPECT_TRUE(m.device->voices[0].playing);
}

// Before the player's first touch the browser gives no sound: loops wait for the device, one-shots
// of that moment are gone, and the volume and mute already set apply from the first sample.
TEST(SoundMixer, BeforeTheDeviceLoopsWaitAndOneShotsAreDropped) {
    SoundMixer mixer;
    mixer.Play(Once("sounds/click"));
    mixer.Play(Loop(1, "sounds/roulette_loop"));
    mixer.Play(Loop(2, "sounds/other_loop"));
    // A stop also removes a loop that is still waiting, and a second loop from the same source
    // replaces the waiting one, so only sources 1 and 3 start later.
    mixer.Play(Stop(2));
    mixer.Play(Loop(3, "sounds/third_loop"));
    mixer.Play(Loop(3, "sounds/third_again"));
    mixer.SetMasterVolume(0.5f);
    mixer.SetMuted(true);
    auto device = std::make_unique<FakeVoices>(4);
    FakeVoices* d = device.get();
    mixer.Attach(std::move(device));
    EXPECT_FLOAT_EQ(d->gain, 0.0f);
    // These must stop the test on failure, because a voice of -1 would index far outside the list
    // below.
    ASSERT_NE(mixer.LoopVoice(1), -1);
    ASSERT_NE(mixer.LoopVoice(3), -1);
    EXPECT_EQ(mixer.LoopVoice(2), -1);
    EXPECT_EQ(d->voices[static_cast<std::size_t>(mixer.LoopVoice(3))].clip, "sounds/third_again");
    int playing = 0;
    for (const auto& v : d->voices)
        playing += v.playing ? 1 : 0;
    EXPECT_EQ(playing, 2) << "no click from before";
}

}  // namespace
