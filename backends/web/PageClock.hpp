#pragma once

#include <optional>

namespace Backends {

// The page's clock, from the browser's milliseconds (performance.now): it stands still while the
// page is paused (a hidden tab, a blurred window), so nothing of the game runs on in the background
// and the game goes on where it stopped, with no leap. With a fixed step it moves by that step each
// frame instead, whatever the time between frames (the bot, a run that repeats frame for frame);
// switching between the two keeps it where it is.
class PageClock {
public:
    explicit PageClock(double startMs = 0.0) : _offset(startMs / 1000.0) {}

    // Seconds since the start, as of the browser's `nowMs`.
    double Seconds(double nowMs) const;
    // Called once before each frame: a fixed step moves the clock on by one step (not while paused).
    void BeginFrame();
    void SetPaused(bool paused, double nowMs);
    bool Paused() const { return _paused; }
    void SetFixedStep(std::optional<double> seconds, double nowMs);
    const std::optional<double>& FixedStep() const { return _step; }

private:
    std::optional<double> _step;
    bool _paused = false;
    double _offset = 0.0;  // real running: the browser's seconds less this
    double _frozen = 0.0;  // real paused: the reading at the pause
    double _fixed = 0.0;   // fixed step: the reading
};

}  // namespace Backends
