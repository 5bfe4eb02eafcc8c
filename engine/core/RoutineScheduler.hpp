#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Routine.hpp"

namespace Engine {

class Component;
class GameObject;
class Time;

// Runs the routines of every component. The frame loop resumes them at two points: after Update
// (everything but end-of-frame waits) and after drawing (end-of-frame waits).
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : _time(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOf(const Component& owner);
    bool IsRunning(RoutineHandle handle) const { return _byId.contains(handle.id); }
    std::size_t Count() const { return _byId.size(); }

    void ResumeFramePhase();
    void ResumeEndOfFramePhase();
    // Ends every routine without resuming it (scene teardown, shutdown).
    void Clear();

    // Internal, for the awaitables.
    const Time& GetTime() const { return _time; }
    bool InEndOfFramePhase() const { return _inEndOfFrame; }
    std::uint64_t StartChild(Routine::Handle parent, Routine child);

private:
    struct Entry {
        Routine::Handle handle;
        Component* owner = nullptr;
        std::uint64_t id = 0;
        std::uint64_t parent = 0;
        bool running = false;
        bool dead = false;
    };

    std::uint64_t Launch(Component& owner, Routine routine, std::uint64_t parent);
    // Runs the routine up to its next wait; returns false once it has ended.
    bool Step(Entry& entry);
    void Kill(Entry& entry);
    bool IsReady(const Entry& entry, bool endOfFrame) const;
    void ResumePhase(bool endOfFrame);
    void Compact();

    const Time& _time;
    std::vector<std::unique_ptr<Entry>> _entries;
    std::unordered_map<std::uint64_t, Entry*> _byId;
    std::uint64_t _nextId = 1;
    bool _inEndOfFrame = false;
    bool _needsCompact = false;
};

}  // namespace Engine
