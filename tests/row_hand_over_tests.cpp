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
    EXPECT_TRUE(rows.Put(SomeRow(), later()));
    EXPECT_FALSE(rows.Take().ReaderCaughtUp());
    EXPECT_TRUE(rows.CaughtUp(later())) << "the receiver must be woken to learn it";
    EXPECT_FALSE(rows.CaughtUp(later())) << "a wake-up is on its way already";
    EXPECT_TRUE(rows.Take().ReaderCaughtUp());
    EXPECT_FALSE(rows.CaughtUp(later())) << "told already";

    // Rows the reader caught up with before they were taken say so themselves: no wake-up more.
    EXPECT_TRUE(rows.Put(SomeRow(), later()));
    EXPECT_FALSE(rows.CaughtUp(later()));
    EXPECT_TRUE(rows.Take().ReaderCaughtUp());

    // A wake-up that could not be sent is owed, and tried again.
    EXPECT_TRUE(rows.Put(SomeRow(), later()));
    EXPECT_FALSE(rows.Take().ReaderCaughtUp());
    EXPECT_TRUE(rows.CaughtUp(later()));
    rows.WakeFailed();
    EXPECT_TRUE(rows.TakeOwedWake());
    EXPECT_TRUE(rows.Take().ReaderCaughtUp());
    EXPECT_FALSE(rows.TakeOwedWake());

    // A report read after the reader caught up makes its rows unread again.
    EXPECT_TRUE(rows.CountGone(later()));
    EXPECT_FALSE(rows.Take().ReaderCaughtUp());
}

TEST(RowHandOverTest,
     WhileTheReaderIsBehindTheReceiverIsWokenAtMostOnceAGapAndAtOnceWhenItCatchesUp) {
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
    ASSERT_EQ(wakes.size(), 5u) << "the first report at once, then one a gap";
    for (std::size_t i = 1; i < wakes.size(); ++i)
        EXPECT_EQ(wakes[i] - wakes[i - 1], RowHandOver::kWakeGapMs) << i;
    // The reader has read its queue: what waits is taken now, not a gap later.
    EXPECT_TRUE(rows.CaughtUp(1501));
    const RowHandOver::Batch rest = rows.Take();
    std::size_t taken = 0;
    rest.ForEach([&](ReadRow &) { ++taken; });
    EXPECT_GT(taken, 0u);
    EXPECT_GT(rows.TakeGone(), 0u);
    // A quiet spell, then one report: at once.
    EXPECT_FALSE(rows.CaughtUp(1502)) << "nothing waits";
    EXPECT_TRUE(rows.Put(SomeRow(), 1502 + RowHandOver::kWakeGapMs));
    rows.Take();
    // One more right after that wake-up waits for no gap once the reader has read its queue.
    EXPECT_TRUE(rows.CaughtUp(1503 + RowHandOver::kWakeGapMs));
    rows.Take();
    EXPECT_FALSE(rows.Put(SomeRow(), 1504 + RowHandOver::kWakeGapMs));
    EXPECT_TRUE(rows.CaughtUp(1505 + RowHandOver::kWakeGapMs)) << "the row would wait unseen";
}
