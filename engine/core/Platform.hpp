#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Input.hpp"

namespace Engine {

class Runtime;

// One sound request. `source` identifies the audio source that asked (0: none), so that a looping
// clip can be stopped again. `fadeSeconds` (0: at once) is how long a PlayLoop takes to swell to its
// volume and a Stop to fade its loop out; a loop fading out no longer belongs to its source, so the
// source's next loop fades in over it (a crossfade). PlayOnce ignores it.
struct AudioRequest {
    enum class Kind { PlayOnce, PlayLoop, Stop };
    Kind kind = Kind::PlayOnce;
    std::uint64_t source = 0;
    std::string clip;
    float volume = 1.0f;
    float fadeSeconds = 0.0f;
};

// What the engine needs from the machine it runs on. The desktop backend implements it with SDL2 and
// OpenGL; the headless backend with a clock the caller steps and scripted input.
class Platform {
public:
    virtual ~Platform() = default;

    // Real seconds since the platform started; never decreases.
    virtual double Now() = 0;
    // The player's input since the last call, in order.
    virtual std::vector<InputEvent> PollInput() = 0;
    // Draws the current state of the running scenes (nothing, headless).
    virtual void Draw(Runtime& runtime) = 0;
    virtual void PlayAudio(const AudioRequest& request) = 0;
    virtual void SetMasterVolume(float volume) = 0;
    virtual void Vibrate(float seconds, float strength) = 0;

    // Window or screen size in pixels, and its dots per inch.
    virtual glm::ivec2 ScreenSize() const = 0;
    virtual float ScreenDpi() const = 0;
    // The system's language as a tag with its script or region where the system gives them ("en",
    // "pt-BR", "zh-Hans", "zh-TW"; see LanguageTagOfLocale); empty when the system names none.
    virtual std::string SystemLanguage() const = 0;
    // The languages the user asked for in order of preference (a desktop's LANGUAGE list), the first
    // being SystemLanguage(); a game speaks the first of them it has texts for.
    virtual std::vector<std::string> SystemLanguages() const { return {SystemLanguage()}; }
    virtual void OpenUrl(const std::string& url) = 0;
    // Keeps the screen awake (or lets it sleep again) while the game runs.
    virtual void SetSleepTimeoutNever(bool never) = 0;
};

}  // namespace Engine
