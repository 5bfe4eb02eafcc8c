#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Fields.hpp"
#include "engine/core/compat/BitCast.hpp"

namespace Engine {

class CanvasGroup;
class Graphic;
class MeshRenderer;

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

// What a track of a clip drives on the animator's object.
//   scale:   the Transform's local scale, as factors of the scale the object had when the animator
//            started (1 value: all three axes; 3 values: x, y, z)
//   opacity: the alpha of the object's CanvasGroup, else of its UI graphic, else of its MeshRenderer's
//            material (1 value)
//   color:   the colour of the object's UI graphic, else of its MeshRenderer's material (3 values:
//            red, green, blue, the alpha left alone; 4 values: with the alpha)
enum class AnimatedProperty : std::uint8_t { Scale, Opacity, Color };

template <>
struct EnumNames<AnimatedProperty> {
    static constexpr std::array<std::string_view, 3> names{"scale", "opacity", "color"};
};

// One key of a track: a time in seconds from the start of the clip and the value there.
struct AnimatorKey {
    float time = 0.0f;
    glm::vec4 value{0.0f};
};

// Keys of one property over time; between two keys the value moves in a straight line, before the
// first key it is the first key's value and after the last the last key's. In data:
//   {"property": "scale", "keys": [[0, 0.6], [0.14, 1.2], [0.3, 1]]}
// each key being [time, value...] with as many values as the property takes, in time order (two keys
// at the same time make a jump).
struct AnimatorTrack {
    AnimatedProperty property = AnimatedProperty::Scale;
    std::uint8_t width = 1;  // values in each key
    std::vector<AnimatorKey> keys;

    // The value at `time` seconds into the clip (only the first `width` components mean anything).
    glm::vec4 Evaluate(float time) const;
    float EndTime() const { return keys.empty() ? 0.0f : keys.back().time; }
};

// Read and written as shown above; a track of an unknown property, with the wrong number of values
// for its property, or with keys out of time order is refused with a message saying which key.
template <>
struct FieldTraits<AnimatorTrack> {
    static void Read(AnimatorTrack& field, const nlohmann::json& v, ReferenceResolver& refs);
    static void Write(const AnimatorTrack& field, nlohmann::json& out);
    static void Remap(AnimatorTrack&, const CopyMap&) {}
    static constexpr bool NoReferences = true;
};

// What the animator shows while in the state `name`: a clip of tracks that starts when the state is
// entered. It runs `duration` seconds (0: up to its last key) and then starts again when `loop` is
// set, else holds its end. A state without tracks leaves the properties as they were.
struct AnimatorState {
    std::string name;
    float duration = 0.0f;
    bool loop = false;
    std::vector<AnimatorTrack> tracks;

    // The clip's length: `duration`, or the time of the last key when that is 0.
    float Length() const;
    // The time into the clip after `elapsed` seconds in the state: wrapped round when looping, else
    // held at the length. Never negative.
    float ClipTime(double elapsed) const;

    void DescribeFields(FieldVisitor& f) {
        f("name", name);
        f("duration", duration);
        f("loop", loop);
        f("tracks", tracks);
    }
};

// Which clock the animator's clips run on.
enum class AnimatorUpdateMode : std::uint8_t { GameTime, RealTime };

template <>
struct EnumNames<AnimatorUpdateMode> {
    static constexpr std::array<std::string_view, 2> names{"GameTime", "RealTime"};
};

// Animation control: triggers and parameters that the game sets, and a named current state that a
// small state table switches. Each state may have a clip (see AnimatorState), which the animator plays
// on its own object: the clip's values are written once a frame in the animator's LateUpdate (after
// the frame's Update, tweens and routines, so that a trigger fired by them shows in the same frame's
// drawing), on the clock `updateMode` names. Every trigger fired is also kept in a short record, so
// that tests and the headless run can see what the game asked for.
//
// A trigger stays pending until a transition of the table takes it, or until ResetTrigger. Transitions
// are taken at once while the animator is active and enabled, else when it is next enabled. The state
// (and the pending triggers) outlive a disable. Entering a state shows its clip's first pose at once;
// a clip that has come to its held end is not written again until a state is entered, so other code
// may move the object then. The clips are looked up by state name at Start and whenever a state is
// entered; an animator without any states drops out of the per-frame pass after its first frame.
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
        return Compat::bit_cast<std::int32_t>(hash);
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

    // The clip of the current state, or nullptr when it has none.
    const AnimatorState* GetCurrentClip() const;

    void DescribeFields(FieldVisitor& f) override {
        f("defaultState", defaultState);
        f("transitions", transitions);
        f("updateMode", updateMode);
        f("states", states);
    }

    // Scene data.
    std::string defaultState = "Idle";
    std::vector<AnimatorTransition> transitions;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::GameTime;
    std::vector<AnimatorState> states;

protected:
    void OnEnable() override { TakeTransitions(); }
    void Start() override;
    void LateUpdate() override;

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
    void FindClip();
    void FindTargets();
    double ClockNow() const;
    // Writes the current clip's values at `clipTime` seconds into it.
    void ApplyClip(const AnimatorState& clip, float clipTime);
    Parameter* FindParameter(int id);
    const Parameter* FindParameter(int id) const;
    Parameter& SetParameter(int id, Parameter::Kind kind);

    std::string _state;
    double _stateEnteredAt = 0.0;
    double _stateEnteredAtReal = 0.0;
    int _clip = -1;         // index of the current state's clip in `states`, or -1
    bool _settled = false;  // the clip's held end has been written
    bool _haveTargets = false;
    bool _haveRestScale = false;
    glm::vec3 _restScale{1.0f};  // the scale the scale tracks multiply
    Ref<CanvasGroup> _group;
    Ref<Graphic> _graphic;
    Ref<MeshRenderer> _mesh;
    std::vector<int> _pending;  // in firing order; each identifier at most once
    std::vector<Parameter> _parameters;
    std::vector<int> _recent;
    std::vector<TriggerCount> _counts;
};

}  // namespace Engine
