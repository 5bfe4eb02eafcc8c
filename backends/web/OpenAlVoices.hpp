#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "backends/web/SoundMixer.hpp"

namespace Backends {

// The page's sound device: OpenAL (Web Audio underneath, in the browser) with a fixed set of sources.
// Clips are made by ClipSynth the first time they are played and kept as buffers.
class OpenAlVoices final : public SoundVoices {
public:
    static constexpr int kVoices = 32;

    // The device and its sources; nullptr when the browser gives no sound (said in the log).
    static std::unique_ptr<OpenAlVoices> Open();
    ~OpenAlVoices() override;
    OpenAlVoices(const OpenAlVoices&) = delete;
    OpenAlVoices& operator=(const OpenAlVoices&) = delete;

    int Count() const override { return static_cast<int>(_sources.size()); }
    bool IsPlaying(int voice) const override;
    bool Play(int voice, const std::string& clip, bool loop, float volume) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    void SetOutputGain(float gain) override;

    // Stops the device's clock while the page is hidden (the sounds wait where they are), and starts
    // it again.
    void Pause(bool paused);

private:
    OpenAlVoices() = default;
    unsigned Buffer(const std::string& clip);

    void* _device = nullptr;
    void* _context = nullptr;
    int _frequency = 44100;
    bool _paused = false;
    std::vector<unsigned> _sources;
    std::unordered_map<std::string, unsigned> _buffers;  // 0: the clip could not be made
};

}  // namespace Backends
