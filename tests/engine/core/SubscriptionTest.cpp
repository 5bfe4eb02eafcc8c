#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "TestSupport.hpp"
#include "engine/core/Event.hpp"
#include "WebSkip.hpp"

using namespace Engine;

namespace {

struct Listener {
    std::vector<int> got;
    Subscription own;
    void OnValue(int v) { got.push_back(v); }
    void OnValueOnce(int v) {
        got.push_back(v);
        own.Reset();
    }
};

TEST(Subscription, EndsOnScopeExitResetAndMoveAssign) {
    Event<int> e;
    Listener a, b;
    {
        const Subscription s = e.Listen(&a, &Listener::OnValue);
        EXPECT_TRUE(s.IsActive());
        e(1);
    }
    e(2);
    EXPECT_EQ(a.got, (std::vector<int>{1}));
    EXPECT_FALSE(e.HasSubscribers());

    Subscription s = e.Listen(&a, &Listener::OnValue);
    Subscription moved = std::move(s);  // moving hands the entry over without ending it
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(e.Count(), 1u);
    moved = e.Listen(&b, &Listener::OnValue);  // the old one ends, the new one holds
    e(3);
    EXPECT_EQ(a.got, (std::vector<int>{1}));
    EXPECT_EQ(b.got, (std::vector<int>{3}));
    moved.Reset();
    moved.Reset();
    EXPECT_FALSE(e.HasSubscribers());
}

TEST(Subscription, EndingRemovesOneMatchingEntryTheLast) {
    Event<int> e;
    std::vector<std::string> order;
    const Delegate<int> tagA = [&](int) { order.push_back("A"); };
    Subscription first = e.Listen(tagA);
    e += [&](int) { order.push_back("B"); };
    Subscription second = e.Listen(tagA);  // a duplicate, as Subscribe allows
    e += [&](int) { order.push_back("C"); };
    first.Reset();  // removes the later of the two equal entries, as Unsubscribe does
    e(0);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C"}));
    second.Reset();
    order.clear();
    e(0);
    EXPECT_EQ(order, (std::vector<std::string>{"B", "C"}));
}

TEST(Subscription, AHandlerEndsItsOwnSubscriptionInsideARaise) {
    Event<int> e;
    Listener once, steady;
    once.own = e.Listen(&once, &Listener::OnValueOnce);
    const Subscription s = e.Listen(&steady, &Listener::OnValue);
    e(1);  // the raise runs over its snapshot: the handler after the one that left still runs
    e(2);
    EXPECT_EQ(once.got, (std::vector<int>{1}));
    EXPECT_EQ(steady.got, (std::vector<int>{1, 2}));
    EXPECT_FALSE(once.own.IsActive());
}

TEST(Subscription, OutlivingItsEventIsHarmless) {
    // Events live on components that may be freed before the subscriber; under the address
    // sanitizer ending these afterwards must not touch the freed event.
    Listener l;
    auto kept = std::make_unique<Event<int>>();
    Subscriptions subs;
    {
        auto gone = std::make_unique<Event<int>>();
        subs.Add(gone->Listen(&l, &Listener::OnValue));
        subs.Add(kept->Listen(&l, &Listener::OnValue));
        l.own = gone->Listen(&l, &Listener::OnValue);
        (*gone)(1);
    }
    l.own.Reset();
    (*kept)(2);
    EXPECT_EQ(l.got, (std::vector<int>{1, 1, 2}));
    subs.Clear();
    EXPECT_FALSE(kept->HasSubscribers());
}

TEST(Subscriptions, ClearEndsEveryOneAndTheListCanBeFilledAgain) {
    Event<int> numbers;
    Event<> ticks;
    Listener l;
    int tickCount = 0;
    Subscriptions subs;
    subs.Add(numbers.Listen(&l, &Listener::OnValue));
    subs.Add(numbers.Listen([&](int v) { l.got.push_back(-v); }));
    subs.Add(ticks.Listen([&] { ++tickCount; }));
    EXPECT_EQ(subs.Count(), 3u);
    numbers(1);
    ticks();

    // A copy (of a component copied from a template) listens to nothing.
    const Subscriptions copy = subs;
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(numbers.Count(), 2u);

    subs.Clear();
    EXPECT_TRUE(subs.IsEmpty());
    numbers(2);
    ticks();
    EXPECT_EQ(l.got, (std::vector<int>{1, -1}));
    EXPECT_EQ(tickCount, 1);
    EXPECT_FALSE(numbers.HasSubscribers() || ticks.HasSubscribers());

    subs.Add(ticks.Listen([&] { ++tickCount; }));
    {
        Subscriptions moved = std::move(subs);
        ticks();
    }
    ticks();
    EXPECT_EQ(tickCount, 2);
}

TEST(Subscriptions, AHandlerMayClearItsOwnListInsideARaise) {
    Event<int> e;
    Subscriptions subs;
    std::vector<int> got;
    subs.Add(e.Listen([&](int v) {
        got.push_back(v);
        subs.Clear();
    }));
    subs.Add(e.Listen([&](int v) { got.push_back(10 * v); }));
    e(1);
    e(2);
    EXPECT_EQ(got, (std::vector<int>{1, 10}));
    EXPECT_FALSE(e.HasSubscribers());
}

TEST(Subscription, ConcurrentListenersEndCleanly) {
    TRIMLINE_SKIP_ON_WEB("threads");
    // The threads also race to make the event's shared state on their first Listen.
    Event<int> e;
    Listener stays;
    e.Subscribe(&stays, &Listener::OnValue);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                Subscription mine = e.Listen([](int) {});
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(e.Count(), 1u);
    e(5);
    EXPECT_EQ(stays.got, (std::vector<int>{5}));
}

}  // namespace
