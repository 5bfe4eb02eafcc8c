/*
 * Moves a hand-stepped clock and runs the runtime's frames against it, one clock step before each
 * frame.
 */
#include "backends/headless/HeadlessPlatform.hpp"

#include "engine/core/Runtime.hpp"

namespace Backends {

void HeadlessPlatform::Step(Engine::Runtime& runtime, double seconds) {
    Advance(seconds);
    runtime.Frame();
}

void HeadlessPlatform::RunFor(Engine::Runtime& runtime, double seconds, double frameSeconds) {
    // The negated test also turns away NaN, before the division below.
    if (!(frameSeconds > 0.0)) return;
    // Counted in whole frames so that float error never adds or drops one.
    const auto frames = static_cast<long long>(seconds / frameSeconds + 0.5);
    for (long long i = 0; i < frames && !runtime.IsQuitting(); ++i) Step(runtime, frameSeconds);
}

std::vector<Engine::InputEvent> HeadlessPlatform::PollInput() {
    std::vector<Engine::InputEvent> out;
    // Leaves the queue empty, so each event is handed out once.
    out.swap(_queued);
    return out;
}

// The clock, queued input and settings such as the volume stay.
void HeadlessPlatform::ClearRecords() {
    _audio.clear();
    _vibrations.clear();
    _urls.clear();
    _drawn = 0;
}

}  // namespace Backends
