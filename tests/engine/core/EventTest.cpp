/*
 * Pins down the rules of Event and Delegate: which handlers count as equal, which entry an
 * unsubscribe removes, and what a raise does when handlers come, go or are destroyed. Most cases
 * subscribe handlers that record the values they get, raise the event and compare the record. The
 * last case subscribes from several threads at once and raises only after they have finished.
 */
#include <gtest/gtest.h>

#include <thread>

#include "TestSupport.hpp"
#include "WebSkip.hpp"
#include "engine/core/Event.hpp"

using namespace Engine;

namespace {

// OnValueOnce removes itself through source, so source must point at the event before that handler
// is raised.
struct Listener {
    Event<int>* source = nullptr;
    std::vector<int> got;
    void OnValue(int v) { got.push_back(v); }
    void OnValueOnce(int v) {
        got.push_back(v);
        source->Unsubscribe(this, &Listener::OnValueOnce);
    }
};

// Shared by the whole process, so a test that counts with it sets it to zero first.
int g_freeCalls = 0;
void FreeHandler(int) { ++g_freeCalls; }

TEST(Event, EmptyRaiseDoesNothing) {
    Event<int> e;
    EXPECT_FALSE(e.HasSubscribers());
    e.Invoke(1);
    // A new lambda equals no entry, and removing what is not there reports false.
    EXPECT_FALSE(e.Unsubscribe([](int) {}));
}

TEST(Event, DuplicatesAllowedAndUnsubscribeRemovesOneEntry) {
    Event<int> e;
    Listener l;
    e.Subscribe(&l, &Listener::OnValue);
    e.Subscribe(&l, &Listener::OnValue);
    e.Invoke(1);
    EXPECT_EQ(l.got, (std::vector<int>{1, 1}));
    EXPECT_TRUE(e.Unsubscribe(&l, &Listener::OnValue));
    e.Invoke(2);
    EXPECT_EQ(l.got, (std::vector<int>{1, 1, 2}));
    EXPECT_TRUE(e.Unsubscribe(&l, &Listener::OnValue));
    EXPECT_FALSE(e.Unsubscribe(&l, &Listener::OnValue));
    EXPECT_FALSE(e.HasSubscribers());
}

// The entries are A, B, A, C. Taking out the last A leaves A, B, C; taking out the first would
// leave B, A, C.
TEST(Event, UnsubscribeRemovesTheLastMatchingEntry) {
    Event<int> e;
    std::vector<std::string> order;
    Listener a;
    Delegate<int> tagA = [&](int) { order.push_back("A"); };
    e += tagA;
    e += [&](int) { order.push_back("B"); };
    e += tagA;
    e += [&](int) { order.push_back("C"); };
    e -= tagA;
    e.Invoke(0);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C"}));
}

TEST(Event, DelegatesCompareByObjectAndMethodOrFunction) {
    Listener a, b;
    using D = Delegate<int>;
    EXPECT_EQ(D::Bind(&a, &Listener::OnValue), D::Bind(&a, &Listener::OnValue));
    EXPECT_FALSE(D::Bind(&a, &Listener::OnValue) == D::Bind(&b, &Listener::OnValue));
    EXPECT_FALSE(D::Bind(&a, &Listener::OnValue) == D::Bind(&a, &Listener::OnValueOnce));
    EXPECT_EQ(D(&FreeHandler), D(&FreeHandler));
    // Lambdas cannot be compared by content, so a delegate equals its own copies but not one made
    // from another lambda, even with the same body.
    D lambda = [](int) {};
    D copy = lambda;
    EXPECT_EQ(lambda, copy);
    EXPECT_FALSE(lambda == D([](int) {}));
}

// Unsubscribing before subscribing keeps a single entry however often it is repeated; the first
// round finds nothing to remove and goes on.
TEST(Event, AttachAtMostOnce) {
    Event<int> e;
    g_freeCalls = 0;
    for (int i = 0; i < 3; ++i) {
        e.Unsubscribe(&FreeHandler);
        e.Subscribe(&FreeHandler);
    }
    e.Invoke(0);
    EXPECT_EQ(g_freeCalls, 1);
}

TEST(Event, RaisingIteratesASnapshot) {
    Event<int> e;
    Listener self;
    self.source = &e;
    e.Subscribe(&self, &Listener::OnValueOnce);  // removes itself while raised
    std::vector<int> late;
    // This handler adds one more on each raise. The one added during Invoke(1) first runs in
    // Invoke(2), and the one added then has not run when late is checked.
    e += [&](int v) { e += [&late](int x) { late.push_back(x); }; (void)v; };
    e.Invoke(1);
    EXPECT_EQ(self.got, std::vector<int>{1});
    EXPECT_TRUE(late.empty());  // added during the raise: not part of it
    e.Invoke(2);
    EXPECT_EQ(self.got, std::vector<int>{1});
    EXPECT_EQ(late, std::vector<int>{2});
}

TEST(Event, HandlersOfDestroyedObjectsAreSkipped) {
    TestSupport::World w;
    struct Handler : Component {
        int calls = 0;
        void On(int) { ++calls; }
    };
    Event<int> e;
    auto& o = w.runtime.CreateObject("h");
    auto& h = o.AddComponent<Handler>();
    e.Subscribe(&h, &Handler::On);
    e.Invoke(1);
    EXPECT_EQ(h.calls, 1);
    w.runtime.Destroy(o);
    e.Invoke(2);  // would touch freed memory if it ran
    // The dead object's handler is passed over, but its entry stays in the list.
    EXPECT_EQ(e.Count(), 1u);
}

TEST(Event, ConcurrentSubscribersAllLand) {
    TRIMLINE_SKIP_ON_WEB("threads");
    Event<int> e;
    std::atomic<int> total{0};
    constexpr int kThreads = 8, kPerThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            Delegate<int> mine = [&total](int v) { total += v; };
            for (int i = 0; i < kPerThread; ++i) e.Subscribe(mine);
            // Each thread takes one of its own back out again while the others keep adding.
            e.Unsubscribe(mine);
        });
    }
    for (auto& th : threads) th.join();
    // Copies of one delegate are equal, yet Unsubscribe takes out just one, so each thread leaves
    // 499 entries: 8 * 499 = 3992.
    EXPECT_EQ(e.Count(), static_cast<std::size_t>(kThreads * (kPerThread - 1)));
    e.Invoke(1);
    EXPECT_EQ(total.load(), kThreads * (kPerThread - 1));
}

}  // namespace
