#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Fields.hpp"

namespace Engine {

// One arrow of an animator's state table: firing `trigger` moves the animator from the state `from`
// (empty: from any state) to the state `to`.
struct AnimatorTransition {
    std::string trigger;
    std::string from;
    std::string to;

    void DescribeFields(FieldVisitor& f) {
        f("trigger", trigger);
        f("from", from);
        f("to", to);
    }
};

// Animation control: triggers and parameters that the game sets, and a named current state that a
// small state table switches. No clip is played here; the renderer reads the state and how long the
// animator has been in it. Every trigger fired is also kept in a short record, so that tests and the
// headless run can see what the game asked for.
//
// A trigger stays pending until a transition of the table takes it, or until ResetTrigger. Transitions
// are taken at once while the animator is active and enabled, else when it is next enabled. The state
// (and the pending triggers) outlive a disable.
class Animator final : public Component {
public:
    // The number of triggers kept by GetRecentTriggers.
    static constexpr std::size_t RecentCapacity = 32;

    // The identifier of a trigger or parameter name: 32-bit FNV-1a over the name's bytes, read as a
    // signed 32-bit integer. The same name gives the same identifier on every run and every machine.
    static constexpr int StringToHash(std::string_view name) {
        std::uint32_t hash = 2166136261u;
        for (const char c : name) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 16777619u;
        }
        static_assert(sizeof(int) == sizeof(std::int32_t));
        return std::bit_cast<std::int32_t>(hash);
    }

    Animator() = default;
    // Copies the state table, the state and the parameters; the copy starts with an empty record.
    Animator(const Animator& other);

    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    // Fired and not yet taken by a transition.
    bool IsTriggerPending(int id) const;
    bool IsTriggerPending(std::string_view name) const { return IsTriggerPending(StringToHash(name)); }

    // Parameters that the state table does not read yet; the renderer may. Unset ones read as
    // false / 0.
    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    bool GetBool(int id) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    void SetInteger(int id, int value);
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    int GetInteger(int id) const;
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    float GetFloat(int id) const;
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }

    // The state the animator is in: `defaultState` until a transition or Play switches it.
    const std::string& GetCurrentState() const { return _state.empty() ? defaultState : _state; }
    bool IsInState(std::string_view state) const { return GetCurrentState() == state; }
    // Game time at which the current state was entered (0 for the default state never left).
    double GetStateEnterTime() const { return _stateEnteredAt; }
    // Switches to `state` directly, re-entering it if it is the current one.
    void Play(std::string_view state);

    // --- the record of fired triggers ---
    // The last RecentCapacity trigger identifiers fired, oldest first.
    const std::vector<int>& GetRecentTriggers() const { return _recent; }
    std::optional<int> GetLastTrigger() const;
    // How many times the trigger was fired since the animator was made (or the record cleared).
    int GetTriggerCount(int id) const;
    int GetTriggerCount(std::string_view name) const { return GetTriggerCount(StringToHash(name)); }
    void ClearRecord();

    void DescribeFields(FieldVisitor& f) override {
        f("defaultState", defaultState);
        f("transitions", transitions);
    }

    // Scene data.
    std::string defaultState = "Idle";
    std::vector<AnimatorTransition> transitions;

protected:
    void OnEnable() override { TakeTransitions(); }

private:
    struct Parameter {
        int id;
        enum class Kind : std::uint8_t { Bool, Integer, Float } kind;
        bool boolean = false;
        int integer = 0;
        float number = 0.0f;
    };
    struct TriggerCount {
        int id;
        int count;
    };

    void TakeTransitions();
    void EnterState(std::string_view state);
    Parameter* FindParameter(int id);
    const Parameter* FindParameter(int id) const;
    Parameter& SetParameter(int id, Parameter::Kind kind);

    std::string _state;
    double _stateEnteredAt = 0.0;
    std::vector<int> _pending;  // in firing order; each identifier at most once
    std::vector<Parameter> _parameters;
    std::vector<int> _recent;
    std::vector<TriggerCount> _counts;
};

}  // namespace Engine
