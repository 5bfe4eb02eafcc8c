#pragma once

#include <cstddef>

#include "engine/core/Event.hpp"

namespace Engine {

// The listener list of a UI control (a button's click): added and removed by code, raised by the
// control. Listeners run in the order they were added; adding one twice makes it run twice.
class UiEvent {
public:
    using Listener = Delegate<>;

    UiEvent() = default;
    UiEvent(const UiEvent&) = delete;
    UiEvent& operator=(const UiEvent&) = delete;

    void AddListener(Listener listener) { _event.Subscribe(std::move(listener)); }
    template <class C, class M>
    void AddListener(C* object, void (M::*method)()) {
        _event.Subscribe(object, method);
    }
    // Removes every entry equal to `listener`.
    void RemoveListener(const Listener& listener) {
        while (_event.Unsubscribe(listener)) {
        }
    }
    template <class C, class M>
    void RemoveListener(C* object, void (M::*method)()) {
        RemoveListener(Listener::Bind(object, method));
    }
    void RemoveAllListeners() { _event.Clear(); }
    std::size_t ListenerCount() const { return _event.Count(); }
    void Invoke() const { _event.Invoke(); }

private:
    Event<> _event;
};

}  // namespace Engine
