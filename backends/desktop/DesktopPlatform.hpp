#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/desktop/AudioMixer.hpp"
#include "backends/desktop/InputScript.hpp"
#include "backends/desktop/PointerTranslator.hpp"
#include "backends/desktop/SdlHaptics.hpp"
#include "engine/core/Platform.hpp"

struct SDL_Window;

namespace Backends {

class FrameRenderer;

struct DesktopOptions {
    glm::ivec2 windowSize{540, 960};  // in SDL window coordinates; the drawable may be larger (high dpi)
    std::string title = "Trimline";
    // ':'-separated font files in order of preference; empty: $TRIMLINE_FONTS, else FontSet::DefaultPaths.
    std::string fonts;
    // The system language as a tag ("ja", "zh-Hans"); empty: from the locale variables (see SystemLocale).
    std::string language;
    std::filesystem::path script;      // scripted input (see InputScript); empty: none
    std::filesystem::path screenshot;  // the last frame, saved as .png or .bmp; empty: none
    // Frames saved on the way: each is the first frame drawn at or after its time (seconds of the
    // run's clock, as quitAfterSeconds), saved as .png or .bmp.
    struct TimedShot {
        double atSeconds = 0.0;
        std::filesystem::path file;
    };
    std::vector<TimedShot> shots;
    std::optional<double> quitAfterSeconds;
    std::optional<long long> quitAfterFrames;
    // Each frame moves the game clock on by this much, however long it takes to draw, and the script
    // and quitAfterSeconds follow that clock: a run repeats frame for frame (pictures, tests). Frames are
    // then drawn as fast as they come. Empty: the real clock.
    std::optional<double> fixedStepSeconds;
    bool timing = false;  // prints the start-up and frame times at the end
    // The frame times count only frames from this many seconds of the run on (the play after the
    // loading screen and the start window, say).
    double timingFromSeconds = 0.0;
    // Waits for the display (or paces frames at 60 a second where it cannot); false: frames as fast as
    // they come, for measuring.
    bool vsync = true;
    // When the program started, for the start-up time.
    std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();
};

// The platform on a desktop: an SDL2 window with an OpenGL 3.3 core context, mouse or touch as the one
// pointer, Escape as the back key, SDL2_mixer for sound, SDL haptics for vibration. Draw has the
// FrameRenderer draw the frame (the running scenes, then the UI over them) and shows it.
//
// Use: Create, make the runtime on it, Attach the runtime (before its first scene loads, so that the
// UI lays text out with the real fonts), load a scene, Run.
class DesktopPlatform final : public Engine::Platform {
public:
    // The window and everything it needs; nullptr with `error` saying what is missing when it cannot be
    // opened (no display, no OpenGL 3.3, no font).
    static std::unique_ptr<DesktopPlatform> Create(const DesktopOptions& options, std::string& error);
    ~DesktopPlatform() override;
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    void Attach(Engine::Runtime& runtime);
    // Runs frames until the window is closed, the game quits, or the options' time or frame limit is
    // reached (the screenshot is taken of that last frame). Returns 0, or 1 when the screenshot could
    // not be written.
    int Run(Engine::Runtime& runtime);
    // Called before every frame of Run, before the input is read (the autoplay bot looks at the game
    // and moves the pointer here).
    void SetBeforeFrame(std::function<void()> beforeFrame) { _beforeFrame = std::move(beforeFrame); }
    // Input that reaches the game with the next frame's, after the window's own events.
    void Queue(Engine::InputEvent event) { _queued.push_back(event); }
    // Notes that the start-up step `name` ends now; with the options' timing, the steps up to the first
    // frame are printed at the end, each with the milliseconds it took.
    void MarkStartStep(const char* name);

    // --- Platform ---
    double Now() override;
    std::vector<Engine::InputEvent> PollInput() override;
    void Draw(Engine::Runtime& runtime) override;
    void PlayAudio(const Engine::AudioRequest& request) override { _audio->Play(request); }
    void SetMasterVolume(float volume) override { _audio->SetMasterVolume(volume); }
    void Vibrate(float seconds, float strength) override { _haptics->Vibrate(seconds, strength); }
    glm::ivec2 ScreenSize() const override { return _drawable; }
    float ScreenDpi() const override { return _dpi; }
    std::string SystemLanguage() const override { return _language; }
    std::vector<std::string> SystemLanguages() const override { return _languages; }
    void OpenUrl(const std::string& url) override;
    void SetSleepTimeoutNever(bool never) override;

private:
    explicit DesktopPlatform(DesktopOptions options);
    bool Open(std::string& error);
    void UpdateView();
    double RealNow() const;
    void FeedScript();
    bool Capture(const std::filesystem::path& file);
    void PrintTiming() const;

    static constexpr int kCappedFramesPerSecond = 60;

    DesktopOptions _options;
    double _frameCap = 0.0;  // seconds a frame takes at least; 0 when vertical sync paces the frames
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _sdlStarted = false;
    glm::ivec2 _windowSize{1};
    glm::ivec2 _drawable{1};
    float _dpi = 96.0f;
    std::string _language;
    std::vector<std::string> _languages;
    std::uint64_t _clockStart = 0;
    double _clockFrequency = 1.0;
    double _loopStart = 0.0;
    double _fixedNow = 0.0;  // the game clock when the options fix the step
    std::function<void()> _beforeFrame;
    std::vector<Engine::InputEvent> _queued;

    PointerTranslator _pointer;
    std::optional<InputScript> _script;
    std::unique_ptr<FrameRenderer> _renderer;
    std::unique_ptr<AudioMixer> _audio = std::make_unique<AudioMixer>();
    std::unique_ptr<SdlHaptics> _haptics = std::make_unique<SdlHaptics>();

    std::vector<std::filesystem::path> _captureThisFrame;
    std::size_t _shotsTaken = 0;  // of the options' shots, in time order
    bool _captureFailed = false;
    long long _framesDrawn = 0;
    double _firstFrameMs = 0.0;
    struct StartStep {
        const char* name;
        double endMs;  // since the options' startedAt
    };
    std::vector<StartStep> _startSteps;
    std::vector<double> _frameSeconds;
};

}  // namespace Backends
