#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

namespace Detail {
// A subscription's way back to its event. The event may have died first; then it does nothing.
class SubscriptionLink {
public:
    virtual ~SubscriptionLink() = default;
    virtual void Unsubscribe() = 0;
};
}  // namespace Detail

// One handler on one event (made by Event::Listen), taken off again when the subscription ends: when
// it is destroyed, reset, or another subscription is moved into it. Ending follows the event's own
// rule: one entry equal to the handler is removed, the last one. An event that died first leaves
// nothing to do, so a component may hold subscriptions to events of components destroyed before it.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::unique_ptr<Detail::SubscriptionLink> link) : _link(std::move(link)) {}
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _link = std::move(other._link);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        // Taken out first: the handler being removed may be the one running, and may end this again.
        if (auto link = std::move(_link)) link->Unsubscribe();
    }
    // Still subscribed (as far as this subscription knows: the event may have died).
    bool IsActive() const { return _link != nullptr; }

private:
    std::unique_ptr<Detail::SubscriptionLink> _link;
};

// The subscriptions of one component, ended together: Add where it subscribes, Clear where it stops
// listening (or let them end with the component).
class Subscriptions {
public:
    Subscriptions() = default;
    // A copy (of a component copied from a template) holds none: the copy listens for itself.
    Subscriptions(const Subscriptions&) {}
    Subscriptions& operator=(const Subscriptions&) = delete;
    Subscriptions(Subscriptions&&) noexcept = default;
    Subscriptions& operator=(Subscriptions&& other) noexcept {
        if (this != &other) {
            Clear();
            _items = std::move(other._items);
        }
        return *this;
    }
    ~Subscriptions() { Clear(); }

    void Add(Subscription subscription) { _items.push_back(std::move(subscription)); }
    // Ends every subscription, the last added first.
    void Clear() {
        // Taken out first: a handler that ends here may clear or add again.
        auto ending = std::move(_items);
        _items.clear();
        for (auto it = ending.rbegin(); it != ending.rend(); ++it) it->Reset();
    }
    std::size_t Count() const { return _items.size(); }
    bool IsEmpty() const { return _items.empty(); }

private:
    std::vector<Subscription> _items;
};

}  // namespace Engine
