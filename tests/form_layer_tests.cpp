// The form layer's own bookkeeping in this process: what a main form leaves behind, how many
// forms one thread can hold, the clipboard text's size, and the list's context menu as the
// system holds it.
#include "forms/clipboard_text.h"
#include "forms/message_guard.h"
#include "forms/window_table.h"
#include "support/own_list.h"
#include "support/screen_pixels.h"
#include "support/test_windows.h"
#include "support/viewer_driver.h"
#include "viewer/form1.h"
#include "viewer/optional_columns.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

void Pump(DWORD ms) {
    testing_support::WaitUntil([] { return false; }, ms);
}

} // namespace

TEST(FormLifetime, AMainFormLeavesNoTimerBehind) {
    for (int i = 0; i < 20; ++i) {
        auto form = std::make_unique<TForm1>(10);
        ASSERT_TRUE(form->CreateHandle(true, false));
        form->DestroyHandle();
    }
    // What the forms' ends posted for a loop that is not running here.
    MSG message;
    while (PeekMessageW(&message, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE)) {
    }
    int timers = 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 500) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_TIMER && message.hwnd == nullptr)
                ++timers;
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
    EXPECT_EQ(timers, 0) << "thread timers still wake a loop that has ended";
}

TEST(FormLifetime, ManyFormsOnOneThreadAreEachWholeAndLeaveNoWindow) {
    // Each viewer form binds its window, its buttons, its list and the list's header.
    std::vector<std::unique_ptr<TForm1>> forms;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        forms.push_back(std::make_unique<TForm1>(10));
        ASSERT_TRUE(forms.back()->CreateHandle(i == 0, false));
        const HWND list = forms.back()->ListView1->Handle();
        const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        ASSERT_NE(header, nullptr);
        EXPECT_NE(GetWindowLongPtrW(header, GWLP_WNDPROC), GetClassLongPtrW(header, GCLP_WNDPROC))
            << "the header is guarded";
        EXPECT_TRUE(forms.back()->ListView1->Guarded());
    }
    for (auto &form : forms)
        form->DestroyHandle();
    forms.clear();
    EXPECT_EQ(FindWindowW(L"TForm1", nullptr), nullptr) << "no window outlives its form";
}

TEST(ClipboardText, ItsLengthIsCountedOrRefusedWhenNoMemoryCouldHoldIt) {
    struct Case {
        const char *name;
        std::size_t lines;
        int columns;
        std::size_t cellChars;
        std::optional<std::size_t> length;
    };
    const Case cases[] = {
        {"two lines of two cells", 2, 2, 3, (3 + 1) * 2 * 2 + 2},
        {"a cell is cut to 1024", 1, 1, 5000, 1024 + 2},
        {"no lines", 0, 3, 7, 0},
        // 2^21 lines of one full cell: just past the 2^31 characters that one allocation of
        // two bytes a character can hold on 32 bits, where a doubled length would wrap.
        {"past what memory holds", std::size_t{1} << 21, 1, 1024, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool written = false;
        const forms::TCellWriter cell = [&](std::size_t, int, wchar_t *out, std::size_t) {
            written = written || out != nullptr;
            return c.cellChars;
        };
        EXPECT_EQ(forms::ClipboardTextLength(c.lines, c.columns, cell), c.length);
        EXPECT_FALSE(written) << "counting writes nothing";
    }
}

namespace {

// The list's context menu, read while it is open and then closed.
struct MenuItem {
    std::wstring text;
    bool checked = false;
    bool grayed = false;
    std::vector<MenuItem> submenu;
};

std::vector<MenuItem> ReadMenu(HMENU menu) {
    std::vector<MenuItem> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MenuItem item;
        wchar_t text[64] = {};
        GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
        item.text = text;
        const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
        item.checked = (state & MF_CHECKED) != 0;
        item.grayed = (state & MF_GRAYED) != 0;
        if (HMENU sub = GetSubMenu(menu, i))
            item.submenu = ReadMenu(sub);
        items.push_back(item);
    }
    return items;
}

std::vector<MenuItem> g_menuRead;
int g_menusMade = 0;

void CALLBACK ReadOpenMenu(HWND, UINT, UINT_PTR, DWORD) {
    const HWND popup = FindWindowW(L"#32768", nullptr);
    if (popup == nullptr || !IsWindowVisible(popup))
        return;
    if (auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0)))
        g_menuRead = ReadMenu(menu);
    EndMenu();
}

LRESULT CALLBACK CountMenus(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && ClassOf(reinterpret_cast<HWND>(wParam)) == L"#32768")
        ++g_menusMade;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Opens the list's menu from the keyboard (press, then release) and reads it.
std::vector<MenuItem> OpenMenuByKey(HWND list, int &menusMade) {
    g_menuRead.clear();
    g_menusMade = 0;
    HHOOK hook = SetWindowsHookExW(WH_CBT, CountMenus, nullptr, GetCurrentThreadId());
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, ReadOpenMenu);
    SendMessageW(list, WM_KEYDOWN, VK_APPS, 0);
    SendMessageW(list, WM_KEYUP, VK_APPS, 0xC0000000);
    Pump(200);
    KillTimer(nullptr, timer);
    UnhookWindowsHookEx(hook);
    menusMade = g_menusMade;
    return g_menuRead;
}

} // namespace

TEST(ListMenu, TheMenuKeyOpensOneMenuOfCopiesAndColumnsCheckedByWhatTheyShow) {
    TForm1 form(10);
    // This process's windows stand for other programs' here.
    form.ShowEveryRow();
    ASSERT_TRUE(form.CreateHandle(true, false));
    ShowWindow(form.Handle(), SW_SHOW);
    testing_support::TestWindow window(L"MenuRow", L"t");
    PostMessageW(form.Handle(), WM_APP + 1, window.AsWParam(), 0);
    const HWND list = form.ListView1->Handle();
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return SendMessageW(list, LVM_GETNEXTITEM, -1, LVNI_SELECTED) == 0; }, 10000));
    // Only Window shown, the last of the choices.
    form.ListView1->OnColumnChosen(4);
    ASSERT_EQ(form.ListView1->Columns.Count(), 3);

    int made = 0;
    const std::vector<MenuItem> menu = OpenMenuByKey(list, made);
    EXPECT_EQ(made, 1) << "the key's release opens no second menu";
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    // The row's filters, then the filters on: none, as this process's rows are shown.
    const std::wstring texts[] = {L"Copy",
                                  L"Copy all rows",
                                  L"",
                                  L"Show only form_tests.exe",
                                  L"Hide form_tests.exe",
                                  L"Hide process " + pid,
                                  L"Hide class MenuRow",
                                  L"Hide rows so far",
                                  L"Show only process " + pid,
                                  L"Show all rows",
                                  L"Filters",
                                  L"",
                                  L"Highlight form_tests.exe",
                                  L"Highlight process " + pid,
                                  L"Highlight class MenuRow",
                                  L"Highlights",
                                  L"",
                                  L"Find...",
                                  L"",
                                  L"Columns"};
    ASSERT_EQ(menu.size(), std::size(texts));
    for (std::size_t i = 0; i < menu.size(); ++i) {
        EXPECT_EQ(menu[i].text, texts[i]);
        if (!texts[i].empty()) { // separators aside
            // "Filters" offers the viewer's own filter back even while none is on; with no
            // highlight on, "Highlights" has nothing to offer.
            EXPECT_EQ(menu[i].grayed, texts[i] == L"Show all rows" || texts[i] == L"Highlights")
                << testing::PrintToString(texts[i]);
        }
    }
    EXPECT_TRUE(menu[0].submenu.empty());
    EXPECT_TRUE(menu[1].submenu.empty());
    const std::vector<MenuItem> &columns = menu.back().submenu;
    ASSERT_EQ(columns.size(), std::size(kOptionalColumns));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(columns[i].text, kOptionalColumns[i].menuText);
        EXPECT_EQ(columns[i].checked, kOptionalColumns[i].field == kWindowField);
    }
    form.DestroyHandle();
}

TEST(ListColumns, ColumnsRightOfARemovedOneKeepTheirOwnValues) {
    TForm1 form(10);
    // This process's windows stand for other programs' here.
    form.ShowEveryRow();
    ASSERT_TRUE(form.CreateHandle(true, false));
    testing_support::TestWindow window(L"ColumnsRow", L"title");
    PostMessageW(form.Handle(), WM_APP + 1, window.AsWParam(), 0);
    const HWND list = form.ListView1->Handle();
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 1; }, 10000));
    const auto cell = [&](int column) {
        wchar_t text[64] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
        return std::wstring(text);
    };
    wchar_t handle[16] = {};
    FormatNumber(static_cast<std::uint32_t>(window.AsWParam()), 16, 8, handle);
    const std::wstring thread = std::to_wstring(GetCurrentThreadId());
    const std::wstring process = std::to_wstring(GetCurrentProcessId());
    // PID, Thread and Window shown, then PID removed, then Thread.
    for (int choice : {2, 3, 4})
        form.ListView1->OnColumnChosen(choice);
    EXPECT_EQ(cell(2), process);
    EXPECT_EQ(cell(3), thread);
    EXPECT_EQ(cell(4), handle);
    form.ListView1->OnColumnChosen(2);
    EXPECT_EQ(cell(0), L"ColumnsRow");
    EXPECT_EQ(cell(1), L"title");
    EXPECT_EQ(cell(2), thread);
    EXPECT_EQ(cell(3), handle);
    form.ListView1->OnColumnChosen(3);
    EXPECT_EQ(cell(2), handle);
    EXPECT_EQ(form.ListView1->Columns.Count(), 3);
    form.DestroyHandle();
}

namespace {

int g_headerPaints = 0;
HWND g_header = nullptr;

LRESULT CALLBACK CountHeaderPaints(int code, WPARAM wParam, LPARAM lParam) {
    const auto *sent = reinterpret_cast<const CWPSTRUCT *>(lParam);
    if (code == HC_ACTION && sent->hwnd == g_header && sent->message == WM_PAINT)
        ++g_headerPaints;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

TEST(ListFilterDrawing, WhatTheHeaderHadYetToPaintIsPaintedWhenTheFiltersChange) {
    TForm1 form(10);
    ASSERT_TRUE(form.CreateHandle(true, false));
    ShowWindow(form.Handle(), SW_SHOW);
    UpdateWindow(form.Handle());
    g_header = reinterpret_cast<HWND>(SendMessageW(form.ListView1->Handle(), LVM_GETHEADER, 0, 0));
    ASSERT_NE(g_header, nullptr);
    // As a menu that covered the header and went leaves it.
    InvalidateRect(g_header, nullptr, TRUE);
    g_headerPaints = 0;
    HHOOK hook =
        SetWindowsHookExW(WH_CALLWNDPROC, CountHeaderPaints, nullptr, GetCurrentThreadId());
    form.ShowEveryRow(); // the filters change: every row is decided again
    UnhookWindowsHookEx(hook);
    EXPECT_GE(g_headerPaints, 1) << "the header's pending paint was dropped";
    RECT pending;
    EXPECT_FALSE(GetUpdateRect(g_header, &pending, FALSE));
    form.DestroyHandle();
}

TEST(ListFilterDrawing, AFilterThatTakesAwayTheScrollBarLeavesNothingOfItOnScreen) {
    TForm1 form(100);
    // This process's windows stand for other programs' here.
    form.ShowEveryRow();
    ASSERT_TRUE(form.CreateHandle(true, false));
    ShowWindow(form.Handle(), SW_SHOW);
    const HWND list = form.ListView1->Handle();
    // More rows than a page, then one row of another class: the bar shows.
    std::vector<std::unique_ptr<testing_support::TestWindow>> windows;
    for (int i = 0; i < 31; ++i) {
        windows.push_back(
            std::make_unique<testing_support::TestWindow>(i < 30 ? L"Many" : L"Few", L"t"));
        PostMessageW(form.Handle(), WM_APP + 1, windows.back()->AsWParam(), 0);
    }
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 31; }, 10000));
    UpdateWindow(form.Handle());
    ASSERT_NE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL, 0);
    // "Hide class Many", chosen on the first row: one row is left, and no bar.
    HMENU menu = CreatePopupMenu();
    constexpr UINT kFirst = 0x100;
    form.ListView1->OnRowMenu(menu, kFirst, 0);
    const int hide = testing_support::MenuCommandOf(menu, kFirst, L"Hide class Many");
    DestroyMenu(menu);
    ASSERT_GE(hide, 0);
    form.ListView1->OnRowChosen(static_cast<UINT>(hide), 0);
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
    ASSERT_EQ(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL, 0);
    UpdateWindow(form.Handle());
    testing_support::WaitUntil([] { return false; }, 100);
    const std::vector<DWORD> shown = testing_support::ScreenPixelsWithChildren(list);
    // What the list, its frame and its header show after a full repaint.
    RedrawWindow(list, nullptr, nullptr,
                 RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const std::vector<DWORD> repainted = testing_support::ScreenPixelsWithChildren(list);
    ASSERT_EQ(shown.size(), repainted.size());
    EXPECT_EQ(testing_support::PixelsThatDiffer(shown, repainted), 0u)
        << "pixels left of what the filter took away";
    form.DestroyHandle();
}

TEST(FormLifetime, AControlDestroyedFirstUnbindsItselfAloneAndTheFormWorksOn) {
    TForm1 form(10);
    // This process's windows stand for other programs' here.
    form.ShowEveryRow();
    ASSERT_TRUE(form.CreateHandle(true, false));
    const HWND stop = form.Button2->Handle();
    const HWND start = form.Button1->Handle();
    const HWND list = form.ListView1->Handle();
    ASSERT_NE(forms::BoundTo(stop), nullptr);
    {
        const forms::OwnDestruction destroying(stop);
        DestroyWindow(stop);
    }
    EXPECT_EQ(forms::BoundTo(stop), nullptr) << "the destroyed window's binding is gone";
    for (HWND kept : {form.Handle(), start, list})
        EXPECT_NE(forms::BoundTo(kept), nullptr) << "the others keep theirs";
    // The form and its list still serve a report.
    testing_support::TestWindow window(L"AfterAControlWent", L"t");
    PostMessageW(form.Handle(), WM_APP + 1, window.AsWParam(), 0);
    EXPECT_TRUE(testing_support::WaitUntil(
        [&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 1; }, 10000));
    EXPECT_STREQ(form.ListView1->Items.CaptionOf(0), L"AfterAControlWent");
    form.DestroyHandle();
}
