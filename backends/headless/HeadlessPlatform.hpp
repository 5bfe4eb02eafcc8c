#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Platform.hpp"

namespace Engine {
class Runtime;
}

namespace Backends {

// The platform without a window: a clock that the caller steps, input that a script queues, and
// a record of what the game asked of the sound, vibration and browser lately (the last
// kRecordLimit requests of each, so that a run of thousands of levels does not grow). Tests, the
// autoplay bot and balancing runs use it; the frame code is the same as on the desktop.
class HeadlessPlatform final : public Engine::Platform {
public:
    struct Vibration {
        float seconds;
        float strength;
    };

    // Requests of each kind that the records keep; older ones are dropped.
    static constexpr std::size_t kRecordLimit = 256;

    HeadlessPlatform() = default;

    // --- the caller's controls ---
    void Advance(double seconds) { _now += seconds > 0.0 ? seconds : 0.0; }
    // Advances the clock by `seconds` and runs one frame.
    void Step(Engine::Runtime& runtime, double seconds);
    // Runs frames of `frameSeconds` until `seconds` of real time have passed.
    void RunFor(Engine::Runtime& runtime, double seconds, double frameSeconds = 1.0 / 60.0);
    void Queue(Engine::InputEvent event) { _queued.push_back(event); }
    void PointerDown(glm::vec2 position) { Queue({Engine::InputEvent::Kind::PointerDown, position}); }
    void PointerUp(glm::vec2 position) { Queue({Engine::InputEvent::Kind::PointerUp, position}); }
    void PressBack() { Queue({Engine::InputEvent::Kind::Back, {}}); }
    void SetScreen(glm::ivec2 size, float dpi) {
        _screen = size;
        _dpi = dpi;
    }
    // A language tag as the desktop reports it ("en", "ja", "zh-Hans"); "en" until set.
    void SetSystemLanguage(std::string language) {
        _language = std::move(language);
        _languages = {_language};
    }
    // A list in order of preference (the first is SystemLanguage()).
    void SetSystemLanguages(std::vector<std::string> languages) {
        _languages = std::move(languages);
        _language = _languages.empty() ? std::string() : _languages.front();
    }

    // --- what the game did ---
    const std::vector<Engine::AudioRequest>& AudioLog() const { return _audio; }
    float MasterVolume() const { return _masterVolume; }
    const std::vector<Vibration>& Vibrations() const { return _vibrations; }
    const std::vector<std::string>& OpenedUrls() const { return _urls; }
    int FramesDrawn() const { return _drawn; }
    bool SleepTimeoutNever() const { return _sleepNever; }
    void ClearRecords();

    // --- Platform ---
    double Now() override { return _now; }
    std::vector<Engine::InputEvent> PollInput() override;
    void Draw(Engine::Runtime&) override { ++_drawn; }
    void PlayAudio(const Engine::AudioRequest& request) override { Keep(_audio, request); }
    void SetMasterVolume(float volume) override { _masterVolume = volume; }
    void Vibrate(float seconds, float strength) override { Keep(_vibrations, Vibration{seconds, strength}); }
    glm::ivec2 ScreenSize() const override { return _screen; }
    float ScreenDpi() const override { return _dpi; }
    std::string SystemLanguage() const override { return _language; }
    std::vector<std::string> SystemLanguages() const override { return _languages; }
    void OpenUrl(const std::string& url) override { Keep(_urls, url); }
    void SetSleepTimeoutNever(bool never) override { _sleepNever = never; }

private:
    template <class T>
    static void Keep(std::vector<T>& records, T record) {
        if (records.size() >= kRecordLimit) records.erase(records.begin());
        records.push_back(std::move(record));
    }

    double _now = 0.0;
    std::vector<Engine::InputEvent> _queued;
    std::vector<Engine::AudioRequest> _audio;
    std::vector<Vibration> _vibrations;
    std::vector<std::string> _urls;
    float _masterVolume = 1.0f;
    glm::ivec2 _screen{540, 960};
    float _dpi = 160.0f;
    std::string _language = "en";
    std::vector<std::string> _languages{"en"};
    int _drawn = 0;
    bool _sleepNever = false;
};

}  // namespace Backends
