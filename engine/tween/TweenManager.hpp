#pragma once

#include <concepts>
#include <cstdint>
#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/tween/Ease.hpp"
#include "engine/tween/Tween.hpp"

namespace Engine {

class Runtime;
class Transform;

template <class T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, glm::vec2> || std::same_as<T, glm::vec3> ||
    std::same_as<T, glm::vec4>;

// Runs the tweens of one runtime: values moved from a start to an end over time through a setter, with
// delays, eases, loops, ids and sequences.
//
// Timing: a tween counts the time that passes after the frame it was made in. It takes its start value
// from its getter when it is made, or when its delay runs out, or (inside a sequence) when the sequence
// reaches it. One made before the tweens' update of a frame sets that start value in the same update,
// after the older tweens, so a newer tween of the same value wins from its first frame. Game-time tweens
// advance by Time::DeltaTime (frozen while the time scale is 0), real-time tweens by
// Time::UnscaledDeltaTime.
//
// Callbacks may create, kill and complete any tween, their own included; a killed tween's callbacks
// never run again. An error thrown by a setter or callback is logged and the tweens go on. Main thread
// only.
class TweenManager {
public:
    // A manager that advances only when Update is called (tools and tests without a runtime).
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The manager of `runtime`, made on first use and kept among the runtime's modules (Runtime::Modules)
    // until the runtime ends. It advances once per frame, after Update (the runtime's AfterUpdate hook). Make
    // the first call outside the runtime's AfterUpdate hooks (the game makes it while setting up).
    static TweenManager& Of(Runtime& runtime);

    void Update(float gameDelta, float realDelta);

    // --- making tweens ---
    Tween Float(float from, float to, float duration, std::function<void(float)> setter);
    // From the getter's value (taken as the class comment says) to `end`. Colours are vec4 (red, green,
    // blue, alpha). Widget fades are this with the widget's opacity or alpha and SetTarget(widget).
    template <TweenValue T>
    Tween To(std::type_identity_t<std::function<T()>> getter,
             std::type_identity_t<std::function<void(T)>> setter, T end, float duration);
    // Transform tweens, bound to the transform (see SetTarget).
    Tween LocalScale(Transform& transform, const glm::vec3& end, float duration);
    Tween LocalMove(Transform& transform, const glm::vec3& end, float duration, bool snapping = false);
    Tween Move(Transform& transform, const glm::vec3& end, float duration, bool snapping = false);
    Sequence CreateSequence();

    // --- finding and killing (tweens inside sequences are reached through their sequence) ---
    // Each returns how many tweens it ended.
    int Kill(const TweenId& id, bool complete = false);
    int KillTarget(const Object& target, bool complete = false);
    int KillAll(bool complete = false);
    // Tweens and sequences running on their own (not counting the contents of sequences).
    int ActiveCount() const;

    // The ease new tweens get; OutQuad unless set.
    void SetDefaultEase(Ease ease) { _defaultEase = ease; }
    Ease GetDefaultEase() const { return _defaultEase; }

private:
    friend class TweenRef;
    friend class Sequence;

    static constexpr std::uint32_t None = 0xFFFFFFFFu;

    template <class T>
    struct Accessors {
        using Value = T;
        std::function<T()> get;
        std::function<void(T)> set;
    };
    using Access = std::variant<std::monostate, Accessors<float>, Accessors<glm::vec2>, Accessors<glm::vec3>,
                                Accessors<glm::vec4>>;

    // One entry on a sequence's timeline: a child tween or a callback.
    struct Item {
        double time = 0.0;
        double span = 0.0;
        std::uint32_t child = None;
        std::function<void()> callback;
    };

    enum class State : std::uint8_t { Free, Live, Dead };

    struct Record {
        std::uint32_t generation = 1;
        State state = State::Free;
        bool sequence = false;
        bool paused = false;
        bool realTime = false;
        bool snapping = false;
        bool captured = false;  // the start value has been taken
        bool hasFrom = false;
        bool silenced = false;  // a sequence child whose target is gone
        bool completing = false;
        std::uint8_t edits = 0;  // bumped when a callback is replaced, even while it runs
        LoopType loopType = LoopType::Restart;
        Ease ease = Ease::OutQuad;
        EaseShape shape{};
        int loops = 1;
        std::uint32_t owner = None;
        std::uint64_t stamp = 0;
        float delay = 0.0f;
        double duration = 0.0;
        double delayLeft = 0.0;
        double position = -1.0;  // seconds played since the delay; < 0 before the first step (of this pass)
        double playhead = -1.0;  // a sequence's place within its current loop
        double joinAt = 0.0;     // where a sequence's last appended tween starts
        glm::vec4 from{0.0f};
        glm::vec4 to{0.0f};
        Access access;
        TweenId id;
        const void* target = nullptr;
        std::shared_ptr<const LifeToken> targetLife;
        std::function<void()> onComplete;
        std::function<void()> onUpdate;
        std::function<void()> onStepComplete;
        std::vector<Item> items;
    };

    struct Slot {
        std::uint32_t index;
        std::uint32_t generation;
    };

    // Where a tween stands within its loops.
    struct LoopPoint {
        long long loop;
        long long done;   // loops completed
        double fraction;  // of the loop, already reversed on the backward loops of a yoyo
        bool finished;
    };

    explicit TweenManager(Runtime& runtime);

    // The live record a handle names, or nullptr.
    static Record* Resolve(const TweenRef& ref);
    static void SetCallback(const TweenRef& ref, std::function<void()> Record::*slot,
                            std::function<void()> callback);

    std::uint64_t Stamp() const;
    Record* Live(std::uint32_t index, std::uint32_t generation);
    const Record* Live(std::uint32_t index, std::uint32_t generation) const;
    bool Alive(std::uint32_t index, std::uint32_t generation) const;
    std::uint32_t Allocate(bool sequence);
    Tween Create(Access access, const glm::vec4& end, float duration, const glm::vec4* from,
                 const Object* target);
    template <class T>
    static glm::vec4 Widen(const T& v);

    void Step(std::uint32_t index, double delta);
    bool Advance(std::uint32_t index, double from, double to, bool notify);
    bool AdvanceSequence(std::uint32_t index, double from, double to, bool notify);
    bool MoveTimeline(std::uint32_t index, double from, double to, bool callbacks, bool notify);
    void ResetPass(Record& sequence);
    void Capture(Record& r);
    void Apply(Record& r, const LoopPoint& point);
    bool TargetGone(const Record& r) const;

    static int Loops(const Record& r);
    static double Total(const Record& r);
    static LoopPoint PointAt(const Record& r, double position);

    void CompleteRecord(std::uint32_t index);
    void KillRecord(std::uint32_t index);
    void Release(std::uint32_t index);
    template <class Match>
    int KillWhere(Match match, bool complete);
    void Sweep();
    bool Fire(std::uint32_t index, std::function<void()> Record::*callback);
    void Insert(std::uint32_t sequence, std::uint32_t generation, double at, const TweenRef& tween,
                bool append);
    void InsertCallback(std::uint32_t sequence, std::uint32_t generation, double at,
                        std::function<void()> callback);
    Record* EditableSequence(std::uint32_t sequence, std::uint32_t generation, const char* operation);

    Runtime* _runtime = nullptr;
    std::shared_ptr<LifeToken> _life;
    std::deque<Record> _records;  // a deque, so records stay put while callbacks add tweens
    std::vector<std::uint32_t> _free;
    std::vector<Slot> _active;                   // tweens that run on their own, in the order they were made
    std::vector<std::uint32_t> _pendingRelease;  // killed while callbacks may be running
    bool _activeHoles = false;
    int _busy = 0;
    std::uint64_t _updates = 0;
    Ease _defaultEase = Ease::OutQuad;
};

template <class T>
glm::vec4 TweenManager::Widen(const T& v) {
    if constexpr (std::is_same_v<T, float>) {
        return glm::vec4(v, 0.0f, 0.0f, 0.0f);
    } else if constexpr (std::is_same_v<T, glm::vec2>) {
        return glm::vec4(v, 0.0f, 0.0f);
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        return glm::vec4(v, 0.0f);
    } else {
        return v;
    }
}

template <TweenValue T>
Tween TweenManager::To(std::type_identity_t<std::function<T()>> getter,
                       std::type_identity_t<std::function<void(T)>> setter, T end, float duration) {
    return Create(Accessors<T>{std::move(getter), std::move(setter)}, Widen(end), duration, nullptr, nullptr);
}

}  // namespace Engine
