/*
 * Plays keyframed clips on a game object's scale, opacity and colour, picked by a small state
 * machine that named triggers drive. Firing a trigger records it, leaves it pending and tries the
 * transitions at once; a transition that fits enters its state, which stamps both clocks and shows
 * the clip's first frame. From then on LateUpdate turns the time since entry into a clip time,
 * evaluates each track and writes the result to the components found on the object, until a clip
 * that does not loop has settled on its end. The track reader checks the order and width of the
 * keys, which evaluation relies on. Bool, integer and float parameters are stored for callers only
 * and choose no transition.
 */
#include "engine/media/Animator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"

namespace Engine {

// ---------------------------------------------------------------- clips

glm::vec4 AnimatorTrack::Evaluate(float time) const {
    if (keys.empty())
        return glm::vec4(0.0f);
    // The first key after `time`; at a jump (two keys at one time) the later key holds from that time.
    std::size_t next = 0;
    // Relies on keys sorted by time, as the reader enforces. `<=` steps past every key at exactly
    // `time`, so of two keys at 0.5 the second is already in force at 0.5.
    while (next < keys.size() && keys[next].time <= time)
        ++next;
    // Outside the keys nothing is extrapolated: before the first key its value holds, after the
    // last key that one's.
    if (next == 0)
        return keys.front().value;
    if (next == keys.size())
        return keys.back().value;
    const AnimatorKey& a = keys[next - 1];
    const AnimatorKey& b = keys[next];
    // The scan leaves a.time <= time < b.time, so the divisor is above zero even beside a jump.
    // With value 1 at 0 s and 1.5 at 0.2 s, time 0.05 gives f = 0.25 and the value 1.125.
    const float f = (time - a.time) / (b.time - a.time);
    return a.value + (b.value - a.value) * f;
}

float AnimatorState::Length() const {
    // A set duration wins over the keys: 0.5 cuts a clip whose last key is at 1.0, and 2.0 holds
    // that key for another second. Without one the longest track decides, and a clip with no
    // tracks has length 0.
    if (duration > 0.0f)
        return duration;
    float end = 0.0f;
    for (const AnimatorTrack& t : tracks)
        end = std::max(end, t.EndTime());
    return end;
}

float AnimatorState::ClipTime(double elapsed) const {
    // Written as a negation so that NaN lands here too, along with zero and negative times.
    if (!(elapsed > 0.0))
        return 0.0f;
    const double length = Length();
    // The length test keeps fmod from dividing by zero, which would give NaN; a looping clip of
    // length 0 stays at 0 instead. With length 1.0, elapsed 2.5 gives 0.5, and elapsed 1.0 is
    // already 0 again, so the end itself is not shown.
    if (loop && length > 0.0)
        return static_cast<float>(std::fmod(elapsed, length));
    return static_cast<float>(std::min(elapsed, length));
}

namespace {

// How many values a key of each property may have.
bool WidthFits(AnimatedProperty property, std::size_t width) {
    // Keep these widths in step with the texts of WidthsOf, and with ApplyClip, which tells the
    // cases apart by width alone.
    switch (property) {
        case AnimatedProperty::Scale:
            return width == 1 || width == 3;
        case AnimatedProperty::Opacity:
            return width == 1;
        case AnimatedProperty::Color:
            return width == 3 || width == 4;
    }
    return false;
}

const char* WidthsOf(AnimatedProperty property) {
    switch (property) {
        case AnimatedProperty::Scale:
            return "1 value (all axes) or 3 (x, y, z)";
        case AnimatedProperty::Opacity:
            return "1 value";
        case AnimatedProperty::Color:
            return "3 values (red, green, blue) or 4 (with the alpha)";
    }
    return "";
}

}  // namespace

void FieldTraits<AnimatorTrack>::Read(AnimatorTrack& field, const nlohmann::json& v,
                                      ReferenceResolver& refs) {
    if (!v.is_object())
        Detail::FieldMismatch("a track {\"property\": ..., \"keys\": [[time, value...], ...]}", v);
    // Other names are refused rather than skipped, so a misspelt field is reported instead of
    // silently having no effect.
    for (const auto& [name, value] : v.items())
        if (name != "property" && name != "keys")
            throw FieldError("unknown field \"" + name + "\"");
    const auto property = v.find("property");
    if (property == v.end())
        throw FieldError("a track needs a \"property\": \"scale\", \"opacity\" or \"color\"");
    try {
        // The property has to be known before the keys are read, since it decides how many values
        // each key may have.
        FieldTraits<AnimatedProperty>::Read(field.property, *property, refs);
    } catch (const FieldError& e) {
        throw FieldError(std::string("field \"property\": ") + e.what());
    }
    const auto keys = v.find("keys");
    if (keys == v.end() || !keys->is_array() || keys->empty())
        throw FieldError("a track needs \"keys\", a non-empty array of [time, value...]");
    if (keys->size() > AnimatorTrack::MaxKeys)
        throw FieldRangeError("a track has at most " + std::to_string(AnimatorTrack::MaxKeys) +
                              " keys, got " + std::to_string(keys->size()));
    // The keys read replace those the field held. An error from here on leaves it with the keys
    // accepted so far.
    field.keys.clear();
    field.keys.reserve(keys->size());
    for (std::size_t i = 0; i < keys->size(); ++i) {
        const nlohmann::json& k = (*keys)[i];
        const std::string where = "key " + std::to_string(i) + ": ";
        // One time and one to four values. The upper limit keeps the copy into the four-part
        // key.value within bounds, and the lower one makes k[0] and at least one value certain.
        if (!k.is_array() || k.size() < 2 || k.size() > 5 ||
            !std::all_of(k.begin(), k.end(), [](const nlohmann::json& n) { return n.is_number(); }))
            throw FieldError(where + "expected [time, value...] of numbers, got " + Detail::JsonKind(k));
        const std::size_t width = k.size() - 1;
        if (!WidthFits(field.property, width))
            throw FieldError(
                where + "a " +
                std::string(EnumNames<AnimatedProperty>::names[static_cast<int>(field.property)]) +
                " key takes " + WidthsOf(field.property) + " after its time, got " + std::to_string(width));
        // The first key sets the width for the whole track, which stores just one: a scale track
        // starting with [0, 1] cannot go on with [0.5, 1, 2, 1].
        if (i > 0 && width != field.width)
            throw FieldError(where + "has " + std::to_string(width) + " value(s), the keys before it " +
                             std::to_string(field.width));
        AnimatorKey key;
        key.time = k[0].get<float>();
        for (std::size_t c = 0; c < width; ++c)
            key.value[static_cast<glm::length_t>(c)] = k[c + 1].get<float>();
        if (!std::isfinite(key.time) || key.time < 0.0f || key.time > AnimatorTrack::MaxSeconds)
            throw FieldError(where + "its time must be from 0 to " +
                             std::to_string(static_cast<int>(AnimatorTrack::MaxSeconds)) + " seconds, got " +
                             k[0].dump());
        // Equal times pass, because two keys at one time make a jump; only going backwards is
        // refused, as it would break the scan in Evaluate.
        if (i > 0 && key.time < field.keys.back().time)
            throw FieldError(where + "its time " + k[0].dump() +
                             " comes before the time of the key before it");
        field.width = static_cast<std::uint8_t>(width);
        field.keys.push_back(key);
    }
}

// Writes the form that Read takes. Only the first `width` parts of a value go out, so a one-value
// key at 0.5 s becomes [0.5, value] and passes the width check when read back.
void FieldTraits<AnimatorTrack>::Write(const AnimatorTrack& field, nlohmann::json& out) {
    out = nlohmann::json::object();
    out["property"] = EnumNames<AnimatedProperty>::names[static_cast<int>(field.property)];
    nlohmann::json keys = nlohmann::json::array();
    for (const AnimatorKey& k : field.keys) {
        nlohmann::json key = nlohmann::json::array({k.time});
        for (glm::length_t c = 0; c < field.width; ++c)
            key.push_back(k.value[c]);
        keys.push_back(std::move(key));
    }
    out["keys"] = std::move(keys);
}

// ---------------------------------------------------------------- the animator

Animator::Animator(const Animator& other)
    : Component(other),
      defaultState(other.defaultState),
      transitions(other.transitions),
      updateMode(other.updateMode),
      states(other.states),
      _state(other._state),
      _stateEnteredAt(other._stateEnteredAt),
      _stateEnteredAtReal(other._stateEnteredAtReal),
      _clip(other._clip),
      _settled(other._settled),
      _haveRestScale(other._haveRestScale),
      _restScale(other._restScale),
      _pending(other._pending),
      _parameters(other._parameters) {}

void Animator::SetTrigger(int id) {
    // At capacity the oldest entry makes room, so _recent stays bounded while _counts keeps the
    // full tally per id.
    if (_recent.size() == RecentCapacity)
        _recent.erase(_recent.begin());
    _recent.push_back(id);
    auto count =
        std::find_if(_counts.begin(), _counts.end(), [id](const TriggerCount& c) { return c.id == id; });
    if (count == _counts.end()) {
        _counts.push_back({id, 1});
    } else {
        ++count->count;
    }

    // A trigger is pending at most once: fired twice before a transition takes it, it causes one
    // step, though it counts as two.
    if (!IsTriggerPending(id))
        _pending.push_back(id);
    // The state may therefore change, and a first frame be applied, before SetTrigger returns.
    // While the animator is inactive or disabled the trigger just stays pending.
    TakeTransitions();
}

void Animator::ResetTrigger(int id) {
    // Only takes back the wait for a transition; the record of fired triggers keeps the entry.
    std::erase(_pending, id);
}

bool Animator::IsTriggerPending(int id) const {
    return std::find(_pending.begin(), _pending.end(), id) != _pending.end();
}

void Animator::TakeTransitions() {
    if (_pending.empty() || !IsActiveAndEnabled())
        return;
    // The earliest fired trigger that has a way out of the current state goes first; after each step
    // the others are tried again from the new state. Each step uses up one trigger, so this ends.
    for (std::size_t i = 0; i < _pending.size();) {
        // The first match in list order wins, so a transition with an empty `from`, which fits any
        // state, hides later ones for the same trigger.
        const auto taken =
            std::find_if(transitions.begin(), transitions.end(), [&](const AnimatorTransition& t) {
                return StringToHash(t.trigger) == _pending[i] &&
                       (t.from.empty() || t.from == GetCurrentState());
            });
        if (taken == transitions.end()) {
            ++i;
            continue;
        }
        _pending.erase(_pending.begin() + static_cast<std::ptrdiff_t>(i));
        EnterState(taken->to);
        // Start over, since a trigger passed by may fit the new state. With "close" then "open"
        // pending in a state that only "open" leaves, "close" is skipped, "open" is taken, and
        // "close" is then tried from the opened state.
        i = 0;
    }
}

void Animator::Play(std::string_view state) {
    EnterState(state);
}

void Animator::EnterState(std::string_view state) {
    _state = state;
    const Time& time = GetRuntime().GetTime();
    // Both clocks are stamped whatever the update mode, so LateUpdate finds a matching entry time
    // even if the mode changes during the state.
    _stateEnteredAt = time.GameTime();
    _stateEnteredAtReal = time.RealTime();
    _settled = false;
    // Must follow the assignment of _state, as the clip is looked up by the current state's name.
    // A state without a clip is valid: _clip becomes -1 and the object keeps the values it has.
    FindClip();
    if (_clip >= 0)
        ApplyClip(states[static_cast<std::size_t>(_clip)], 0.0f);
}

const AnimatorState* Animator::GetCurrentClip() const {
    // The index was stored earlier, so it is checked against the present size of `states`. The
    // pointer returned goes stale once that vector reallocates.
    return _clip >= 0 && static_cast<std::size_t>(_clip) < states.size()
               ? &states[static_cast<std::size_t>(_clip)]
               : nullptr;
}

void Animator::FindClip() {
    _clip = -1;
    const std::string& current = GetCurrentState();
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == current) {
            _clip = static_cast<int>(i);
            return;
        }
}

void Animator::FindTargets() {
    _haveTargets = true;
    // Taken once, before a clip first writes the scale. Taken again later it would compound: rest
    // 2 with key 1.5 shows 3, and a second capture would make that 4.5. A copied animator inherits
    // the value, so copying in mid-clip does no harm.
    if (!_haveRestScale) {
        _haveRestScale = true;
        _restScale = GetTransform().GetLocalScale();
    }
    const GameObject& o = GetGameObject();
    _group = o.GetComponent<CanvasGroup>();
    _graphic = o.GetComponent<Graphic>();
    _mesh = o.GetComponent<MeshRenderer>();
}

double Animator::ClockNow() const {
    const Time& time = GetRuntime().GetTime();
    return updateMode == AnimatorUpdateMode::RealTime ? time.RealTime() : time.GameTime();
}

void Animator::Start() {
    FindTargets();
    FindClip();
}

void Animator::LateUpdate() {
    if (states.empty()) {
        StopLateUpdate();  // nothing to play, ever: leave the per-frame pass
        return;
    }
    const AnimatorState* clip = GetCurrentClip();
    if (!clip || _settled)
        return;
    const double entered = updateMode == AnimatorUpdateMode::RealTime ? _stateEnteredAtReal : _stateEnteredAt;
    // Without looping the clip time is cut to exactly Length(), so the settled test below can
    // compare directly: length 0.2 and elapsed 0.25 give 0.2.
    const float t = clip->ClipTime(ClockNow() - entered);
    ApplyClip(*clip, t);
    // The held end is written once; after it the object is left to whoever moves it next.
    _settled = !clip->loop && t >= clip->Length();
}

void Animator::ApplyClip(const AnimatorState& clip, float clipTime) {
    // EnterState can get here before Start has run, and the rest scale must be known before the
    // first write.
    if (!_haveTargets)
        FindTargets();
    for (const AnimatorTrack& track : clip.tracks) {
        // An empty track would evaluate to zero and shrink or hide the object.
        if (track.keys.empty())
            continue;
        const glm::vec4 v = track.Evaluate(clipTime);
        switch (track.property) {
            case AnimatedProperty::Scale:
                // Keys are factors of the rest scale, not absolute sizes: rest (2, 2, 1) with the
                // single value 1.5 gives (3, 3, 1.5).
                GetTransform().SetLocalScale(_restScale * (track.width >= 3 ? glm::vec3(v) : glm::vec3(v.x)));
                break;
            case AnimatedProperty::Opacity:
                // Only the first target present is faded, in the order group, graphic, mesh.
                if (CanvasGroup* group = _group.Get()) {
                    group->SetAlpha(v.x);
                } else if (Graphic* graphic = _graphic.Get()) {
                    graphic->SetAlpha(v.x);
                } else if (MeshRenderer* mesh = _mesh.Get()) {
                    glm::vec4 c = mesh->GetMaterialColor();
                    c.a = v.x;
                    mesh->SetMaterialColor(c);
                }
                break;
            case AnimatedProperty::Color: {
                Graphic* graphic = _graphic.Get();
                MeshRenderer* mesh = graphic ? nullptr : _mesh.Get();
                if (!graphic && !mesh)
                    break;
                glm::vec4 c = graphic ? graphic->GetColor() : mesh->GetMaterialColor();
                // Three-value keys keep the target's present alpha, so an opacity track can run
                // beside them. With four values both may write the same alpha, and the later track
                // in the list wins.
                c = glm::vec4(glm::vec3(v), track.width >= 4 ? v.w : c.a);
                if (graphic)
                    graphic->SetColor(c);
                else
                    mesh->SetMaterialColor(c);
                break;
            }
        }
    }
}

Animator::Parameter* Animator::FindParameter(int id) {
    auto it =
        std::find_if(_parameters.begin(), _parameters.end(), [id](const Parameter& p) { return p.id == id; });
    return it == _parameters.end() ? nullptr : &*it;
}

const Animator::Parameter* Animator::FindParameter(int id) const {
    return const_cast<Animator*>(this)->FindParameter(id);
}

Animator::Parameter& Animator::SetParameter(int id, Parameter::Kind kind) {
    Parameter* p = FindParameter(id);
    // The whole entry is then overwritten, so no value of an earlier kind survives: after
    // SetInteger(id, 3) and SetFloat(id, 1), GetInteger(id) returns 0. The reference returned is
    // good only until another parameter is added.
    if (!p)
        p = &_parameters.emplace_back(Parameter{id, kind});
    *p = Parameter{id, kind};
    return *p;
}

void Animator::SetBool(int id, bool value) {
    SetParameter(id, Parameter::Kind::Bool).boolean = value;
}
void Animator::SetInteger(int id, int value) {
    SetParameter(id, Parameter::Kind::Integer).integer = value;
}
void Animator::SetFloat(int id, float value) {
    SetParameter(id, Parameter::Kind::Float).number = value;
}

bool Animator::GetBool(int id) const {
    const Parameter* p = FindParameter(id);
    // An id that was not set, or was set as another kind, reads as false; the integer and float
    // getters likewise give 0.
    return p && p->kind == Parameter::Kind::Bool && p->boolean;
}

int Animator::GetInteger(int id) const {
    const Parameter* p = FindParameter(id);
    return p && p->kind == Parameter::Kind::Integer ? p->integer : 0;
}

float Animator::GetFloat(int id) const {
    const Parameter* p = FindParameter(id);
    return p && p->kind == Parameter::Kind::Float ? p->number : 0.0f;
}

std::optional<int> Animator::GetLastTrigger() const {
    if (_recent.empty())
        return std::nullopt;
    return _recent.back();
}

int Animator::GetTriggerCount(int id) const {
    auto it =
        std::find_if(_counts.begin(), _counts.end(), [id](const TriggerCount& c) { return c.id == id; });
    return it == _counts.end() ? 0 : it->count;
}

void Animator::ClearRecord() {
    // Clears the history only. Pending triggers, the state and the parameters stay, so playback is
    // not affected.
    _recent.clear();
    _counts.clear();
}

}  // namespace Engine
