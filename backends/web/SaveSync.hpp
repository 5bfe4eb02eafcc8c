#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Backends {

// When the page copies its private folder to the browser's storage (IndexedDB). The game's files are
// written whole, atomically, into the page's memory; the browser only keeps them once they are copied
// over, which takes a while and must not overlap another copy. So: a copy follows every frame in which
// a file was written (the engine counts its completed writes, Engine::FileChangeCount), and the page
// being hidden or left; a copy asked for while one runs is made once that one ends, however often it
// was asked for, because it carries everything written since.
//
// A page that does not own the saves (another tab holds them, or they could not be read from the
// browser's storage) never copies: its folder is not the player's progress, and copying it would put
// it in the progress's place.
class SaveSync {
public:
    // `start` begins one copy; the owner calls Finished when it ends. `changeCount`: the engine's count
    // of completed file writes when the folder was as the browser keeps it (read from it, or empty).
    explicit SaveSync(std::function<void()> start, long changeCount = 0)
        : _start(std::move(start)), _seenCount(changeCount) {}

    void SetEnabled(bool enabled) { _enabled = enabled; }
    bool Enabled() const { return _enabled; }

    // After a frame, with the engine's count of completed file writes: a copy when it moved.
    void AfterFrame(long changeCount);
    // A copy now, or once the running one ends.
    void Request();
    // The running copy ended; `error` is empty when it went through.
    void Finished(std::string_view error);

    bool Running() const { return _running; }
    bool Queued() const { return _queued; }
    // Nothing running or waiting.
    bool Settled() const { return !_running && !_queued; }
    long Started() const { return _startedCount; }
    long Succeeded() const { return _succeeded; }
    long Failed() const { return _failed; }
    const std::string& LastError() const { return _lastError; }

private:
    void Start();

    std::function<void()> _start;
    bool _enabled = true;
    bool _running = false;
    bool _queued = false;
    long _seenCount = 0;
    long _startedCount = 0;
    long _succeeded = 0;
    long _failed = 0;
    std::string _lastError;
};

}  // namespace Backends
