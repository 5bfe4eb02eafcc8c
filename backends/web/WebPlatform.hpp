#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/web/PageClock.hpp"
#include "backends/web/SaveSync.hpp"
#include "backends/web/SoundMixer.hpp"
#include "backends/web/WebPointer.hpp"
#include "engine/core/Platform.hpp"

struct EmscriptenMouseEvent;
struct EmscriptenTouchEvent;
struct EmscriptenKeyboardEvent;
struct EmscriptenFocusEvent;
struct EmscriptenVisibilityChangeEvent;

namespace Backends {

class FrameRenderer;
class OpenAlVoices;

struct WebOptions {
    // The page's canvas, as a CSS selector.
    std::string canvas = "#canvas";
    // The font files in the page's file system, in order of preference (the page fetches them), and
    // the display face of the headings (empty: headings in those fonts).
    std::vector<std::string> fonts;
    std::string displayFont;
    // The heavy faces of headings the display face cannot draw whole, in order of preference.
    std::vector<std::string> heavyFonts;
    // The system language as a tag ("ja", "pt-BR"); empty: the browser's (navigator.language).
    std::string language;
    // Each frame moves the game on by this much, however long the browser took (see PageClock).
    std::optional<double> fixedStepSeconds;
};

// The platform in a browser: a WebGL2 context on the page's canvas, the mouse or the first touch as
// the one pointer, Escape or the browser's back button as the back key, OpenAL (Web Audio) for sound,
// navigator.vibrate for vibration. Frames come with the browser's animation frames; nothing runs on
// another thread.
//
// The drawing buffer follows the canvas's size on the page times the screen's pixel ratio, so the
// picture is sharp on dense screens. A hidden tab or a window that lost focus pauses the game: the
// clock stops, the sound waits, and a held touch is let go.
//
// Use: Create, make the runtime on it, Attach the runtime (before its first scene loads), load a
// scene, Run (which returns at once; the browser calls the frames).
class WebPlatform final : public Engine::Platform {
public:
    static std::unique_ptr<WebPlatform> Create(const WebOptions& options, std::string& error);
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    // The one platform of the page, for the browser's calls into it (nullptr before Create).
    static WebPlatform* Current();

    // A fault that stops the game: logged, and said on the page (Module.trimlineFatal, else the console's
    // error). `message` starts with its module's prefix.
    static void ReportFatal(const std::string& message);

    void Attach(Engine::Runtime& runtime);
    void Run(Engine::Runtime& runtime);
    // Called before every frame, before the input is read (the autoplay bot moves the pointer here).
    void SetBeforeFrame(std::function<void()> beforeFrame) { _beforeFrame = std::move(beforeFrame); }
    // Input that reaches the game with the next frame's, after the page's own events.
    void Queue(Engine::InputEvent event) { _queued.push_back(event); }

    SaveSync& Saves() { return _saves; }
    PageClock& Clock() { return _clock; }
    bool Paused() const { return _hidden || _blurred; }
    long long FramesDrawn() const { return _framesDrawn; }

    // --- Platform ---
    double Now() override;
    std::vector<Engine::InputEvent> PollInput() override;
    void Draw(Engine::Runtime& runtime) override;
    void PlayAudio(const Engine::AudioRequest& request) override { _sound.Play(request); }
    void SetMasterVolume(float volume) override { _sound.SetMasterVolume(volume); }
    void Vibrate(float seconds, float strength) override;
    glm::ivec2 ScreenSize() const override { return _drawable; }
    float ScreenDpi() const override { return _dpi; }
    std::string SystemLanguage() const override { return _language; }
    void OpenUrl(const std::string& url) override;
    void SetSleepTimeoutNever(bool never) override;

    // The browser's answers (called from the page's JavaScript).
    void SavesCopied(bool ok);

private:
    explicit WebPlatform(WebOptions options);
    bool Open(std::string& error);
    void Listen();
    void UpdateView();
    void OneFrame();
    void Stop(const std::string& why);
    void Gesture();
    void SetHidden(bool hidden);
    void SetBlurred(bool blurred);
    void PauseChanged(bool wasPaused);
    void StartSaveCopy();
    void ReportSaves();

    static int OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
    static int OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
    static int OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
    static int OnFocus(int type, const EmscriptenFocusEvent* e, void* self);
    static int OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
    static int OnContextLost(int type, const void* reserved, void* self);

    WebOptions _options;
    int _context = 0;
    glm::ivec2 _drawable{1, 1};
    float _pixelRatio = 1.0f;
    float _dpi = 160.0f;
    std::string _language;
    PageClock _clock;
    WebPointer _pointer;
    std::vector<Engine::InputEvent> _events;  // from the page's handlers, since the last frame
    std::vector<Engine::InputEvent> _queued;
    bool _hidden = false;
    bool _blurred = false;
    bool _keepAwake = false;
    bool _quitHandled = false;
    bool _prepared = false;
    long long _framesDrawn = 0;
    std::function<void()> _beforeFrame;
    Engine::Runtime* _runtime = nullptr;

    std::unique_ptr<FrameRenderer> _renderer;
    SoundMixer _sound;
    OpenAlVoices* _voices = nullptr;  // owned by _sound
    bool _soundTried = false;
    SaveSync _saves;
};

}  // namespace Backends
