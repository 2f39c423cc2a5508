// Rows on their way from the reader to the window's thread: whether the receiver learns that the
// reader has read its queue, which lets the last rows of a backlog come at the usual pace.
#include "viewer/row_hand_over.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

ReadRow SomeRow() {
    ReadRow row{};
    row.Process.Handle = nullptr;
    return row;
}

} // namespace

TEST(RowHandOverTest, TheReceiverLearnsOnceThatTheReaderHasReadItsQueue) {
    // Rows taken while the reader was still behind them: it wakes the receiver once it has read
    // its queue, and the next batch, empty, says so. (Each step a wake-up gap after the last.)
    RowHandOver rows(10);
    std::uint32_t now = 0;
    const auto later = [&] { return now += RowHandOver::kWakeGapMs; };
    EXPECT_FALSE(rows.Put(SomeRow(), now)) << "the first row waits a gap";
    EXPECT_TRUE(rows.Put(SomeRow(), later()));
    EXPECT_FALSE(rows.Take().ReaderCaughtUp());
    EXPECT_TRUE(rows.CaughtUp(later())) << "the receiver must be woken to learn it";
    EXPECT_FALSE(rows.CaughtUp(later())) << "a wake-up is on its way already";
    EXPECT_TRUE(rows.Take().ReaderCaughtUp());
    EXPECT_FALSE(rows.CaughtUp(later())) << "told already";

    // Rows the reader caught up with before they were taken say so themselves: no wake-up more.
    EXPECT_FALSE(rows.Put(SomeRow(), later()));
    EXPECT_TRUE(rows.CaughtUp(later())) << "what waits is taken now, not a gap later";
    EXPECT_TRUE(rows.Take().ReaderCaughtUp());
    EXPECT_FALSE(rows.CaughtUp(later()));

    // A wake-up that could not be sent is owed, and tried again.
    EXPECT_FALSE(rows.Put(SomeRow(), later()));
    EXPECT_TRUE(rows.Put(SomeRow(), later()));
    EXPECT_FALSE(rows.Take().ReaderCaughtUp());
    EXPECT_TRUE(rows.CaughtUp(later()));
    rows.WakeFailed();
    EXPECT_TRUE(rows.TakeOwedWake());
    EXPECT_TRUE(rows.Take().ReaderCaughtUp());
    EXPECT_FALSE(rows.TakeOwedWake());

    // A report read after the reader caught up makes its rows unread again.
    EXPECT_FALSE(rows.CountGone(later()));
    EXPECT_FALSE(rows.Take().ReaderCaughtUp());
}

TEST(RowHandOverTest, WhileTheReaderIsBehindWhatItReadWaitsAGapAndIsTakenAtOnceWhenItCatchesUp) {
    // A flood: a report every millisecond, and a receiver that takes what it is woken for at
    // once. Rows and gone windows alike.
    RowHandOver rows(100000);
    std::vector<std::uint32_t> wakes;
    for (std::uint32_t now = 1000; now < 1500; ++now) {
        const bool wake = now % 3 == 0 ? rows.CountGone(now) : rows.Put(SomeRow(), now);
        if (wake) {
            wakes.push_back(now);
            rows.Take();
            rows.TakeGone();
        }
    }
    // Each time from the first report after the last was taken, which comes a millisecond later.
    ASSERT_EQ(wakes.size(), 9u);
    EXPECT_EQ(wakes[0] - 1000, RowHandOver::kWakeGapMs) << "the first report waits too";
    for (std::size_t i = 1; i < wakes.size(); ++i)
        EXPECT_EQ(wakes[i] - wakes[i - 1], RowHandOver::kWakeGapMs + 1) << i;
    // The reader has read its queue: what waits is taken now, not a gap later.
    EXPECT_TRUE(rows.CaughtUp(1501));
    const RowHandOver::Batch rest = rows.Take();
    std::size_t taken = 0;
    rest.ForEach([&](ReadRow &) { ++taken; });
    EXPECT_GT(taken, 0u);
    EXPECT_GT(rows.TakeGone(), 0u);
    // A quiet spell, then one report: taken as soon as the reader has read its queue.
    EXPECT_FALSE(rows.CaughtUp(1502)) << "nothing waits";
    EXPECT_FALSE(rows.Put(SomeRow(), 1502 + RowHandOver::kWakeGapMs)) << "more may follow";
    EXPECT_TRUE(rows.CaughtUp(1503 + RowHandOver::kWakeGapMs)) << "the row would wait unseen";
    rows.Take();
    EXPECT_FALSE(rows.CaughtUp(1504 + RowHandOver::kWakeGapMs)) << "told with the row";
}
