/*
 * Carries callbacks from the posting threads to the main thread through two vectors. Post appends
 * to the waiting one under the mutex; Drain swaps it out and runs the batch with the mutex free.
 * The mutex guards the waiting work and the foreign-post count, while the running batch and the
 * draining flag belong to the main thread alone.
 */
#include "services/MainThreadQueue.hpp"

#include <exception>
#include <new>

#include "engine/core/Log.hpp"

namespace Services {

void MainThreadQueue::Post(std::function<void()> work) {
    // An empty function would throw when Drain called it.
    if (!work)
        return;
    const bool foreign = !IsMainThread();
    std::lock_guard lock(_mutex);
    _work.push_back(std::move(work));
    if (foreign)
        ++_foreignPosts;
}

std::size_t MainThreadQueue::Drain() {
    if (!IsMainThread()) {
        Engine::Log::Error("SERVICES: the callback queue was drained off the main thread; nothing ran");
        return 0;
    }
    if (_draining)
        return 0;
    {
        std::lock_guard lock(_mutex);
        if (_work.empty())
            return 0;
        // Swapping keeps the lock short and lets a callback call Post without deadlock; the
        // emptied vector's capacity is used again.
        _running.swap(_work);
    }
    _draining = true;
    std::size_t ran = 0;
    for (auto& work : _running) {
        try {
            work();
        } catch (const std::bad_alloc&) {
            throw;  // out of memory stops the game (see Engine::Guarded)
        } catch (const std::exception& e) {
            Engine::Log::Error("SERVICES: a service callback failed: {}", e.what());
        } catch (...) {
            Engine::Log::Error("SERVICES: a service callback failed with an unknown error");
        }
        // Work that threw and was logged counts as run too.
        ++ran;
    }
    _running.clear();
    _draining = false;
    return ran;
}

std::size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(_mutex);
    return _work.size();
}

void MainThreadQueue::Clear() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(_mutex);
        dropped.swap(_work);
    }
    // Destroyed outside the lock: a captured object's destructor may post again.
}

std::size_t MainThreadQueue::PostedFromOtherThreads() const {
    std::lock_guard lock(_mutex);
    return _foreignPosts;
}

}  // namespace Services
