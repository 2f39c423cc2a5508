// Rows on their way from the reader to the window's thread: whether the receiver learns that the
// reader has read its queue, which lets the last rows of a backlog come at the usual pace.
#include "viewer/row_hand_over.h"

#include <gtest/gtest.h>

namespace {

ReadRow SomeRow() {
    ReadRow row{};
    row.Process.Handle = nullptr;
    return row;
}

} // namespace

TEST(RowHandOverTest, TheReceiverLearnsOnceThatTheReaderHasReadItsQueue) {
    // Rows taken while the reader was still behind them: it wakes the receiver once it has read
    // its queue, and the next batch, empty, says so.
    RowHandOver rows(10);
    EXPECT_TRUE(rows.Put(SomeRow()));
    EXPECT_FALSE(rows.Take().ReaderCaughtUp());
    EXPECT_TRUE(rows.CaughtUp()) << "the receiver must be woken to learn it";
    EXPECT_FALSE(rows.CaughtUp()) << "a wake-up is on its way already";
    EXPECT_TRUE(rows.Take().ReaderCaughtUp());
    EXPECT_FALSE(rows.CaughtUp()) << "told already";

    // Rows the reader caught up with before they were taken say so themselves: no wake-up more.
    EXPECT_TRUE(rows.Put(SomeRow()));
    EXPECT_FALSE(rows.CaughtUp());
    EXPECT_TRUE(rows.Take().ReaderCaughtUp());

    // A wake-up that could not be sent is owed, and tried again.
    EXPECT_TRUE(rows.Put(SomeRow()));
    EXPECT_FALSE(rows.Take().ReaderCaughtUp());
    EXPECT_TRUE(rows.CaughtUp());
    rows.WakeFailed();
    EXPECT_TRUE(rows.TakeOwedWake());
    EXPECT_TRUE(rows.Take().ReaderCaughtUp());
    EXPECT_FALSE(rows.TakeOwedWake());

    // A report read after the reader caught up makes its rows unread again.
    EXPECT_TRUE(rows.CountGone());
    EXPECT_FALSE(rows.Take().ReaderCaughtUp());
}
