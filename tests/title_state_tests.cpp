// What the title bar says, without a window: its rank of reasons and its pace.
#include "viewer/title_state.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring TitleOf(const TitleState &state) {
    wchar_t title[TitleState::kMaxChars];
    state.Compose(title);
    return title;
}

// A title with the reasons it may give set as `full`, `notStarted` and `gone` say.
TitleState With(bool full, bool notStarted, std::uint64_t gone) {
    TitleState state;
    if (full)
        state.SetListFull();
    state.SetNotStarted(notStarted);
    state.AddGone(gone);
    return state;
}

} // namespace

TEST(TitleStateTest, AFullListRanksAboveAFailedStartWhichRanksAboveTheGoneCount) {
    struct Case {
        bool full;
        bool notStarted;
        std::uint64_t gone;
        const wchar_t *title;
    };
    const Case cases[] = {
        {false, false, 0, L"Form1"},
        {false, false, 1, L"Form1 - 1 gone before read"},
        {false, false, 1234567, L"Form1 - 1234567 gone before read"},
        {false, true, 0, L"Form1 - not started: hook in use"},
        {false, true, 5, L"Form1 - not started: hook in use"},
        {true, true, 5, L"Form1 - list full"},
        {true, false, 0, L"Form1 - list full"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TitleOf(With(c.full, c.notStarted, c.gone)), c.title);
    TitleState largest;
    largest.AddGone(~std::uint64_t{0});
    EXPECT_EQ(TitleOf(largest), L"Form1 - 18446744073709551615 gone before read");
}

TEST(TitleStateTest, ANewCountWaitsForTheIntervalSinceTheTitleWasLastShown) {
    TitleState state;
    EXPECT_EQ(state.WaitBeforeShowing(12345), 0u) << "never shown: at once";
    state.Shown(1000);
    EXPECT_FALSE(state.Behind());
    state.AddGone(2);
    EXPECT_TRUE(state.Behind());
    EXPECT_EQ(state.WaitBeforeShowing(1000), 100u);
    EXPECT_EQ(state.WaitBeforeShowing(1060), 40u);
    EXPECT_EQ(state.WaitBeforeShowing(1100), 0u);
    state.Shown(1100);
    EXPECT_FALSE(state.Behind());
    // Across the tick count's wrap.
    state.Shown(0xFFFFFFF0u);
    EXPECT_EQ(state.WaitBeforeShowing(0x10u), 100u - 0x20u);
}

TEST(TitleStateTest, RowsTheUsersFiltersHideAreSaidBelowAFullListAndAFailedStartAndBesideTheGone) {
    struct Case {
        bool full;
        bool notStarted;
        std::uint64_t gone;
        std::size_t shown;
        std::size_t counted;
        wchar_t separator;
        const wchar_t *title;
    };
    const Case cases[] = {
        {false, false, 0, 5000, 5000, L',', L"Form1"},
        {false, false, 0, 120, 5000, L',', L"Form1 - 120 of 5,000 shown"},
        {false, false, 0, 0, 1, L',', L"Form1 - 0 of 1 shown"},
        {false, false, 0, 999, 1000, L'.', L"Form1 - 999 of 1.000 shown"},
        {false, false, 0, 123456, 1234567, 0, L"Form1 - 123456 of 1234567 shown"},
        {false, false, 3, 5000, 5000, L',', L"Form1 - 3 gone before read"},
        {false, false, 12345, 120, 5000, L',', L"Form1 - 120 of 5000, 12345 gone"},
        {false, true, 3, 120, 5000, L',', L"Form1 - not started: hook in use"},
        {true, false, 3, 120, 5000, L',', L"Form1 - list full"},
    };
    for (const Case &c : cases) {
        TitleState state = With(c.full, c.notStarted, c.gone);
        state.SetThousandsSeparator(c.separator);
        state.SetShown(c.shown, c.counted);
        EXPECT_EQ(TitleOf(state), c.title);
    }
    TitleState largest;
    largest.AddGone(~std::uint64_t{0});
    largest.SetShown(~std::size_t{0} - 1, ~std::size_t{0});
    EXPECT_EQ(TitleOf(largest), L"Form1 - 4294967294 of 4294967295, 18446744073709551615 gone");
}

TEST(TitleStateTest, ANewShownCountWaitsForTheIntervalAsANewGoneCountDoes) {
    TitleState state;
    state.SetShown(10, 10);
    state.Shown(1000);
    EXPECT_FALSE(state.Behind());
    state.SetShown(4, 10);
    EXPECT_TRUE(state.Behind());
    EXPECT_EQ(state.WaitBeforeShowing(1030), 70u);
    state.Shown(1100);
    EXPECT_FALSE(state.Behind());
    state.SetShown(4, 11);
    EXPECT_TRUE(state.Behind()) << "a new row counted, none shown";
}
