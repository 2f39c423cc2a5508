// The list's side of filtering, in this process: a row waits for its verdict in its place, and
// the title says both of its counts at the form's first width.
#include "support/own_list.h"
#include "support/test_windows.h"
#include "support/viewer_driver.h"
#include "viewer/form1.h"
#include "viewer/title_state.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::ShownCaptions;

bool StartsWith(const std::vector<std::wstring> &whole, const std::vector<std::wstring> &part) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

} // namespace

TEST(ListFilter, ARowWaitingForItsVerdictHoldsBackTheRowsAfterItAndNothingShownIsTakenAway) {
    TForm1 form(100);
    // This process's windows stand for other programs' here.
    form.ShowEveryRow();
    ASSERT_TRUE(form.CreateHandle(true, false));
    bool decided = false;
    form.ListView1->OnFilterRow = [&](std::size_t row) {
        const std::wstring caption = form.ListView1->Items.CaptionOf(row);
        if (caption.rfind(L"Late", 0) != 0)
            return forms::RowVerdict::Shown;
        if (!decided)
            return forms::RowVerdict::Undecided;
        return caption == L"LateHidden" ? forms::RowVerdict::Hidden : forms::RowVerdict::Shown;
    };
    std::vector<std::unique_ptr<testing_support::TestWindow>> windows;
    for (const wchar_t *name : {L"A", L"LateHidden", L"B", L"LateShown", L"C"}) {
        windows.push_back(std::make_unique<testing_support::TestWindow>(name, L"t"));
        PostMessageW(form.Handle(), WM_APP + 1, windows.back()->AsWParam(), 0);
    }
    const HWND list = form.ListView1->Handle();
    const std::vector<std::wstring> final = {L"A", L"B", L"LateShown", L"C"};
    std::vector<std::vector<std::wstring>> seen;
    testing_support::WaitUntil(
        [&] {
            seen.push_back(ShownCaptions(list));
            return false;
        },
        400);
    EXPECT_EQ(ShownCaptions(list), std::vector<std::wstring>{L"A"}) << "B waits behind its elder";
    decided = true;
    form.ListView1->RowsMayBeDecided();
    testing_support::WaitUntil(
        [&] {
            seen.push_back(ShownCaptions(list));
            return seen.back() == final;
        },
        10000);
    EXPECT_EQ(ShownCaptions(list), final);
    // Every state on the way was the start of the last: no row shown and then taken away, none
    // out of its place.
    for (const std::vector<std::wstring> &shown : seen)
        EXPECT_TRUE(StartsWith(final, shown)) << testing::PrintToString(shown);
    EXPECT_EQ(form.ListView1->CountedRowCount(), 5u);
    EXPECT_EQ(form.ListView1->ShownRowCount(), 4u);
    form.DestroyHandle();
}

TEST(ListFilter, TheTitleSaysBothCountsWithinTheTitleBarAtTheFormsFirstWidth) {
    TForm1 form(100);
    ASSERT_TRUE(form.CreateHandle(true, false));
    RECT window;
    GetWindowRect(form.Handle(), &window);
    // What the title bar leaves for the text: the frame, the icon and three buttons aside.
    const int available = (window.right - window.left) - 2 * GetSystemMetrics(SM_CXFRAME) -
                          GetSystemMetrics(SM_CXSMICON) - 3 * GetSystemMetrics(SM_CXSIZE) - 8;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
    const HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
    const HDC dc = GetDC(form.Handle());
    const HGDIOBJ before = SelectObject(dc, font);
    // The largest counts a list of the viewer's size gives before it is full (and says so
    // instead), beside a large gone count.
    TitleState state;
    state.SetShown(199'998, 199'999);
    state.AddGone(99'999);
    wchar_t title[TitleState::kMaxChars];
    state.Compose(title);
    SIZE size{};
    GetTextExtentPoint32W(dc, title, static_cast<int>(wcslen(title)), &size);
    SelectObject(dc, before);
    ReleaseDC(form.Handle(), dc);
    DeleteObject(font);
    EXPECT_EQ(std::wstring(title), L"Form1 - 199998 of 199999, 99999 gone");
    EXPECT_LE(size.cx, available) << testing::PrintToString(std::wstring(title));
    form.DestroyHandle();
}

TEST(ListHighlight, RowsStandOutInTheTooltipsColoursOrWhereTheyAreTheListsInTheSelectionsQuarter) {
    struct Case {
        const char *name;
        forms::SystemColours colours;
        forms::HighlightColours drawn;
    };
    const Case cases[] = {
        {"the classic theme: pale yellow",
         {RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 225), RGB(0, 0, 0), RGB(10, 36, 106)},
         {RGB(0, 0, 0), RGB(255, 255, 225)}},
        {"high contrast: its own pair",
         {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0) + 1, RGB(255, 255, 0), RGB(26, 235, 255)},
         {RGB(255, 255, 0), RGB(0, 0, 0) + 1}},
        {"Wine's colours: the tooltip's is the window's",
         {RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(48, 150, 250)},
         {RGB(0, 0, 0), RGB(203, 228, 253)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const forms::HighlightColours drawn = forms::HighlightColoursFor(c.colours);
        EXPECT_EQ(drawn.text, c.drawn.text);
        EXPECT_EQ(drawn.background, c.drawn.background);
    }
}
