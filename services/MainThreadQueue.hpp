#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Services {

// Work posted from any thread, run on the main thread when the runtime drains the queue once a frame.
// The phone SDKs call back on threads of their own; game code only ever runs from Drain, so its
// handlers may touch the time scale, the volume and the scenes without locks.
//
// The queue must outlive everyone who posts to it (the services are made after it and go first).
class MainThreadQueue {
public:
    // The thread that makes the queue is its main thread.
    MainThreadQueue() : _mainThread(std::this_thread::get_id()) {}
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    void Post(std::function<void()> work);

    // Runs, in posting order, the work posted before this call; work posted while it runs waits for
    // the next drain, so a callback that posts again cannot hold the frame; a drain from inside a callback
    // runs nothing. Work that throws is
    // logged and the rest still runs. Returns how many ran. Called on the main thread only.
    std::size_t Drain();

    std::size_t Pending() const;
    // Drops what is waiting without running it (a service torn down before the queue).
    void Clear();

    std::thread::id MainThread() const { return _mainThread; }
    bool IsMainThread() const { return std::this_thread::get_id() == _mainThread; }
    // How many posts came from threads other than the main one (what the phone SDKs do).
    std::size_t PostedFromOtherThreads() const;

private:
    const std::thread::id _mainThread;
    mutable std::mutex _mutex;
    std::vector<std::function<void()>> _work;
    std::vector<std::function<void()>> _running;  // reused between drains; main thread only
    std::size_t _foreignPosts = 0;
    bool _draining = false;  // a callback that drains again runs nothing
};

}  // namespace Services
