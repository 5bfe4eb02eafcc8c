#include "backends/desktop/DesktopPlatform.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>

#include "backends/desktop/ImageFile.hpp"
#include "backends/desktop/SystemLocale.hpp"
#include "backends/gl/FontSet.hpp"
#include "backends/gl/FrameRenderer.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"

namespace Backends {

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::string> FontPaths(const std::string& option) {
    if (!option.empty())
        return FontSet::SplitPaths(option);
    if (const char* env = std::getenv("TRIMLINE_FONTS"); env && *env)
        return FontSet::SplitPaths(env);
    return FontSet::DefaultPaths();
}

// Characters of each script the game's texts are written in; a chain that lacks one is reported.
void ReportMissingScripts(const FontSet& fonts) {
    struct Script {
        const char* name;
        char32_t sample;
    };
    static constexpr Script kScripts[] = {{"Latin", U'\u00E3'},
                                          {"Cyrillic", U'\u0416'},
                                          {"Chinese", U'\u4E2D'},
                                          {"Japanese", U'\u30A2'},
                                          {"Korean", U'\uD55C'}};
    for (const Script& s : kScripts)
        if (!fonts.HasGlyph(s.sample))
            Engine::Log::Warning(
                "FONTS: no font of the chain draws {} text; give one with --fonts or TRIMLINE_FONTS", s.name);
}

// SDL's video start and its windows on X11 open an input method, and the X library's own one reads
// the locale's whole Compose table (thousands of lines) for each: a tenth of an empty window's start,
// for text entry that the game never asks for. While this lives they read an empty table; the player's
// own setting is back in the environment when it ends, before anything (a browser opened for a link)
// could inherit the change.
class EmptyComposeTable {
public:
    EmptyComposeTable() {
        if (const char* given = std::getenv(kVariable))
            _own = given;
        setenv(kVariable, "/dev/null", 1);
    }
    ~EmptyComposeTable() {
        if (_own)
            setenv(kVariable, _own->c_str(), 1);
        else
            unsetenv(kVariable);
    }
    EmptyComposeTable(const EmptyComposeTable&) = delete;
    EmptyComposeTable& operator=(const EmptyComposeTable&) = delete;

private:
    static constexpr const char* kVariable = "XCOMPOSEFILE";
    std::optional<std::string> _own;
};

}  // namespace

std::unique_ptr<DesktopPlatform> DesktopPlatform::Create(const DesktopOptions& options, std::string& error) {
    std::unique_ptr<DesktopPlatform> platform(new DesktopPlatform(options));
    if (!platform->Open(error))
        return nullptr;
    return platform;
}

DesktopPlatform::DesktopPlatform(DesktopOptions options) : _options(std::move(options)) {}

DesktopPlatform::~DesktopPlatform() {
    // Sound and GL objects go before the context and SDL that they live in.
    _audio.reset();
    _haptics.reset();
    _renderer.reset();
    if (_context)
        SDL_GL_DeleteContext(_context);
    if (_window)
        SDL_DestroyWindow(_window);
    if (_sdlStarted)
        SDL_Quit();
}

bool DesktopPlatform::Open(std::string& error) {
    MarkStartStep("command line");
    if (!_options.script.empty()) {
        _script = InputScript::Load(_options.script, error);
        if (!_script)
            return false;
    }
    _renderer = FrameRenderer::Open(FontPaths(_options.fonts), FontSet::DefaultDisplayPath(), error,
                                    FontSet::DefaultHeavyPaths());
    if (!_renderer)
        return false;
    _renderer->SetStepMarker([this](const char* step) { MarkStartStep(step); });
    MarkStartStep("fonts");

    // Touches are handled as touches, the mouse as the mouse: neither is copied into the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    std::optional<EmptyComposeTable> noCompose(std::in_place);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL cannot open a display: ") + SDL_GetError() +
                " (set DISPLAY, or run with --headless)";
        return false;
    }
    _sdlStarted = true;
    MarkStartStep("SDL");
    _clockStart = SDL_GetPerformanceCounter();
    _clockFrequency = static_cast<double>(SDL_GetPerformanceFrequency());

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    glm::ivec2 size = glm::max(_options.windowSize, glm::ivec2(64));
    // A portrait window taller than the screen is shrunk to fit, keeping its shape.
    if (SDL_Rect usable; SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && size.y > usable.h) {
        const float f = static_cast<float>(usable.h) / static_cast<float>(size.y);
        size = glm::ivec2(glm::vec2(size) * f);
    }
    _window = SDL_CreateWindow(
        _options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    noCompose.reset();
    if (!_window) {
        error = std::string("SDL cannot open a window: ") + SDL_GetError();
        return false;
    }
    MarkStartStep("window");
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    if (_options.vsync && SDL_GL_SetSwapInterval(1) != 0) {
        _frameCap = 1.0 / kCappedFramesPerSecond;
        Engine::Log::Info("WINDOW: no vertical sync here ({}); frames are paced at {} a second",
                          SDL_GetError(), kCappedFramesPerSecond);
    }
    Engine::Log::Info("WINDOW: OpenGL {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                      reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    MarkStartStep("GL context");
    // The scene renderer's programs and meshes are made when the world is first drawn, or after the
    // first frame (FrameRenderer::Prepare).
    if (!_renderer->InitGl(error))
        return false;
    MarkStartStep("renderers");
    _languages = _options.language.empty() ? LanguageTagsOfEnvironment(std::getenv)
                                           : std::vector<std::string>{_options.language};
    _language = _languages.empty() ? std::string() : _languages.front();
    UpdateView();
    return true;
}

void DesktopPlatform::MarkStartStep(const char* name) {
    if (_framesDrawn == 0)
        _startSteps.push_back({name, MillisecondsSince(_options.startedAt)});
}

void DesktopPlatform::UpdateView() {
    SDL_GetWindowSize(_window, &_windowSize.x, &_windowSize.y);
    SDL_GL_GetDrawableSize(_window, &_drawable.x, &_drawable.y);
    _pointer.SetView(_windowSize, _drawable);
    float ddpi = 0.0f;
    if (SDL_GetDisplayDPI(std::max(SDL_GetWindowDisplayIndex(_window), 0), &ddpi, nullptr, nullptr) == 0 &&
        ddpi > 0.0f)
        _dpi = ddpi * static_cast<float>(_drawable.x) / static_cast<float>(std::max(_windowSize.x, 1));
}

void DesktopPlatform::Attach(Engine::Runtime& runtime) {
    _renderer->Attach(runtime);
}

double DesktopPlatform::RealNow() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - _clockStart) / _clockFrequency;
}

double DesktopPlatform::Now() {
    return _options.fixedStepSeconds ? _fixedNow : RealNow();
}

void DesktopPlatform::FeedScript() {
    if (!_script || _script->Finished())
        return;
    const Uint32 windowId = SDL_GetWindowID(_window);
    for (const ScriptedInput& step : _script->TakeDue(Now() - _loopStart)) {
        SDL_Event e{};
        // Fractions of the window from its bottom left, as SDL window coordinates from its top left.
        const int x = std::clamp(static_cast<int>(step.where.x * static_cast<float>(_windowSize.x)), 0,
                                 _windowSize.x - 1);
        const int y = std::clamp(static_cast<int>((1.0f - step.where.y) * static_cast<float>(_windowSize.y)),
                                 0, _windowSize.y - 1);
        switch (step.kind) {
            case ScriptedInput::Kind::Down:
            case ScriptedInput::Kind::Up:
                e.type = step.kind == ScriptedInput::Kind::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.windowID = windowId;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = step.kind == ScriptedInput::Kind::Down ? SDL_PRESSED : SDL_RELEASED;
                e.button.clicks = 1;
                e.button.x = x;
                e.button.y = y;
                break;
            case ScriptedInput::Kind::Move:
                e.type = SDL_MOUSEMOTION;
                e.motion.windowID = windowId;
                e.motion.x = x;
                e.motion.y = y;
                break;
            case ScriptedInput::Kind::Back:
                e.type = SDL_KEYDOWN;
                e.key.windowID = windowId;
                e.key.state = SDL_PRESSED;
                e.key.keysym.sym = SDLK_ESCAPE;
                e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
                break;
            case ScriptedInput::Kind::Quit:
                e.type = SDL_QUIT;
                break;
        }
        SDL_PushEvent(&e);
    }
}

std::vector<Engine::InputEvent> DesktopPlatform::PollInput() {
    FeedScript();
    std::vector<Engine::InputEvent> events;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                          e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED))
            UpdateView();
        _pointer.Translate(e, events);
    }
    events.insert(events.end(), _queued.begin(), _queued.end());
    _queued.clear();
    return events;
}

void DesktopPlatform::Draw(Engine::Runtime& runtime) {
    MarkStartStep("first update");
    _renderer->Draw(runtime, _drawable);
    for (const std::filesystem::path& file : _captureThisFrame)
        if (!Capture(file))
            _captureFailed = true;
    _captureThisFrame.clear();
    SDL_GL_SwapWindow(_window);
    if (_framesDrawn == 0) {
        glFinish();
        MarkStartStep("swap and finish");
        _firstFrameMs = MillisecondsSince(_options.startedAt);
    }
    ++_framesDrawn;
}

bool DesktopPlatform::Capture(const std::filesystem::path& file) {
    RgbImage image;
    image.width = _drawable.x;
    image.height = _drawable.y;
    image.rgb = _renderer->ReadPixels(_drawable);
    std::string error;
    if (!ImageFile::Save(file, image, error)) {
        Engine::Log::Error("WINDOW: the screenshot cannot be saved: {}", error);
        return false;
    }
    Engine::Log::Info("WINDOW: screenshot of frame {} saved as {}", _framesDrawn + 1, file.string());
    return true;
}

int DesktopPlatform::Run(Engine::Runtime& runtime) {
    std::stable_sort(_options.shots.begin(), _options.shots.end(),
                     [](const DesktopOptions::TimedShot& a, const DesktopOptions::TimedShot& b) {
                         return a.atSeconds < b.atSeconds;
                     });
    _loopStart = Now();
    while (!runtime.IsQuitting()) {
        if (_options.fixedStepSeconds)
            _fixedNow += *_options.fixedStepSeconds;
        const double elapsed = Now() - _loopStart;
        const bool last = (_options.quitAfterSeconds && elapsed >= *_options.quitAfterSeconds) ||
                          (_options.quitAfterFrames && _framesDrawn + 1 >= *_options.quitAfterFrames);
        if (last && !_options.screenshot.empty())
            _captureThisFrame.push_back(_options.screenshot);
        for (; _shotsTaken < _options.shots.size() && _options.shots[_shotsTaken].atSeconds <= elapsed;
             ++_shotsTaken)
            _captureThisFrame.push_back(_options.shots[_shotsTaken].file);
        if (_beforeFrame)
            _beforeFrame();
        const double start = RealNow();
        runtime.Frame();
        const double took = RealNow() - start;
        if (elapsed >= _options.timingFromSeconds)
            _frameSeconds.push_back(took);
        // Frames are paced only when another one follows: the last one does not hold up the exit.
        if (took < _frameCap && !_options.fixedStepSeconds && !last)
            SDL_Delay(static_cast<Uint32>((_frameCap - took) * 1000.0));
        // The sound device opens once the first frame is up, so the window does not wait for it; a
        // run that ends with this frame has nothing left to play and does not open it only to close it.
        // Likewise the check of the font chain's scripts, which opens every fallback font, and the
        // scene renderer when the first frame did not need it: it is made while the loading screen is
        // still up, not on the frame that first shows the world; and the UI's programs by kind, which
        // draw quicker than the one program the first frame is drawn with.
        if (_framesDrawn == 1 && !last) {
            _audio->Open();
            ReportMissingScripts(_renderer->Fonts());
            _renderer->Prepare();
        }
        if (last)
            break;
    }
    if (_options.timing)
        PrintTiming();
    return _captureFailed ? 1 : 0;
}

void DesktopPlatform::PrintTiming() const {
    std::printf("first frame after %.1f ms\n", _firstFrameMs);
    std::string steps;
    double before = 0.0;
    for (const StartStep& step : _startSteps) {
        char text[64];
        std::snprintf(text, sizeof text, "%s%s %.1f", steps.empty() ? "" : ", ", step.name,
                      step.endMs - before);
        steps += text;
        before = step.endMs;
    }
    if (!steps.empty())
        std::printf("start-up steps (ms): %s\n", steps.c_str());
    // The first frames carry one-off work (shader builds, glyphs); the steady state is what counts.
    std::vector<double> steady(
        _frameSeconds.begin() +
            std::min<std::ptrdiff_t>(10, static_cast<std::ptrdiff_t>(_frameSeconds.size()) / 2),
        _frameSeconds.end());
    if (steady.empty())
        return;
    std::sort(steady.begin(), steady.end());
    const double mean =
        std::accumulate(steady.begin(), steady.end(), 0.0) / static_cast<double>(steady.size());
    const auto at = [&](double q) {
        return steady[std::min(steady.size() - 1,
                               static_cast<std::size_t>(q * static_cast<double>(steady.size())))];
    };
    std::printf(
        "frame time over %zu frames at %dx%d: mean %.2f ms, median %.2f ms, 95th percentile %.2f ms\n",
        steady.size(), _drawable.x, _drawable.y, mean * 1e3, at(0.5) * 1e3, at(0.95) * 1e3);
}

void DesktopPlatform::OpenUrl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0)
        Engine::Log::Warning("WINDOW: cannot open {}: {}", url, SDL_GetError());
}

void DesktopPlatform::SetSleepTimeoutNever(bool never) {
    never ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
}

}  // namespace Backends
