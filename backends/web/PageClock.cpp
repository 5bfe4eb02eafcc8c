#include "backends/web/PageClock.hpp"

#include <algorithm>

namespace Backends {

double PageClock::Seconds(double nowMs) const {
    if (_step)
        return _fixed;
    if (_paused)
        return _frozen;
    // performance.now never goes back, but a reading taken before the start is still no negative time.
    return std::max(nowMs / 1000.0 - _offset, 0.0);
}

void PageClock::BeginFrame() {
    if (_step && !_paused)
        _fixed += *_step;
}

void PageClock::SetPaused(bool paused, double nowMs) {
    if (paused == _paused)
        return;
    if (paused) {
        _frozen = Seconds(nowMs);
        _paused = true;
        return;
    }
    _paused = false;
    // The real clock goes on from where it stood, the time away left out.
    _offset = nowMs / 1000.0 - _frozen;
}

void PageClock::SetFixedStep(std::optional<double> seconds, double nowMs) {
    if (seconds && !(*seconds > 0.0))
        seconds.reset();
    const double reading = Seconds(nowMs);
    _step = seconds;
    if (_step) {
        _fixed = reading;
        return;
    }
    _frozen = reading;
    _offset = nowMs / 1000.0 - reading;
}

}  // namespace Backends
