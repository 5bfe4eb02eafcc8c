// The one error policy: a guarded call logs what it threw, with its module and what failed, and the
// game goes on.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "TestSupport.hpp"
#include "engine/core/Guarded.hpp"
#include "engine/core/ObjectPool.hpp"

using namespace Engine;

namespace {

TEST(Guarded, LogsWhatFailedWithItsModuleAndNeverRethrows) {
    struct Case {
        const char* name;
        std::function<void()> call;
        // False when the call throws; Guarded must return the same value.
        bool ranThrough;
        const char* logged;  // nullptr: nothing
    };
    // The thrown 7 is no std::exception and carries no text, so its message can only say that the
    // error is unknown.
    for (const Case& c :
         {Case{"fine", [] {}, true, nullptr},
          Case{"std", [] { throw std::runtime_error("boom"); }, false, "TEST: the thing failed: boom"},
          Case{"other", [] { throw 7; }, false, "TEST: the thing failed with an unknown error"}}) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        int described = 0;
        // Starts as the opposite of what is expected, so the check below passes only if Guarded
        // really returned a value.
        bool result = !c.ranThrough;
        EXPECT_NO_THROW(result = Guarded(
                            "TEST",
                            [&] {
                                ++described;
                                return std::string("the thing");
                            },
                            c.call));
        EXPECT_EQ(result, c.ranThrough);
        if (c.logged) {
            ASSERT_EQ(log.Entries().size(), 1u);
            EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
            EXPECT_EQ(log.Entries()[0].message, c.logged);
        } else {
            EXPECT_TRUE(log.Entries().empty());
        }
        EXPECT_EQ(described, c.logged ? 1 : 0) << "the description is made only for a failure";
    }
}

// Every place where the frame calls into game code keeps going after an error of any kind.
TEST(Guarded, TheFrameGoesOnWhateverAComponentHookOrRoutineThrows) {
    struct Throws : Component {
        std::function<void()> update;
        int updates = 0;
        void Update() override {
            // Counted before the throw, so a failing update still counts as a frame that reached
            // the component.
            ++updates;
            if (update)
                update();
        }
        // The body is taken by value so that the coroutine keeps its own copy: it runs a frame
        // later, when the caller's function object is gone. Waiting first also makes the error
        // come out of the frame's resuming of routines and not out of StartRoutine.
        Routine Failing(std::function<void()> body) {
            co_await NextFrame();
            body();
        }
        // The condition returns false whenever it does not throw, so only the error can end this
        // routine.
        Routine Waiting(std::function<void()> body) {
            co_await WaitUntil([body] {
                body();
                return false;
            });
        }
    };
    struct Case {
        const char* name;
        std::function<void(TestSupport::World&, Throws&, std::function<void()>)> arm;
        const char* logged;
    };
    // Each case sets the thrower up at one place where the frame calls game code, and gives the
    // start of the message expected from there. The end of the message comes from the error, so
    // four places and two errors make eight runs.
    const Case cases[] = {
        {"Update", [](TestSupport::World&, Throws& t, std::function<void()> f) { t.update = f; },
         "ENGINE: Update of "},
        {"frame hook",
         [](TestSupport::World& w, Throws&, std::function<void()> f) {
             w.runtime.AddHook(FrameHook::AfterUpdate, f);
         },
         "ENGINE: a frame hook failed"},
        {"routine",
         [](TestSupport::World&, Throws& t, std::function<void()> f) { t.StartRoutine(t.Failing(f)); },
         "ROUTINE: the routine on \"o\" failed"},
        {"wait condition",
         [](TestSupport::World&, Throws& t, std::function<void()> f) { t.StartRoutine(t.Waiting(f)); },
         "ROUTINE: the wait condition of a routine on \"o\" failed"},
    };
    const std::pair<const char*, std::function<void()>> errors[] = {
        {": boom", [] { throw std::runtime_error("boom"); }},
        {" with an unknown error", [] { throw 7; }},
    };
    for (const Case& c : cases) {
        for (const auto& [ending, thrower] : errors) {
            SCOPED_TRACE(std::string(c.name) + ending);
            // A new world for each run, so that hooks and routines of one case cannot add errors
            // to the next.
            TestSupport::World w;
            auto& t = w.runtime.CreateObject("o").AddComponent<Throws>();
            c.arm(w, t, thrower);
            LogCapture log;
            w.Step(0.0);
            w.Step(0.02);
            w.Step(0.02);
            EXPECT_EQ(t.updates, 3) << "the frames went on";
            // The log is searched and not counted, because an update or hook that throws does so
            // again in the following frames.
            bool found = false;
            for (const LogEntry& e : log.Entries())
                found = found || (e.level == LogLevel::Error && e.message.starts_with(c.logged) &&
                                  e.message.ends_with(ending));
            EXPECT_TRUE(found) << "no error starting \"" << c.logged << "\" and ending \"" << ending << "\"";
            // This matters for the two routine cases; the other two start no routine and have a
            // count of 0 anyway.
            EXPECT_EQ(w.runtime.GetRoutines().Count(), 0u) << "a failed routine ends";
        }
    }
}

// Out of memory is the one failure a guarded call lets through: it reaches the caller of the frame
// (the program stops there), instead of failing frame after frame. Here the object pool's seam makes a
// chunk of objects fail as an exhausted heap would, and the other paths throw it themselves.
TEST(Guarded, OutOfMemoryGoesOnToTheCallerOfTheFrame) {
    struct Hungry : Component {
        std::function<void()> update;
        void Update() override {
            if (update)
                update();
        }
        Routine Failing() {
            co_await NextFrame();
            throw std::bad_alloc();
        }
        Routine Waiting() {
            // The return type has to be written out: a lambda that only throws would be deduced as
            // void, which is no condition.
            co_await WaitUntil([]() -> bool { throw std::bad_alloc(); });
        }
    };
    struct Case {
        const char* name;
        std::function<void(TestSupport::World&, Hungry&)> arm;
    };
    const Case cases[] = {
        {"objects made in Update",
         [](TestSupport::World& w, Hungry& h) {
             h.update = [&w] {
                 // The seam acts on chunks, not on single objects. A chunk with room left can
                 // still serve some, so the loop goes on until a new chunk is needed; the million
                 // is only an upper bound.
                 ObjectPool::FailChunkAllocationForTesting(1);
                 for (int i = 0; i < 1000000; ++i)
                     w.runtime.CreateObject("more");
             };
         }},
        {"frame hook",
         [](TestSupport::World& w, Hungry&) {
             w.runtime.AddHook(FrameHook::AfterUpdate, [] { throw std::bad_alloc(); });
         }},
        {"routine", [](TestSupport::World&, Hungry& h) { h.StartRoutine(h.Failing()); }},
        {"wait condition", [](TestSupport::World&, Hungry& h) { h.StartRoutine(h.Waiting()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::World w;
        auto& h = w.runtime.CreateObject("o").AddComponent<Hungry>();
        // The first frame runs before the case is armed, so the error can only come from the steps
        // inside EXPECT_THROW.
        w.Step(0.0);
        c.arm(w, h);
        LogCapture log;
        // The second step gives a routine or condition one more frame to be reached; once a step
        // throws, the block is left and the rest of it does not run.
        EXPECT_THROW(
            {
                w.Step(0.02);
                w.Step(0.02);
            },
            std::bad_alloc);
        // The setting belongs to the pool and not to this world, so it must be taken back before
        // the next case makes objects.
        ObjectPool::FailChunkAllocationForTesting(0);
        h.update = nullptr;
        // "failed" is the word that guarded calls put into their messages, so its absence shows
        // that the error passed through without being logged.
        EXPECT_FALSE(log.Contains(LogLevel::Error, "failed"))
            << "out of memory is not logged as a failed call";
    }
}

}  // namespace
