#include <gtest/gtest.h>

#include "backends/web/SaveSync.hpp"

using Backends::SaveSync;

namespace {

// A save sync whose copies are counted and end when the test says.
struct Copies {
    int started = 0;
    SaveSync sync{[this] { ++started; }};
};

TEST(SaveSync, AFrameThatWroteAFileStartsACopy) {
    Copies c;
    c.sync.AfterFrame(0);
    EXPECT_EQ(c.started, 0) << "nothing written since the folder was read";
    c.sync.AfterFrame(2);
    EXPECT_EQ(c.started, 1);
    EXPECT_TRUE(c.sync.Running());
    c.sync.Finished("");
    c.sync.AfterFrame(2);
    EXPECT_EQ(c.started, 1) << "no write since";
    EXPECT_TRUE(c.sync.Settled());
    EXPECT_EQ(c.sync.Succeeded(), 1);
}

TEST(SaveSync, TheCountAtTheStartIsWhatTheBrowserHas) {
    int started = 0;
    SaveSync sync([&] { ++started; }, 5);
    sync.AfterFrame(5);
    EXPECT_EQ(started, 0);
    sync.AfterFrame(6);
    EXPECT_EQ(started, 1);
}

// No copy overlaps another, and what was written while one ran goes in one more copy after it,
// however many frames wrote in the meantime.
TEST(SaveSync, WritesDuringACopyMakeExactlyOneMore) {
    Copies c;
    c.sync.AfterFrame(1);
    ASSERT_EQ(c.started, 1);
    for (long count = 2; count < 6; ++count)
        c.sync.AfterFrame(count);
    c.sync.Request();  // the page being hidden, on top
    EXPECT_EQ(c.started, 1) << "the running copy is not overlapped";
    EXPECT_TRUE(c.sync.Queued());
    c.sync.Finished("");
    EXPECT_EQ(c.started, 2) << "one more copy carries every write since";
    EXPECT_TRUE(c.sync.Running());
    EXPECT_FALSE(c.sync.Queued());
    c.sync.Finished("");
    EXPECT_EQ(c.started, 2);
    EXPECT_TRUE(c.sync.Settled());
}

TEST(SaveSync, AFailedCopyIsToldAndTheNextWriteTriesAgain) {
    Copies c;
    c.sync.Request();
    c.sync.Finished("QuotaExceededError");
    EXPECT_EQ(c.sync.Failed(), 1);
    EXPECT_EQ(c.sync.LastError(), "QuotaExceededError");
    EXPECT_TRUE(c.sync.Settled());
    c.sync.AfterFrame(1);
    EXPECT_EQ(c.started, 2);
    c.sync.Finished("");
    EXPECT_EQ(c.sync.Succeeded(), 1);
}

TEST(SaveSync, AnEndWithoutACopyIsIgnored) {
    Copies c;
    c.sync.Finished("");
    EXPECT_EQ(c.sync.Succeeded(), 0);
    EXPECT_TRUE(c.sync.Settled());
}

// A copy the storage answers at once (inside `start`) leaves the schedule as a slow one does.
TEST(SaveSync, ACopyThatEndsAtOnceLeavesNothingRunning) {
    SaveSync* self = nullptr;
    int started = 0;
    SaveSync sync([&] {
        ++started;
        self->Finished("");
    });
    self = &sync;
    sync.AfterFrame(1);
    sync.AfterFrame(2);
    EXPECT_EQ(started, 2);
    EXPECT_TRUE(sync.Settled());
    EXPECT_EQ(sync.Succeeded(), 2);
}

// A tab that does not own the saves copies nothing: its folder would take the progress's place.
TEST(SaveSync, APageThatDoesNotOwnTheSavesNeverCopies) {
    Copies c;
    c.sync.SetEnabled(false);
    c.sync.AfterFrame(3);
    c.sync.Request();
    EXPECT_EQ(c.started, 0);
    EXPECT_TRUE(c.sync.Settled());

    // Turned off while a copy runs: the one waiting is dropped.
    Copies d;
    d.sync.Request();
    d.sync.Request();
    d.sync.SetEnabled(false);
    d.sync.Finished("");
    EXPECT_EQ(d.started, 1);
    EXPECT_TRUE(d.sync.Settled());
}

}  // namespace
