/*
 * Keeps at most one copy running: requests made meanwhile collapse into a single flag, which
 * Finished turns into one more copy.
 */
#include "backends/web/SaveSync.hpp"

namespace Backends {

void SaveSync::AfterFrame(long changeCount) {
    const bool moved = changeCount != _seenCount;
    // The count is taken over even while copying is disabled, so enabling it later does not by
    // itself start a copy.
    _seenCount = changeCount;
    if (moved)
        Request();
}

void SaveSync::Request() {
    if (!_enabled)
        return;
    if (_running) {
        _queued = true;
        return;
    }
    Start();
}

void SaveSync::Start() {
    _running = true;
    _queued = false;
    ++_startedCount;
    // The copy may end before `start` returns (a storage that answers at once).
    if (_start)
        _start();
}

void SaveSync::Finished(std::string_view error) {
    if (!_running)
        return;
    _running = false;
    if (error.empty()) {
        ++_succeeded;
    } else {
        ++_failed;
        _lastError = std::string(error);
    }
    if (_queued && _enabled)
        Start();
    else
        _queued = false;
}

}  // namespace Backends
