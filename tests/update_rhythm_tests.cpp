// When the list is updated, without a window: after a quiet spell, while rows keep coming at
// what updates cost, and when the viewer is behind its queue.
#include "forms/list/update_rhythm.h"

#include <gtest/gtest.h>

namespace {

using forms::UpdateRhythm;

// A rhythm after a dozen updates 100 ms apart that each cost `costMs` (so that the smoothed cost
// is close to it), the last at 5000; since then rows keep coming, the last one at 5001 from a
// message that waited `queuedMs` in the queue.
UpdateRhythm Busy(double costMs, std::uint32_t queuedMs = 0) {
    UpdateRhythm rhythm;
    for (double start = 3900; start <= 5000; start += 100) {
        rhythm.Changed(start - 10);
        rhythm.Began(start);
        rhythm.Ended(start + costMs);
    }
    rhythm.Changed(5000.5);
    rhythm.Late(queuedMs);
    rhythm.Changed(5001);
    return rhythm;
}

// Rows every `stepMs` from `fromMs` for `lastingMs`, each update made when it is due and costing
// 4 ms (40 ms apart at the usual pace). Returns the time of the last row.
double Feed(UpdateRhythm &rhythm, double fromMs, double lastingMs, double stepMs) {
    double now = fromMs;
    for (int row = 0; row * stepMs < lastingMs; ++row) {
        now = fromMs + row * stepMs;
        if (rhythm.Pending() && now >= rhythm.DueMs(false)) {
            rhythm.Began(now);
            rhythm.Ended(now + 4);
        }
        rhythm.RowAdded(now);
        // A row's caption and title are changes of the row just added, not rows of their own.
        rhythm.Changed(now);
        rhythm.Changed(now);
    }
    return now;
}

// How long after an update at `atMs`, made while rows keep coming, the next one is due.
double IntervalAfterUpdate(UpdateRhythm rhythm, double atMs, bool queueRead = true) {
    rhythm.Began(atMs);
    rhythm.Ended(atMs + 4);
    rhythm.Changed(atMs + 1);
    return rhythm.DueMs(queueRead) - atMs;
}

// Rows read on another thread, whose reports came in time.
UpdateRhythm FromTheReader() {
    UpdateRhythm rhythm;
    rhythm.Late(0, 0);
    return rhythm;
}

} // namespace

TEST(UpdateRhythmTest, ARowAfterAQuietSpellIsDueSoonWhateverUpdatesCost) {
    UpdateRhythm rhythm;
    EXPECT_FALSE(rhythm.Pending());
    EXPECT_TRUE(rhythm.Changed(1000)) << "the first row asks for the update";
    EXPECT_FALSE(rhythm.Changed(1005)) << "a second one finds it pending";
    EXPECT_TRUE(rhythm.Pending());
    EXPECT_DOUBLE_EQ(rhythm.DueMs(false), 1024);
    rhythm.Began(1024);
    rhythm.Ended(1224); // a costly update
    EXPECT_FALSE(rhythm.Pending());
    // 50 ms after the row before it, a row is a first one again.
    rhythm.Changed(1300);
    EXPECT_DOUBLE_EQ(rhythm.DueMs(false), 1324);
}

TEST(UpdateRhythmTest, WhileRowsKeepComingUpdatesAreTenTimesTheirCostApartWithinBounds) {
    struct Case {
        double costMs;
        double intervalMs;
    };
    const Case cases[] = {
        {0.5, 25}, // cheap: as soon as the shortest interval allows
        {4, 40},   {4.4, 44},
        {5.5, 45}, // costly: still seen within a tenth of a second, timer lateness included
        {20, 45},
    };
    for (const Case &c : cases) {
        const UpdateRhythm rhythm = Busy(c.costMs);
        // Never sooner than the quiet wait after the first pending row (at 5000.5).
        EXPECT_NEAR(rhythm.DueMs(false), 5000 + c.intervalMs, 0.1) << "cost " << c.costMs;
        EXPECT_NEAR(rhythm.DueMs(true), 5000 + c.intervalMs, 0.1) << "cost " << c.costMs;
    }
}

TEST(UpdateRhythmTest, BehindItsQueueTheListIsUpdatedFourTimesASecondUntilTheQueueIsRead) {
    struct Case {
        std::uint32_t queuedMs;
        double dueWhileReading;
    };
    const Case cases[] = {
        {0, 5045},
        {249, 5045}, // a passing burst
        {250, 5250},
        {60000, 5250},
    };
    for (const Case &c : cases) {
        const UpdateRhythm rhythm = Busy(4.5, c.queuedMs);
        EXPECT_NEAR(rhythm.DueMs(false), c.dueWhileReading, 0.1) << "queued " << c.queuedMs;
        // Once the queue is read, what is left is shown at the usual pace.
        EXPECT_NEAR(rhythm.DueMs(true), 5045, 0.1) << "queued " << c.queuedMs;
    }
    // A change that is no new row leaves it; a row that did not wait ends it.
    UpdateRhythm rhythm = Busy(4.5, 1000);
    rhythm.Changed(5030);
    EXPECT_NEAR(rhythm.DueMs(false), 5250, 0.1);
    rhythm.Late(0);
    rhythm.Changed(5040);
    EXPECT_NEAR(rhythm.DueMs(false), 5045, 0.1);
}

TEST(UpdateRhythmTest, RowsReadLateOnAnotherThreadKeepTheSlowerPaceUntilItHasReadItsQueue) {
    UpdateRhythm rhythm = Busy(4.5);
    rhythm.Late(0, 249);
    rhythm.Changed(5002);
    EXPECT_NEAR(rhythm.DueMs(true), 5045, 0.1);
    rhythm.Late(0, 250);
    rhythm.Changed(5003);
    EXPECT_NEAR(rhythm.DueMs(true), 5250, 0.1);
    EXPECT_NEAR(rhythm.DueMs(false), 5250, 0.1);
    // Once that thread has read its queue, its last rows come at the usual pace.
    rhythm.ElsewhereQueueRead();
    EXPECT_NEAR(rhythm.DueMs(true), 5045, 0.1);
    EXPECT_NEAR(rhythm.DueMs(false), 5045, 0.1);
    // A late row read after it is behind again, until the queue is read again.
    rhythm.Late(0, 300);
    rhythm.Changed(5004);
    EXPECT_NEAR(rhythm.DueMs(true), 5250, 0.1);
    // Rows whose reports did not wait there end it.
    rhythm.Late(0, 0);
    rhythm.Changed(5005);
    EXPECT_NEAR(rhythm.DueMs(true), 5045, 0.1);
}

TEST(UpdateRhythmTest, WhatWaitedForAnEditIsDueAtOnce) {
    UpdateRhythm rhythm = Busy(20, 1000);
    rhythm.DueNow(5040);
    EXPECT_TRUE(rhythm.Pending());
    EXPECT_DOUBLE_EQ(rhythm.DueMs(false), 5040);
    UpdateRhythm idle;
    idle.DueNow(700);
    EXPECT_TRUE(idle.Pending());
    EXPECT_DOUBLE_EQ(idle.DueMs(true), 700);
}

TEST(UpdateRhythmTest, AFloodThatLastsFiveSecondsIsUpdatedFourTimesASecond) {
    struct Case {
        double stepMs;
        double lastingMs;
        double intervalMs;
    };
    const Case cases[] = {
        {1, 6000, 250},          // 1,000 rows a second for six seconds
        {4, 6000, 250},          // 250 a second
        {1, 4500, 40},           // a burst that ends within five seconds
        {5, 8000, 40},           // 200 a second is no flood
        {40, 10000, 40},         // nor a steady stream, however long
        {1000.0 / 84, 6000, 40}, // each row counted once, not once for each of its cells
        {1000.0 / 120, 10000, 40},
    };
    for (const Case &c : cases) {
        UpdateRhythm reader = FromTheReader();
        const double last = Feed(reader, 1000, c.lastingMs, c.stepMs);
        EXPECT_NEAR(IntervalAfterUpdate(reader, last + 1), c.intervalMs, 0.5)
            << "a row every " << c.stepMs << " ms for " << c.lastingMs << " ms";
        // Once the reader has read its queue, its last rows come at the usual pace.
        reader.ElsewhereQueueRead();
        EXPECT_NEAR(IntervalAfterUpdate(reader, last + 1), 40, 0.5);
        // Reports to this thread: the same while it reads them; once its queue is read, the last
        // rows come at the usual pace.
        UpdateRhythm own;
        Feed(own, 1000, c.lastingMs, c.stepMs);
        EXPECT_NEAR(IntervalAfterUpdate(own, last + 1, false), c.intervalMs, 0.5);
        EXPECT_NEAR(IntervalAfterUpdate(own, last + 1, true), 40, 0.5);
    }
}

TEST(UpdateRhythmTest, RowsReadInBatchesAreOneFlood) {
    UpdateRhythm rhythm = FromTheReader();
    double last = 0;
    // 100 rows in 50 ms, then nothing for 100 ms: 667 a second.
    for (int batch = 0; batch < 40; ++batch)
        last = Feed(rhythm, 1000 + batch * 150, 50, 0.5);
    EXPECT_NEAR(IntervalAfterUpdate(rhythm, last + 1), 250, 0.5);
}

TEST(UpdateRhythmTest, AfterAFloodTheUsualPaceComesBackOnceRowsSlowOrPause) {
    UpdateRhythm slowing = FromTheReader();
    const double floodEnd = Feed(slowing, 1000, 6000, 1);
    const double slowEnd = Feed(slowing, floodEnd + 30, 1100, 30);
    EXPECT_NEAR(IntervalAfterUpdate(slowing, slowEnd + 1), 40, 0.5);

    UpdateRhythm paused = FromTheReader();
    const double end = Feed(paused, 1000, 6000, 1);
    // After a quarter of a second without rows, a burst is no flood.
    const double burstEnd = Feed(paused, end + 250, 4500, 1);
    EXPECT_NEAR(IntervalAfterUpdate(paused, burstEnd + 1), 40, 0.5);
}
