#include "engine/media/Animator.hpp"

#include <algorithm>

#include "engine/core/Runtime.hpp"

namespace Engine {

Animator::Animator(const Animator& other)
    : Component(other),
      defaultState(other.defaultState),
      transitions(other.transitions),
      _state(other._state),
      _stateEnteredAt(other._stateEnteredAt),
      _pending(other._pending),
      _parameters(other._parameters) {}

void Animator::SetTrigger(int id) {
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

    if (!IsTriggerPending(id))
        _pending.push_back(id);
    TakeTransitions();
}

void Animator::ResetTrigger(int id) {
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
        i = 0;
    }
}

void Animator::Play(std::string_view state) {
    EnterState(state);
}

void Animator::EnterState(std::string_view state) {
    _state = state;
    _stateEnteredAt = GetRuntime().GetTime().GameTime();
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
    _recent.clear();
    _counts.clear();
}

}  // namespace Engine
