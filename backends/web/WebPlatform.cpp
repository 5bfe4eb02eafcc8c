#include "backends/web/WebPlatform.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <string_view>

#include "backends/gl/FrameRenderer.hpp"
#include "backends/gl/GlApi.hpp"
#include "backends/web/OpenAlVoices.hpp"
#include "engine/core/DeviceLanguage.hpp"
#include "engine/core/FileUtil.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"

// The page's side of these lives in web_platform.pre.js (TrimlinePage).
// clang-format off
EM_JS(void, trimline_page_gesture, (), { TrimlinePage.gesture(); });
EM_JS(int, trimline_page_take_back_presses, (), { return TrimlinePage.takeBackPresses(); });
EM_JS(void, trimline_page_keep_awake, (int on), { TrimlinePage.keepAwake(on); });
EM_JS(void, trimline_page_vibrate, (int ms), { TrimlinePage.vibrate(ms); });
EM_JS(void, trimline_page_open_url, (const char* url), { TrimlinePage.openUrl(UTF8ToString(url)); });
EM_JS(void, trimline_page_quit, (), { TrimlinePage.quit(); });
EM_JS(void, trimline_page_first_frame, (), { TrimlinePage.firstFrame(); });
EM_JS(void, trimline_page_fatal, (const char* message), { TrimlinePage.fatal(UTF8ToString(message)); });
EM_JS(void, trimline_page_copy_saves, (), { TrimlinePage.copyOut(); });
EM_JS(void, trimline_page_saves_changed, (int syncing, int queued, int synced, int failed), {
    TrimlinePage.savesChanged(syncing, queued, synced, failed);
});
EM_JS(void, trimline_page_canvas_origin, (const char* selector, double* left, double* top), {
    var origin = TrimlinePage.canvasOrigin(UTF8ToString(selector));
    HEAPF64[left >> 3] = origin[0];
    HEAPF64[top >> 3] = origin[1];
});
EM_JS(void, trimline_page_language, (char* out, int size), { stringToUTF8(TrimlinePage.language(), out, size); });
EM_JS(void, trimline_page_copy_error, (char* out, int size), {
    stringToUTF8(TrimlinePage.saves.lastErrorText || "", out, size);
});
// clang-format on

extern "C" {

// A copy of the saves to IndexedDB ended (web_platform.pre.js, TrimlinePage.copyOut).
EMSCRIPTEN_KEEPALIVE void trimline_web_saves_copied(int ok) {
    if (Backends::WebPlatform* platform = Backends::WebPlatform::Current())
        platform->SavesCopied(ok != 0);
}

// The page asks for the saves to be copied now (Module.trimlineSyncSaves, the page being left).
EMSCRIPTEN_KEEPALIVE void trimline_web_request_save_sync() {
    if (Backends::WebPlatform* platform = Backends::WebPlatform::Current())
        platform->Saves().Request();
}
}

namespace Backends {

namespace {

WebPlatform* g_current = nullptr;

const char* const kWindow = EMSCRIPTEN_EVENT_TARGET_WINDOW;

// Only https addresses with a host go to the browser, as the privacy window's link allows.
bool IsHttpsAddress(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    return url.size() > kScheme.size() && url.substr(0, kScheme.size()) == kScheme &&
           url[kScheme.size()] != '/' && url.find_first_of(" \t\r\n\"'<>\\") == std::string_view::npos;
}

}  // namespace

WebPlatform* WebPlatform::Current() {
    return g_current;
}

std::unique_ptr<WebPlatform> WebPlatform::Create(const WebOptions& options, std::string& error) {
    std::unique_ptr<WebPlatform> platform(new WebPlatform(options));
    if (!platform->Open(error))
        return nullptr;
    g_current = platform.get();
    return platform;
}

WebPlatform::WebPlatform(WebOptions options)
    : _options(std::move(options)), _clock(emscripten_get_now()), _saves([this] { StartSaveCopy(); }) {
    _clock.SetFixedStep(_options.fixedStepSeconds, emscripten_get_now());
}

WebPlatform::~WebPlatform() {
    if (g_current == this)
        g_current = nullptr;
    emscripten_html5_remove_all_event_listeners();
    _sound.Attach(nullptr);
    _renderer.reset();
    if (_context > 0)
        emscripten_webgl_destroy_context(_context);
}

bool WebPlatform::Open(std::string& error) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // As the desktop's window: no multisampling, a depth buffer, and an opaque canvas (the page
    // behind never shows through the sky).
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_TRUE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    // The renderer keeps to WebGL 2 itself; turning every extension on costs tens of milliseconds at
    // start for nothing it draws.
    attributes.enableExtensionsByDefault = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    _context = emscripten_webgl_create_context(_options.canvas.c_str(), &attributes);
    if (_context <= 0) {
        error =
            "this browser cannot draw the game: WebGL 2 is not available (turned off, or the graphics "
            "driver is refused)";
        return false;
    }
    if (emscripten_webgl_make_context_current(_context) != EMSCRIPTEN_RESULT_SUCCESS) {
        error = "the WebGL 2 context cannot be used";
        return false;
    }
    Engine::Log::Info("WEB: WebGL {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                      reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    _renderer = FrameRenderer::Open(_options.fonts, _options.displayFont, error, _options.heavyFonts);
    if (!_renderer || !_renderer->InitGl(error))
        return false;

    if (_options.language.empty()) {
        char tag[64] = {};
        trimline_page_language(tag, static_cast<int>(sizeof tag));
        _language = Engine::LanguageTagOfLocale(tag);
    } else {
        _language = _options.language;
    }
    EmscriptenVisibilityChangeEvent visibility{};
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
        _hidden = visibility.hidden != 0;
    _clock.SetPaused(Paused(), emscripten_get_now());
    UpdateView();
    Listen();
    return true;
}

void WebPlatform::Listen() {
    const char* canvas = _options.canvas.c_str();
    // A press starts on the canvas; its moves and its release are followed over the whole window, so
    // a release outside is seen (and lifts the pointer without a click).
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, &WebPlatform::OnMouse);
    emscripten_set_mousemove_callback(kWindow, this, EM_TRUE, &WebPlatform::OnMouse);
    emscripten_set_mouseup_callback(kWindow, this, EM_TRUE, &WebPlatform::OnMouse);
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, &WebPlatform::OnTouch);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, &WebPlatform::OnTouch);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, &WebPlatform::OnTouch);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, &WebPlatform::OnTouch);
    emscripten_set_keydown_callback(kWindow, this, EM_TRUE, &WebPlatform::OnKey);
    emscripten_set_blur_callback(kWindow, this, EM_TRUE, &WebPlatform::OnFocus);
    emscripten_set_focus_callback(kWindow, this, EM_TRUE, &WebPlatform::OnFocus);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, &WebPlatform::OnVisibility);
    emscripten_set_webglcontextlost_callback(canvas, this, EM_TRUE, &WebPlatform::OnContextLost);
}

void WebPlatform::UpdateView() {
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size(_options.canvas.c_str(), &cssWidth, &cssHeight);
    const double ratio = std::max(emscripten_get_device_pixel_ratio(), 0.25);
    const glm::ivec2 drawable = glm::max(glm::ivec2(static_cast<int>(std::lround(cssWidth * ratio)),
                                                    static_cast<int>(std::lround(cssHeight * ratio))),
                                         glm::ivec2(1));
    if (drawable != _drawable)
        emscripten_set_canvas_element_size(_options.canvas.c_str(), drawable.x, drawable.y);
    _drawable = drawable;
    _pixelRatio = static_cast<float>(ratio);
    // A CSS pixel is the page's density-independent unit, as a phone's is 1/160 of an inch.
    _dpi = 160.0f * _pixelRatio;
    _pointer.SetView(glm::vec2(static_cast<float>(cssWidth), static_cast<float>(cssHeight)), _drawable);
}

void WebPlatform::Attach(Engine::Runtime& runtime) {
    _runtime = &runtime;
    _renderer->Attach(runtime);
}

double WebPlatform::Now() {
    return _clock.Seconds(emscripten_get_now());
}

std::vector<Engine::InputEvent> WebPlatform::PollInput() {
    for (int n = trimline_page_take_back_presses(); n > 0; --n)
        _pointer.Back(_events);
    std::vector<Engine::InputEvent> events;
    events.swap(_events);
    events.insert(events.end(), _queued.begin(), _queued.end());
    _queued.clear();
    return events;
}

void WebPlatform::Draw(Engine::Runtime& runtime) {
    _renderer->Draw(runtime, _drawable);
    ++_framesDrawn;
    // The loops' swells and fades move on with the frames.
    _sound.Tick(Now());
}

void WebPlatform::Run(Engine::Runtime& runtime) {
    _runtime = &runtime;
    // No frame rate given: the browser's animation frames pace the loop. The call returns, and main
    // with it; the page keeps the program alive.
    emscripten_set_main_loop_arg([](void* self) { static_cast<WebPlatform*>(self)->OneFrame(); }, this, 0,
                                 EM_FALSE);
}

void WebPlatform::OneFrame() {
    if (!_runtime)
        return;
    Engine::Runtime& runtime = *_runtime;
    if (runtime.IsQuitting()) {
        if (!_quitHandled) {
            _quitHandled = true;
            emscripten_cancel_main_loop();
            _saves.Request();
            Engine::Log::Info("WEB: the game has quit");
            trimline_page_quit();
        }
        return;
    }
    UpdateView();
    _clock.BeginFrame();
    try {
        if (_beforeFrame)
            _beforeFrame();
        runtime.Frame();
    } catch (const std::bad_alloc&) {
        // The engine lets this through every guard: a frame that ran half way is not played on.
        Stop("out of memory; the last completed save is kept");
        return;
    } catch (const std::exception& e) {
        Stop(e.what());
        return;
    } catch (...) {
        Stop("an unknown error");
        return;
    }
    _saves.AfterFrame(Engine::FileChangeCount());
    // What the first frame could leave out is made once it is up, behind the loading screen, so that
    // no later frame waits for it.
    if (_framesDrawn == 1 && !_prepared) {
        _prepared = true;
        trimline_page_first_frame();
        _renderer->Prepare();
    }
}

// The game's own code never throws out of a frame (the engine guards it); what does is a fault of the
// engine itself, after which the frames cannot go on. What was saved stays saved.
void WebPlatform::Stop(const std::string& why) {
    emscripten_cancel_main_loop();
    _quitHandled = true;
    _saves.Request();
    ReportFatal("WEB: the game stopped on a fault: " + why);
}

void WebPlatform::ReportFatal(const std::string& message) {
    Engine::Log::Error(std::string_view(message));
    trimline_page_fatal(message.c_str());
}

void WebPlatform::Gesture() {
    trimline_page_gesture();
    // The first touch, click or key opens the sound: browsers let a page make sound only from then on.
    if (!_soundTried) {
        _soundTried = true;
        std::unique_ptr<OpenAlVoices> voices = OpenAlVoices::Open();
        _voices = voices.get();
        _sound.Attach(std::move(voices));
        if (_voices && Paused())
            _voices->Pause(true);
    }
}

void WebPlatform::SetHidden(bool hidden) {
    const bool was = Paused();
    _hidden = hidden;
    PauseChanged(was);
    // A hidden page may be closed without another word: what is written goes to the browser now.
    if (hidden)
        _saves.Request();
    else if (_keepAwake)
        trimline_page_keep_awake(1);  // the browser lets go of the wake lock while the page is hidden
}

void WebPlatform::SetBlurred(bool blurred) {
    const bool was = Paused();
    _blurred = blurred;
    PauseChanged(was);
}

void WebPlatform::PauseChanged(bool wasPaused) {
    const bool paused = Paused();
    if (paused == wasPaused)
        return;
    _clock.SetPaused(paused, emscripten_get_now());
    _sound.SetMuted(paused);
    if (_voices)
        _voices->Pause(paused);
    if (paused)
        _pointer.LetGo(_events);
    Engine::Log::Info(paused ? "WEB: the page is in the background; the game waits"
                             : "WEB: the page is back; the game goes on");
}

int WebPlatform::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto& p = *static_cast<WebPlatform*>(self);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            p.Gesture();
            p._pointer.MouseDown(e->button, {static_cast<float>(e->targetX), static_cast<float>(e->targetY)},
                                 p._events);
            return EM_TRUE;  // no text selection, no drag of the canvas
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
        case EMSCRIPTEN_EVENT_MOUSEUP: {
            if (!p._pointer.IsPressed())
                return EM_FALSE;
            double left = 0.0, top = 0.0;
            trimline_page_canvas_origin(p._options.canvas.c_str(), &left, &top);
            const glm::vec2 at(static_cast<float>(e->clientX - left), static_cast<float>(e->clientY - top));
            if (type == EMSCRIPTEN_EVENT_MOUSEMOVE)
                p._pointer.MouseMove(at, p._events);
            else
                p._pointer.MouseUp(e->button, at, p._events);
            return EM_FALSE;
        }
        default:
            return EM_FALSE;
    }
}

int WebPlatform::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto& p = *static_cast<WebPlatform*>(self);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART || type == EMSCRIPTEN_EVENT_TOUCHEND)
        p.Gesture();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged)
            continue;
        const glm::vec2 at(static_cast<float>(t.targetX), static_cast<float>(t.targetY));
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                p._pointer.TouchStart(t.identifier, at, p._events);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                p._pointer.TouchMove(t.identifier, at, p._events);
                break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
                p._pointer.TouchEnd(t.identifier, at, p._events);
                break;
            case EMSCRIPTEN_EVENT_TOUCHCANCEL:
                p._pointer.TouchCancel(t.identifier, p._events);
                break;
            default:
                break;
        }
    }
    // Touches on the canvas are the game's: no scrolling, zooming or copied mouse events.
    return EM_TRUE;
}

int WebPlatform::OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
    auto& p = *static_cast<WebPlatform*>(self);
    if (type != EMSCRIPTEN_EVENT_KEYDOWN)
        return EM_FALSE;
    const std::string_view key(e->key);
    // Escape is no user activation in the browser's eyes; any other key is.
    if (key != "Escape")
        p.Gesture();
    if (key == "Escape" && !e->repeat)
        p._pointer.Back(p._events);
    return EM_FALSE;
}

int WebPlatform::OnFocus(int type, const EmscriptenFocusEvent*, void* self) {
    auto& p = *static_cast<WebPlatform*>(self);
    if (type == EMSCRIPTEN_EVENT_BLUR)
        p.SetBlurred(true);
    else if (type == EMSCRIPTEN_EVENT_FOCUS)
        p.SetBlurred(false);
    return EM_FALSE;
}

int WebPlatform::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    static_cast<WebPlatform*>(self)->SetHidden(e->hidden != 0);
    return EM_FALSE;
}

int WebPlatform::OnContextLost(int, const void*, void*) {
    Engine::Log::Error("WEB: the browser took the WebGL context away; reload the page to play on");
    return EM_FALSE;
}

void WebPlatform::Vibrate(float seconds, float /*strength*/) {
    // The browser has no strength of vibration, only its length.
    const int ms = static_cast<int>(std::lround(std::clamp(seconds, 0.0f, 5.0f) * 1000.0f));
    if (ms > 0)
        trimline_page_vibrate(ms);
}

void WebPlatform::OpenUrl(const std::string& url) {
    if (!IsHttpsAddress(url)) {
        Engine::Log::Warning("WEB: \"{}\" is not an https address; it is not opened", url);
        return;
    }
    trimline_page_open_url(url.c_str());
}

void WebPlatform::SetSleepTimeoutNever(bool never) {
    _keepAwake = never;
    trimline_page_keep_awake(never ? 1 : 0);
}

void WebPlatform::StartSaveCopy() {
    ReportSaves();
    trimline_page_copy_saves();
}

void WebPlatform::SavesCopied(bool ok) {
    std::string error;
    if (!ok) {
        char text[256] = {};
        trimline_page_copy_error(text, static_cast<int>(sizeof text));
        error = *text ? text : "unknown error";
        Engine::Log::Warning(
            "WEB: the saves could not be copied to the browser's storage ({}); they are copied again with "
            "the "
            "next save",
            error);
    }
    _saves.Finished(error);
    ReportSaves();
}

void WebPlatform::ReportSaves() {
    trimline_page_saves_changed(_saves.Running() ? 1 : 0, _saves.Queued() ? 1 : 0,
                                static_cast<int>(_saves.Succeeded()), static_cast<int>(_saves.Failed()));
}

}  // namespace Backends
