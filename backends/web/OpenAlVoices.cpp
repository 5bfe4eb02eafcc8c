/*
 * Plays clips through OpenAL sources, one source for each voice. Open sets up the device, the
 * context and the sources in that order and returns null when one of these steps fails, so an
 * object that reaches the caller has its voices ready. Play asks Buffer for the clip, which
 * synthesises it on first use and keeps the result by name, then restarts the chosen source on it.
 * Voice numbers are plain indexes into _sources, so they must lie from 0 to Count() - 1.
 */
#include "backends/web/OpenAlVoices.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "backends/common/ClipSynth.hpp"
#include "engine/core/Log.hpp"

// Emscripten's own pause and resume of an OpenAL device (ALC_SOFT_pause_device): the Web Audio
// context is suspended, so its clock and every sound on it wait.
extern "C" void emscripten_alcDevicePauseSOFT(ALCdevice* device);
extern "C" void emscripten_alcDeviceResumeSOFT(ALCdevice* device);

namespace Backends {

namespace {

// AL_SOURCE_SPATIALIZE_SOFT: the game's sounds are heard as they are, not placed around the listener.
constexpr ALenum kSourceSpatialize = 0x1214;

ALCdevice* Device(void* device) {
    return static_cast<ALCdevice*>(device);
}

// Clamping comes before scaling, so a sample beyond full scale is held at the limit and cannot
// overflow 16 bits: 0.5 becomes 16384, while 1.0 and 1.7 both become 32767.
std::vector<std::int16_t> Pcm16(const std::vector<float>& samples) {
    std::vector<std::int16_t> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), [](float s) {
        return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    });
    return pcm;
}

}  // namespace

std::unique_ptr<OpenAlVoices> OpenAlVoices::Open() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        Engine::Log::Warning(
            "AUDIO: this browser gives the page no sound (no Web Audio); the game runs silent");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        Engine::Log::Warning("AUDIO: no sound context could be made (error {:#x}); the game runs silent",
                             alcGetError(device));
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    // From here the object owns the device and the context, so a later early return frees them
    // through the destructor; the failure paths above have to close them by hand.
    std::unique_ptr<OpenAlVoices> voices(new OpenAlVoices());
    voices->_device = device;
    voices->_context = context;
    ALCint frequency = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
    // A device that reports no rate leaves the default of 44100 in place.
    if (frequency > 0)
        voices->_frequency = frequency;
    voices->_sources.resize(kVoices);
    alGenSources(kVoices, voices->_sources.data());
    if (alGetError() != AL_NO_ERROR) {
        Engine::Log::Warning("AUDIO: the sound voices cannot be made; the game runs silent");
        // The destructor runs on this return; the empty list keeps it from stopping and deleting
        // sources that were not made.
        voices->_sources.clear();
        return nullptr;
    }
    for (ALuint source : voices->_sources) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcei(source, kSourceSpatialize, AL_FALSE);
    }
    Engine::Log::Info("AUDIO: sound on, {} voices at {} Hz", kVoices, voices->_frequency);
    return voices;
}

OpenAlVoices::~OpenAlVoices() {
    if (!_sources.empty()) {
        // Sources go before buffers, because OpenAL refuses to delete a buffer that a source still
        // holds. Both need the current context, which is therefore released and destroyed after
        // them, and the device closes last.
        for (ALuint source : _sources)
            alSourceStop(source);
        alDeleteSources(static_cast<ALsizei>(_sources.size()), _sources.data());
    }
    for (auto& [name, buffer] : _buffers)
        if (buffer)
            alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    if (_context)
        alcDestroyContext(static_cast<ALCcontext*>(_context));
    if (_device)
        alcCloseDevice(Device(_device));
}

unsigned OpenAlVoices::Buffer(const std::string& clip) {
    if (auto it = _buffers.find(clip); it != _buffers.end())
        return it->second;
    if (!ClipSynth::HasRecipe(clip))
        Engine::Log::Info("AUDIO: no sound made for \"{}\"; it plays as a short blip", clip);
    const PcmClip pcm = ClipSynth::Make(clip, _frequency);
    const std::vector<std::int16_t> samples = Pcm16(pcm.samples);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), pcm.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        Engine::Log::Error("AUDIO: the sound \"{}\" cannot be loaded", clip);
        if (buffer)
            alDeleteBuffers(1, &buffer);
        // The zero is cached as well, so a clip that failed is not synthesised again and later
        // calls of Play for it return false at once.
        buffer = 0;
    }
    _buffers.emplace(clip, buffer);
    return buffer;
}

bool OpenAlVoices::IsPlaying(int voice) const {
    ALint state = AL_STOPPED;
    alGetSourcei(_sources[static_cast<std::size_t>(voice)], AL_SOURCE_STATE, &state);
    // A voice whose clip waits while the page is hidden is still taken.
    return state == AL_PLAYING || state == AL_PAUSED;
}

bool OpenAlVoices::Play(int voice, const std::string& clip, bool loop, float volume) {
    const ALuint buffer = Buffer(clip);
    if (!buffer)
        return false;
    const ALuint source = _sources[static_cast<std::size_t>(voice)];
    // OpenAL rejects a new buffer on a source that is playing or paused, so the stop has to come
    // first.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // The volume is set before the clip starts, so its first samples are already at it.
    alSourcef(source, AL_GAIN, volume);
    alSourcePlay(source);
    if (alGetError() != AL_NO_ERROR) {
        Engine::Log::Warning("AUDIO: \"{}\" cannot be played", clip);
        return false;
    }
    return true;
}

void OpenAlVoices::Stop(int voice) {
    const ALuint source = _sources[static_cast<std::size_t>(voice)];
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
}

void OpenAlVoices::SetVolume(int voice, float volume) {
    alSourcef(_sources[static_cast<std::size_t>(voice)], AL_GAIN, volume);
}

void OpenAlVoices::SetOutputGain(float gain) {
    alListenerf(AL_GAIN, gain);
}

void OpenAlVoices::Pause(bool paused) {
    // A repeated call with the same state ends here, so the device sees only real changes.
    if (paused == _paused)
        return;
    _paused = paused;
    if (paused)
        emscripten_alcDevicePauseSOFT(Device(_device));
    else
        emscripten_alcDeviceResumeSOFT(Device(_device));
}

}  // namespace Backends
