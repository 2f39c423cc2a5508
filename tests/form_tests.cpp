// Our form layer in this process, with the viewer's own window resource: the settings of the
// form that no other program can read (its place, font and colour), and the limits of its list.
#include "forms/form.h"
#include "forms/row_store.h"
#include "support/held_thread.h"
#include "support/own_list.h"
#include "support/test_windows.h"
#include "support/viewer_driver.h"
#include "viewer/form1.h"
#include "viewer/form1_resource.h"
#include "viewer/optional_columns.h"
#include "viewer/program_names.h"
#include "viewer/window_facts.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The viewer's form with one of its buttons, as the viewer makes it.
class ProbeForm : public forms::TForm {
public:
    ProbeForm() : TForm(kForm1Resource) { button = AddButton(kButton1Resource, nullptr); }
    forms::TButton *button;
};

} // namespace

TEST(Form1Resource, MainFormIsCentredInItsFontAndColour) {
    ProbeForm form;
    ASSERT_TRUE(form.CreateHandle(true, true));
    HWND window = form.Handle();

    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2)
        << "centred, not at the resource's Left 391";
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2)
        << "centred, not at the resource's Top 193";

    const auto font =
        reinterpret_cast<HFONT>(SendMessageW(form.button->Handle(), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr) << "children take the form's font";
    LOGFONTW logFont{};
    ASSERT_EQ(GetObjectW(font, sizeof(logFont), &logFont), static_cast<int>(sizeof(logFont)));
    EXPECT_STREQ(logFont.lfFaceName, L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF");
    EXPECT_EQ(logFont.lfHeight, -12);
    EXPECT_EQ(logFont.lfCharSet, SHIFTJIS_CHARSET);

    EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND)),
              GetSysColorBrush(COLOR_BTNFACE))
        << "clBtnFace";
    form.DestroyHandle();
}

TEST(RowStoreLimits, RefusesPastItsLimitsAndKeepsWhatItHas) {
    forms::RowStore store(2);
    ASSERT_TRUE(store.Append().has_value());
    EXPECT_TRUE(store.SetCaption(0, L"first"));
    EXPECT_FALSE(store.SetCaption(1, L"no such row")) << "past the rows";
    EXPECT_FALSE(store.SetSubItem(5, L"no such row"));
    ASSERT_TRUE(store.Append().has_value());
    EXPECT_FALSE(store.Append().has_value()) << "past the row limit";
    EXPECT_TRUE(store.Full());
    EXPECT_EQ(store.Count(), 2u);

    // Captions edited over and over: the text budget of two rows runs out, the rows stay.
    const std::wstring longText(30000, L'x');
    int stored = 0;
    while (stored < 100 && store.SetCaption(1, longText))
        ++stored;
    EXPECT_LT(stored, 100) << "edits are bounded";
    EXPECT_STREQ(store.Caption(0), L"first");
    EXPECT_EQ(std::wstring(store.Caption(1)), longText);
}

namespace {

// No more memory for anything large in this process while it lives: every free range of the
// address space is reserved, then whatever else the system would still hand out (Wine keeps
// ranges of its own), then the heap's own room for blocks of 64 KB. A few small blocks remain.
class ExhaustedAddressSpace {
public:
    ExhaustedAddressSpace() {
        MEMORY_BASIC_INFORMATION region{};
        for (auto *address = reinterpret_cast<char *>(0x10000);
             VirtualQuery(address, &region, sizeof(region)) == sizeof(region);
             address = static_cast<char *>(region.BaseAddress) + region.RegionSize) {
            // Reservations begin on the 64 KB grain; what lies before it nobody can have.
            const auto base = reinterpret_cast<UINT_PTR>(region.BaseAddress);
            const UINT_PTR start = (base + 0xFFFF) & ~static_cast<UINT_PTR>(0xFFFF);
            const UINT_PTR end = base + region.RegionSize;
            if (region.State == MEM_FREE && start < end)
                Keep(VirtualAlloc(reinterpret_cast<void *>(start), end - start, MEM_RESERVE,
                                  PAGE_NOACCESS));
        }
        for (SIZE_T size : {SIZE_T{16} << 20, SIZE_T{1} << 20, SIZE_T{64} << 10}) {
            while (Keep(VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS))) {
            }
        }
        while (taken_ < kMax && (blocks_[taken_] = std::malloc(64 * 1024)) != nullptr)
            ++taken_;
    }
    ~ExhaustedAddressSpace() {
        for (int i = 0; i < taken_; ++i)
            std::free(blocks_[i]);
        for (int i = 0; i < reserved_; ++i)
            VirtualFree(ranges_[i], 0, MEM_RELEASE);
    }
    ExhaustedAddressSpace(const ExhaustedAddressSpace &) = delete;
    ExhaustedAddressSpace &operator=(const ExhaustedAddressSpace &) = delete;

private:
    bool Keep(void *range) {
        if (range == nullptr || reserved_ >= kMax)
            return false;
        ranges_[reserved_++] = range;
        return true;
    }

    static constexpr int kMax = 8192;
    void *ranges_[kMax];
    void *blocks_[kMax];
    int reserved_ = 0;
    int taken_ = 0;
};

} // namespace

TEST(RowStoreLimits, OutOfMemoryRefusesTheRowRatherThanShowingItBlank) {
    forms::RowStore store(200000);
    const std::wstring className(256, L'c'), title(259, L't');
    ASSERT_TRUE(store.Append().has_value());
    ASSERT_TRUE(store.SetCaption(0, className));
    // The store's next text chunk becomes due within a few hundred rows; none can be had now.
    std::size_t added = 0;
    bool refused = false, allStored = true;
    {
        const ExhaustedAddressSpace exhausted;
        for (int i = 0; i < 1000 && !refused; ++i) {
            const std::optional<std::size_t> row = store.Append();
            if (!row) {
                refused = true;
                break;
            }
            ++added;
            allStored &= store.SetCaption(*row, className) && store.SetSubItem(*row, title);
        }
    }
    EXPECT_TRUE(refused) << "a row was refused once memory ran out";
    EXPECT_TRUE(store.Full());
    EXPECT_TRUE(allStored) << "every row that was taken has its texts";
    ASSERT_EQ(store.Count(), added + 1);
    for (std::size_t row = 0; row < store.Count(); ++row)
        EXPECT_EQ(std::wstring(store.Caption(row)), className) << row;
    EXPECT_FALSE(store.Append().has_value()) << "and stays full";
}

namespace {

class ListForm : public forms::TForm {
public:
    ListForm() : TForm(kForm1Resource) { list = AddListView(kListView1Resource); }
    forms::TListView *list;
};

LRESULT SendLabelEdit(forms::TListView &list, UINT code, int index, const wchar_t *text) {
    NMLVDISPINFOW edit{};
    edit.hdr.hwndFrom = list.Handle();
    edit.hdr.code = code;
    edit.item.iItem = index;
    edit.item.pszText = const_cast<wchar_t *>(text);
    return list.Notify(&edit.hdr);
}

} // namespace

TEST(ListViewIndexes, LabelEditsOfItemsWithoutARowAreRefused) {
    // Another program can raise the control's count and ask it to edit any item.
    ListForm form;
    ASSERT_TRUE(form.CreateHandle(true, false));
    forms::TListView &list = *form.list;
    list.SetViewStyle(forms::TViewStyle::vsReport);
    list.Columns.Add();
    ASSERT_TRUE(list.Items.Add().has_value());
    list.Items.Item(0).SetCaption(L"row");
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return SendMessageW(list.Handle(), LVM_GETITEMCOUNT, 0, 0) == 1; }, 10000));
    SendMessageW(list.Handle(), LVM_SETITEMCOUNT, 50, 0);
    struct Case {
        UINT code;
        int index;
        LRESULT result;
    };
    const Case cases[] = {
        {LVN_BEGINLABELEDITW, 0, FALSE},                               // a row: the edit may begin
        {LVN_BEGINLABELEDITW, 20, TRUE},                               // no row: cancelled
        {LVN_ENDLABELEDITW, 20, FALSE},                                // no row: refused
        {LVN_ENDLABELEDITW, -1, FALSE},  {LVN_ENDLABELEDITW, 0, TRUE}, // a row: kept
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " at " + std::to_string(c.index));
        EXPECT_EQ(SendLabelEdit(list, c.code, c.index, L"edited"), c.result);
    }
    EXPECT_EQ(list.Items.Count(), 1u);
    EXPECT_EQ(list.Items.Item(0).Caption(), L"edited");
    form.DestroyHandle();
}

TEST(Form1ListLimit, AFullListKeepsItsRowsAndSaysSo) {
    // The viewer with a list of three rows at most.
    TForm1 form(3);
    // This process's windows stand for other programs' here.
    form.ShowEveryRow();
    ASSERT_TRUE(form.CreateHandle(true, false));
    std::vector<std::unique_ptr<testing_support::TestWindow>> windows;
    for (int i = 0; i < 5; ++i) {
        windows.push_back(std::make_unique<testing_support::TestWindow>(
            L"Limited" + std::to_wstring(i), L"title"));
        PostMessageW(form.Handle(), WM_APP + 1, windows.back()->AsWParam(), 0);
    }
    const auto caption = [&] {
        wchar_t text[128] = {};
        GetWindowTextW(form.Handle(), text, 128);
        return std::wstring(text);
    };
    // Handles the reports until the fourth is refused and the list is brought up to date.
    testing_support::WaitUntil(
        [&] {
            return caption().find(L"list full") != std::wstring::npos &&
                   SendMessageW(form.ListView1->Handle(), LVM_GETITEMCOUNT, 0, 0) == 3;
        },
        10000);
    ASSERT_EQ(form.ListView1->Items.Count(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(form.ListView1->Items.Item(i).Caption(), L"Limited" + std::to_wstring(i));
    EXPECT_EQ(SendMessageW(form.ListView1->Handle(), LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_NE(caption().find(L"list full"), std::wstring::npos) << caption();
    form.DestroyHandle();
}

namespace {

std::wstring CaptionOf(const forms::TForm &form) {
    wchar_t text[128] = {};
    GetWindowTextW(form.Handle(), text, 128);
    return text;
}

int ThreadsOfThisProcess() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    CloseHandle(snapshot);
    return count;
}

} // namespace

TEST(Form1Reader, NoThreadOrWindowOfTheReaderOutlivesTheForm) {
    const int threadsBefore = ThreadsOfThisProcess();
    {
        TForm1 form;
        ASSERT_TRUE(form.CreateHandle(true, false));
        form.Button1Click(nullptr);
        const HWND reader = FindWindowExW(HWND_MESSAGE, nullptr, L"TVelloranReader", nullptr);
        ASSERT_NE(reader, nullptr) << "the start made the reader";
        EXPECT_EQ(ThreadsOfThisProcess(), threadsBefore + 1);
        EXPECT_NE(GetWindowThreadProcessId(reader, nullptr), GetCurrentThreadId());
        form.DestroyHandle();
        EXPECT_FALSE(IsWindow(reader));
    }
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, L"TVelloranReader", nullptr), nullptr);
    EXPECT_EQ(ThreadsOfThisProcess(), threadsBefore);
}

TEST(Form1Caption, AFailedStartSaysSoUntilStopAndAFullListSaysSoAbove) {
    // Another process's claim on the desktop's hook, as another viewer holds it.
    HANDLE claim = CreateEventW(nullptr, TRUE, FALSE, L"HookCBTActivate.Owner");
    ASSERT_NE(claim, nullptr);
    TForm1 form(1);
    ASSERT_TRUE(form.CreateHandle(true, false));
    const std::wstring notStarted = L"Form1 - not started: hook in use";
    form.Button1Click(nullptr);
    EXPECT_EQ(CaptionOf(form), notStarted);
    form.Button2Click(nullptr);
    EXPECT_EQ(CaptionOf(form), L"Form1") << "StopHook puts the title back";

    form.Button1Click(nullptr);
    std::vector<std::unique_ptr<testing_support::TestWindow>> windows;
    for (int i = 0; i < 2; ++i) {
        windows.push_back(std::make_unique<testing_support::TestWindow>(L"Over", L"title"));
        PostMessageW(form.Handle(), WM_APP + 1, windows.back()->AsWParam(), 0);
    }
    testing_support::WaitUntil([&] { return CaptionOf(form) != notStarted; }, 10000);
    EXPECT_NE(CaptionOf(form).find(L"list full"), std::wstring::npos) << "the full list wins";
    form.Button2Click(nullptr);
    EXPECT_NE(CaptionOf(form).find(L"list full"), std::wstring::npos);
    form.DestroyHandle();
    CloseHandle(claim);
}

namespace {

int g_wakeUpsToRefuse = 0;

// A queue that refuses the first few posts, as a full one does on Windows.
BOOL WINAPI RefusingPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_wakeUpsToRefuse > 0) {
        --g_wakeUpsToRefuse;
        return FALSE;
    }
    return PostMessageW(window, message, wParam, lParam);
}

HWND ReaderWindow() {
    return FindWindowExW(HWND_MESSAGE, nullptr, L"TVelloranReader", nullptr);
}

// A window of class `className` that `helper`, another program, holds for a minute; null when
// it did not appear.
HWND AnotherProgramsWindow(testing_support::ChildProcess &helper, const wchar_t *className) {
    helper = testing_support::ChildProcess::Start(L"test_helper.exe",
                                                  std::wstring(L"hold ") + className + L" 60000");
    HWND window = nullptr;
    testing_support::WaitUntil(
        [&] { return (window = FindWindowW(className, nullptr)) != nullptr; }, 10000);
    return window;
}

std::vector<std::wstring> CaptionsOf(forms::TListView &list) {
    std::vector<std::wstring> captions;
    for (std::size_t i = 0; i < list.Items.Count(); ++i)
        captions.push_back(list.Items.Item(i).Caption());
    return captions;
}

// A wake-up that, once asked to, holds the reader until the test lets it go: the reports posted
// meanwhile wait in its queue, as behind a flood.
std::atomic<bool> g_holdNextWakeUp{false};
HANDLE g_readerHeld = nullptr;
HANDLE g_readerLetGo = nullptr;

BOOL WINAPI HoldingPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_holdNextWakeUp.exchange(false)) {
        SetEvent(g_readerHeld);
        WaitForSingleObject(g_readerLetGo, 30000);
    }
    return PostMessageW(window, message, wParam, lParam);
}

} // namespace

TEST(Form1Reader, AWakeUpThatIsRefusedIsOwedUntilOneIsTaken) {
    TForm1 form;
    ASSERT_TRUE(form.CreateHandle(true, false));
    ReportReader::PostWakeUp = RefusingPost;
    g_wakeUpsToRefuse = 3;
    form.Button1Click(nullptr);
    const HWND reader = ReaderWindow();
    ASSERT_NE(reader, nullptr);
    std::vector<std::unique_ptr<testing_support::TestWindow>> windows;
    std::vector<std::wstring> expected;
    const auto report = [&](int count) {
        for (int i = 0; i < count; ++i) {
            expected.push_back(L"Owed" + std::to_wstring(expected.size()));
            windows.push_back(std::make_unique<testing_support::TestWindow>(expected.back(), L"t"));
            PostMessageW(reader, WM_APP + 1, windows.back()->AsWParam(), 0);
        }
    };
    // One report, and nothing after it to bring a wake-up of its own.
    report(1);
    EXPECT_TRUE(
        testing_support::WaitUntil([&] { return form.ListView1->Items.Count() == 1; }, 10000))
        << "the row that waited behind the refused wake-ups";
    g_wakeUpsToRefuse = 1;
    report(3);
    EXPECT_TRUE(
        testing_support::WaitUntil([&] { return form.ListView1->Items.Count() == 4; }, 10000));
    EXPECT_EQ(CaptionsOf(*form.ListView1), expected) << "in order, none doubled";
    EXPECT_EQ(g_wakeUpsToRefuse, 0);
    ReportReader::PostWakeUp = PostMessageW;
    form.Button2Click(nullptr);
    form.DestroyHandle();
}

TEST(Form1Reader, BehindAFloodWhoseTheWindowWasIsReadOnlyWhereAColumnFilterOrHighlightNeedsIt) {
    testing_support::ChildProcess helper;
    const HWND foreign = AnotherProgramsWindow(helper, L"BehindAFlood");
    ASSERT_NE(foreign, nullptr);
    const std::wstring helperId = std::to_wstring(helper.Id());
    const std::wstring ownId = std::to_wstring(GetCurrentProcessId());
    g_readerHeld = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    g_readerLetGo = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const auto chooseColumn = [](TForm1 &form, int field) {
        for (UINT choice = 0; choice < std::size(kOptionalColumns); ++choice) {
            if (kOptionalColumns[choice].field == field)
                form.ListView1->OnColumnChosen(choice);
        }
    };
    // The first row's menu item "`verb` process <the helper's>".
    const auto chooseForTheHelpersProcess = [&](TForm1 &form, const std::wstring &verb) {
        HMENU menu = CreatePopupMenu();
        constexpr UINT kFirst = 0x100;
        form.ListView1->OnRowMenu(menu, kFirst, 0);
        const int command =
            testing_support::MenuCommandOf(menu, kFirst, verb + L" process " + helperId);
        DestroyMenu(menu);
        ASSERT_GE(command, 0);
        form.ListView1->OnRowChosen(static_cast<UINT>(command), 0);
    };
    struct Case {
        const char *wanting;
        std::function<void(TForm1 &)> want;
        bool wanted;
    };
    const Case cases[] = {
        {"nothing", [](TForm1 &) {}, false},
        {"the Thread column", [&](TForm1 &form) { chooseColumn(form, kThreadField); }, true},
        {"a process's highlight",
         [&](TForm1 &form) { chooseForTheHelpersProcess(form, L"Highlight"); }, true},
        {"a process's filter", [&](TForm1 &form) { chooseForTheHelpersProcess(form, L"Hide"); },
         true},
        {"a column shown and hidden again",
         [&](TForm1 &form) {
             chooseColumn(form, kProgramField);
             chooseColumn(form, kProgramField);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wanting);
        TForm1 form;
        // This process's windows stand for other programs' here.
        form.ShowEveryRow();
        ASSERT_TRUE(form.CreateHandle(true, false));
        ReportReader::PostWakeUp = HoldingPost;
        form.Button1Click(nullptr);
        const HWND reader = ReaderWindow();
        ASSERT_NE(reader, nullptr);
        const auto report = [&](HWND window) {
            PostMessageW(reader, WM_APP + 1, reinterpret_cast<WPARAM>(window), 0);
        };
        const auto rows = [&] { return form.ListView1->Items.Count(); };
        report(foreign);
        ASSERT_TRUE(testing_support::WaitUntil([&] { return rows() == 1; }, 10000));
        c.want(form);
        // Read once the reader has found its queue empty; it is then held in the wake-up.
        g_holdNextWakeUp = true;
        report(foreign);
        ASSERT_EQ(WaitForSingleObject(g_readerHeld, 10000), WAIT_OBJECT_0);
        // The first after a queue found empty is read in time, the rest behind it. The first is a
        // window of this process, whose quick read costs no call into another and does not count.
        const testing_support::TestWindow own(L"BehindAFloodOwn", L"own");
        for (const HWND window : {own.Handle(), foreign, foreign, foreign})
            report(window);
        Sleep(20); // they have waited
        SetEvent(g_readerLetGo);
        ASSERT_TRUE(testing_support::WaitUntil([&] { return rows() == 6; }, 10000));
        std::vector<std::wstring> processes;
        for (std::size_t row = 0; row < rows(); ++row) {
            wchar_t text[32] = {};
            const std::size_t length = form.ListView1->OnCellText(row, kProcessField, text, 32);
            processes.emplace_back(text, length);
        }
        const std::wstring behind = c.wanted ? helperId : L"";
        const std::vector<std::wstring> expected = {helperId, helperId, ownId,
                                                    behind,   behind,   behind};
        EXPECT_EQ(processes, expected);
        ReportReader::PostWakeUp = PostMessageW;
        form.Button2Click(nullptr);
        form.DestroyHandle();
    }
    CloseHandle(g_readerHeld);
    CloseHandle(g_readerLetGo);
}

TEST(Form1Copy, CtrlCCopiesTheSelectedRow) {
    TForm1 form;
    // This process's windows stand for other programs' here.
    form.ShowEveryRow();
    ASSERT_TRUE(form.CreateHandle(true, false));
    testing_support::TestWindow first(L"FirstRow", L"one"), second(L"SecondRow", L"two\tcells");
    PostMessageW(form.Handle(), WM_APP + 1, first.AsWParam(), 0);
    PostMessageW(form.Handle(), WM_APP + 1, second.AsWParam(), 0);
    const HWND list = form.ListView1->Handle();
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return SendMessageW(list, LVM_GETNEXTITEM, -1, LVNI_SELECTED) == 1; }, 10000));
    BYTE keys[256];
    ASSERT_TRUE(GetKeyboardState(keys));
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(list, WM_KEYDOWN, 'C', 0);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    std::wstring text;
    ASSERT_TRUE(OpenClipboard(nullptr));
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t *>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    EXPECT_EQ(text, L"SecondRow\ttwo cells\r\n");
    form.DestroyHandle();
}

TEST(Form1Reader, RowsTheHandOverRefusesAreSaidInTheTitleAsAFullList) {
    // The hand-over holds as many rows as the list: two here.
    TForm1 form(2);
    ASSERT_TRUE(form.CreateHandle(true, false));
    form.Button1Click(nullptr);
    const HWND reader = ReaderWindow();
    ASSERT_NE(reader, nullptr);
    std::vector<std::unique_ptr<testing_support::TestWindow>> windows;
    for (int i = 0; i < 3; ++i) {
        windows.push_back(
            std::make_unique<testing_support::TestWindow>(L"Waiting" + std::to_wstring(i), L"t"));
        PostMessageW(reader, WM_APP + 1, windows.back()->AsWParam(), 0);
    }
    // This thread takes nothing meanwhile: the third row finds the hand-over full.
    Sleep(500);
    ASSERT_TRUE(
        testing_support::WaitUntil([&] { return form.ListView1->Items.Count() == 2; }, 10000));
    EXPECT_TRUE(testing_support::WaitUntil(
        [&] { return CaptionOf(form).find(L"list full") != std::wstring::npos; }, 10000))
        << "the list itself refused nothing";
    form.Button2Click(nullptr);
    form.DestroyHandle();
}

TEST(Form1GoneCount, ReportsOfWindowsAlreadyGoneAreCountedInTheTitleBelowAFullList) {
    TForm1 form(2);
    // This process's windows stand for other programs' here.
    form.ShowEveryRow();
    ASSERT_TRUE(form.CreateHandle(true, false));
    const auto gone = [] {
        testing_support::TestWindow window(L"GoneBeforeRead", L"gone");
        const WPARAM handle = window.AsWParam();
        window.Destroy();
        return handle;
    };
    // Gone before the start: the hook, which reports a window destroyed while it runs, has none
    // of them to report.
    std::vector<WPARAM> goneBeforeTheStart;
    for (int i = 0; i < 7; ++i)
        goneBeforeTheStart.push_back(gone());
    form.Button1Click(nullptr);
    const HWND reader = ReaderWindow();
    ASSERT_NE(reader, nullptr);
    // Through the reader, as the hook reports, and straight to the form, as any program may.
    for (int i = 0; i < 3; ++i)
        PostMessageW(reader, WM_APP + 1, goneBeforeTheStart[i], 0);
    for (int i = 3; i < 5; ++i)
        PostMessageW(form.Handle(), WM_APP + 1, goneBeforeTheStart[i], 0);
    EXPECT_TRUE(testing_support::WaitUntil(
        [&] { return CaptionOf(form) == L"Form1 - 5 gone before read"; }, 10000))
        << testing::PrintToString(CaptionOf(form));
    EXPECT_EQ(form.ListView1->Items.Count(), 0u);

    // A full list says so above the count, and stays said as more are lost.
    std::vector<std::unique_ptr<testing_support::TestWindow>> windows;
    for (int i = 0; i < 3; ++i) {
        windows.push_back(
            std::make_unique<testing_support::TestWindow>(L"Kept" + std::to_wstring(i), L"t"));
        PostMessageW(reader, WM_APP + 1, windows.back()->AsWParam(), 0);
    }
    EXPECT_TRUE(
        testing_support::WaitUntil([&] { return CaptionOf(form) == L"Form1 - list full"; }, 10000))
        << testing::PrintToString(CaptionOf(form));
    PostMessageW(reader, WM_APP + 1, goneBeforeTheStart[5], 0);
    PostMessageW(form.Handle(), WM_APP + 1, goneBeforeTheStart[6], 0);
    testing_support::WaitUntil([] { return false; }, 400);
    EXPECT_EQ(CaptionOf(form), L"Form1 - list full");
    form.Button2Click(nullptr);
    form.DestroyHandle();
}

namespace {

std::uint64_t CreationTime(HANDLE process) {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(process, &created, &exited, &kernel, &user);
    return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// Looks names up as the form does, with its clock moved on `ms` each time, until `done`.
bool LookUpUntil(ProgramNames &names, DWORD &clockMs, const std::function<bool()> &done) {
    for (int i = 0; i < 50 && !done(); ++i) {
        clockMs += 250;
        names.LookUp(clockMs);
        Sleep(20);
    }
    return done();
}

} // namespace

TEST(ProgramNamesTest, ANameBelongsOnlyToTheProcessThatHeldTheNumberWhenTheRowWasRead) {
    using testing_support::ChildProcess;
    ProgramNames names(100);
    DWORD clockMs = 0;
    ChildProcess helper = ChildProcess::Start(L"test_helper.exe", L"hold ProgramNamesHeld 20000");
    ASSERT_TRUE(helper.Running());
    const DWORD id = helper.Id();
    const std::uint64_t created = CreationTime(helper.Handle());

    // A window read before this process was made was an earlier holder's of the number, both
    // when the process is first seen and once it is known.
    EXPECT_EQ(names.Find(id, created - 1), ProgramNames::kUnknown);
    const std::uint64_t whileRunning = UtcNow();
    const std::uint32_t found = names.Find(id, whileRunning);
    ASSERT_NE(found, ProgramNames::kUnknown);
    EXPECT_EQ(names.Find(id, created - 1), ProgramNames::kUnknown);
    // Read from the handle, at once.
    EXPECT_STREQ(names.Name(found), L"test_helper.exe");
    EXPECT_FALSE(names.NamePending(found));
    EXPECT_EQ(names.Find(id, UtcNow()), found) << "once per process, not once per row";

    // Ended: its own rows keep its name; a row read after its end is not its.
    helper.Kill();
    helper.Wait(5000);
    const std::uint64_t afterEnd = UtcNow() + 1;
    helper = ChildProcess();
    clockMs += 5000;
    names.LookUp(clockMs);
    EXPECT_EQ(names.Find(id, whileRunning), found);
    EXPECT_STREQ(names.Name(names.Find(id, afterEnd)), L"");

    // Ended right after it was seen: its name was read with its handle, and stays.
    ChildProcess brief = ChildProcess::Start(L"test_helper.exe", L"hold ProgramNamesBrief 20000");
    ASSERT_TRUE(brief.Running());
    const std::uint32_t briefFound = names.Find(brief.Id(), UtcNow());
    ASSERT_NE(briefFound, ProgramNames::kUnknown);
    brief.Kill();
    brief.Wait(5000);
    LookUpUntil(names, clockMs, [] { return false; });
    EXPECT_STREQ(names.Name(briefFound), L"test_helper.exe");
    EXPECT_FALSE(names.Holding()) << "let go of once ended";
}

TEST(RowStoreLimits, ANewRowIsTakenExactlyWhenAClassNameAndATitleOfTheLongestStillFit) {
    // The room a row needs: a class name of 256 and a title of 259 characters, each with its NUL.
    const std::wstring className(256, L'c'), title(259, L't');
    struct Case {
        std::size_t firstCaption; // leaves its chunk this many characters short of full
        bool taken;
    };
    constexpr std::size_t kChunk = 65536;
    const Case cases[] = {
        {kChunk - 517 - 1, true},  // exactly the room: taken without more memory
        {kChunk - 516 - 1, false}, // one character short: needs a chunk that cannot be had
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.firstCaption);
        forms::RowStore store(200000);
        ASSERT_TRUE(store.Append().has_value());
        ASSERT_TRUE(store.SetCaption(0, std::wstring(c.firstCaption, L'x')));
        const ExhaustedAddressSpace exhausted;
        const std::optional<std::size_t> row = store.Append();
        ASSERT_EQ(row.has_value(), c.taken);
        if (row) {
            EXPECT_TRUE(store.SetCaption(*row, className));
            EXPECT_TRUE(store.SetSubItem(*row, title));
            EXPECT_EQ(std::wstring(store.SubItem(*row)), title);
        }
    }
}

TEST(Form1ListLimit, ACaptionEditThatTheTextBudgetRefusesFillsTheList) {
    // Two rows' text budget; the first row and a long edit take nearly all of it.
    TForm1 form(2);
    // This process's windows stand for other programs' here.
    form.ShowEveryRow();
    ASSERT_TRUE(form.CreateHandle(true, false));
    testing_support::TestWindow first(L"EditedRow", L"t"), second(L"RefusedRow", L"t");
    PostMessageW(form.Handle(), WM_APP + 1, first.AsWParam(), 0);
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return SendMessageW(form.ListView1->Handle(), LVM_GETITEMCOUNT, 0, 0) == 1; },
        10000));
    const std::wstring edit(60000, L'e');
    ASSERT_EQ(SendLabelEdit(*form.ListView1, LVN_ENDLABELEDITW, 0, edit.c_str()), TRUE);
    EXPECT_EQ(SendLabelEdit(*form.ListView1, LVN_ENDLABELEDITW, 0, edit.c_str()), FALSE)
        << "past the budget";
    EXPECT_EQ(form.ListView1->Items.Item(0).Caption(), edit) << "the row as it was";
    PostMessageW(form.Handle(), WM_APP + 1, second.AsWParam(), 0);
    EXPECT_TRUE(
        testing_support::WaitUntil([&] { return CaptionOf(form) == L"Form1 - list full"; }, 10000))
        << testing::PrintToString(CaptionOf(form));
    EXPECT_EQ(form.ListView1->Items.Count(), 1u);
    form.DestroyHandle();
}

TEST(Form1Reader, AListOfOneRowGetsItsRowThroughTheReader) {
    TForm1 form(1);
    ASSERT_TRUE(form.CreateHandle(true, false));
    form.Button1Click(nullptr);
    ASSERT_NE(ReaderWindow(), nullptr);
    testing_support::TestWindow only(L"TheOnlyRow", L"t"), more(L"NoRoom", L"t");
    PostMessageW(ReaderWindow(), WM_APP + 1, only.AsWParam(), 0);
    EXPECT_TRUE(
        testing_support::WaitUntil([&] { return form.ListView1->Items.Count() == 1; }, 10000));
    PostMessageW(ReaderWindow(), WM_APP + 1, more.AsWParam(), 0);
    EXPECT_TRUE(
        testing_support::WaitUntil([&] { return CaptionOf(form) == L"Form1 - list full"; }, 10000));
    ASSERT_EQ(form.ListView1->Items.Count(), 1u);
    EXPECT_EQ(form.ListView1->Items.Item(0).Caption(), L"TheOnlyRow");
    form.Button2Click(nullptr);
    form.DestroyHandle();
}

TEST(Form1Reader, WakeUpsAndReportsEachReachOnlyTheirOwnHandler) {
    TForm1 form(10);
    ASSERT_TRUE(form.CreateHandle(true, false));
    form.Button1Click(nullptr);
    const HWND reader = ReaderWindow();
    ASSERT_NE(reader, nullptr);
    testing_support::TestWindow window(L"NamedByTheWrongNumber", L"t");
    // A wake-up naming a window reads nothing, to the form or to the reader.
    PostMessageW(form.Handle(), WM_APP + 2, window.AsWParam(), 0);
    PostMessageW(reader, WM_APP + 2, window.AsWParam(), 0);
    testing_support::WaitUntil([] { return false; }, 300);
    EXPECT_EQ(form.ListView1->Items.Count(), 0u);
    // A report to either is read, and the reader's is handed over through the wake-up.
    PostMessageW(form.Handle(), WM_APP + 1, window.AsWParam(), 0);
    PostMessageW(reader, WM_APP + 1, window.AsWParam(), 0);
    EXPECT_TRUE(
        testing_support::WaitUntil([&] { return form.ListView1->Items.Count() == 2; }, 10000));
    form.Button2Click(nullptr);
    form.DestroyHandle();
}

TEST(ListViewKeys, F2EditsTheFocusedRowWhereverTheSelectionIs) {
    ListForm form;
    ASSERT_TRUE(form.CreateHandle(true, false));
    forms::TListView &list = *form.list;
    list.SetViewStyle(forms::TViewStyle::vsReport);
    list.Columns.Add();
    for (const wchar_t *caption : {L"row0", L"row1", L"row2"}) {
        std::optional<forms::TListItem> item = list.Items.Add();
        ASSERT_TRUE(item.has_value());
        item->SetCaption(caption);
    }
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return SendMessageW(list.Handle(), LVM_GETITEMCOUNT, 0, 0) == 3; }, 10000));
    struct Case {
        int selected;
        int focused;
    };
    const Case cases[] = {{2, 0}, {0, 2}, {0, 0}, {1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << c.selected << ", focused " << c.focused);
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list.Handle(), LVM_SETITEMSTATE, -1, reinterpret_cast<LPARAM>(&state));
        state.stateMask = state.state = LVIS_SELECTED;
        SendMessageW(list.Handle(), LVM_SETITEMSTATE, c.selected, reinterpret_cast<LPARAM>(&state));
        state.stateMask = state.state = LVIS_FOCUSED;
        SendMessageW(list.Handle(), LVM_SETITEMSTATE, c.focused, reinterpret_cast<LPARAM>(&state));
        SetFocus(list.Handle());
        SendMessageW(list.Handle(), WM_KEYDOWN, VK_F2, 0);
        const auto edit =
            reinterpret_cast<HWND>(SendMessageW(list.Handle(), LVM_GETEDITCONTROL, 0, 0));
        ASSERT_NE(edit, nullptr);
        wchar_t text[16] = {};
        GetWindowTextW(edit, text, 16);
        EXPECT_EQ(std::wstring(text), L"row" + std::to_wstring(c.focused));
        SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
        testing_support::WaitUntil(
            [&] { return SendMessageW(list.Handle(), LVM_GETEDITCONTROL, 0, 0) == 0; }, 10000);
    }
    form.DestroyHandle();
}

namespace {

LRESULT CALLBACK RefusingCreation(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return message == WM_NCCREATE ? FALSE : DefWindowProcW(window, message, wParam, lParam);
}

std::size_t RowsOf(forms::TListView &list, const std::wstring &prefix) {
    std::size_t count = 0;
    for (const std::wstring &caption : CaptionsOf(list))
        count += caption.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

// Committed private memory, counted region by region: Wine reports no private usage.
SIZE_T PrivateBytes() {
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (auto *address = static_cast<char *>(nullptr);
         VirtualQuery(address, &region, sizeof(region)) == sizeof(region);
         address = static_cast<char *>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += region.RegionSize;
    }
    return total;
}

} // namespace

TEST(Form1Reader, WithoutAReaderStartHooksForTheFormAndStopUnhooks) {
    // The reader's window class is taken by one whose windows cannot be made.
    WNDCLASSW taken{};
    taken.lpfnWndProc = RefusingCreation;
    taken.hInstance = GetModuleHandleW(nullptr);
    taken.lpszClassName = L"TVelloranReader";
    ASSERT_NE(RegisterClassW(&taken), 0);
    TForm1 form(100);
    ASSERT_TRUE(form.CreateHandle(true, false));
    form.Button1Click(nullptr);
    EXPECT_EQ(CaptionOf(form), L"Form1");
    // This thread reads the reports itself, while the helper's windows linger in their end.
    const auto destroyElsewhere = [](const wchar_t *prefix) {
        testing_support::ChildProcess helper = testing_support::ChildProcess::Start(
            L"test_helper.exe", std::wstring(L"destroy 2 ") + prefix + L" 200");
        testing_support::WaitUntil([&] { return !helper.Running(); }, 10000);
        testing_support::WaitUntil([] { return false; }, 300);
    };
    destroyElsewhere(L"NoReader");
    EXPECT_EQ(RowsOf(*form.ListView1, L"NoReader"), 2u);
    form.Button2Click(nullptr);
    destroyElsewhere(L"AfterStop");
    EXPECT_EQ(RowsOf(*form.ListView1, L"AfterStop"), 0u) << "unhooked";
    form.DestroyHandle();
}

TEST(Form1Lifetime, FormsMadeAndDestroyedOverAndOverKeepPrivateMemoryFlat) {
    const auto makeAndDestroy = [](int times) {
        for (int i = 0; i < times; ++i) {
            auto form = std::make_unique<TForm1>();
            ASSERT_TRUE(form->CreateHandle(true, false));
            if (i % 10 == 0) {
                form->Button1Click(nullptr);
                form->Button2Click(nullptr);
            }
            form->DestroyHandle();
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
        }
    };
    makeAndDestroy(20);
    const SIZE_T before = PrivateBytes();
    makeAndDestroy(200);
    const SIZE_T after = PrivateBytes();
    EXPECT_LT(after, before + (2u << 20)) << before << " -> " << after;
}

TEST(Form1Reader, RowsHandedOverInALoopNotOursAreShownThoughItsQueueIsNeverEmpty) {
    TForm1 form(100);
    // This process's windows stand for other programs' here.
    form.ShowEveryRow();
    ASSERT_TRUE(form.CreateHandle(true, false));
    form.Button1Click(nullptr);
    const HWND reader = ReaderWindow();
    ASSERT_NE(reader, nullptr);
    std::vector<std::unique_ptr<testing_support::TestWindow>> windows;
    for (int i = 0; i < 6; ++i) {
        windows.push_back(
            std::make_unique<testing_support::TestWindow>(L"BusyLoop" + std::to_wstring(i), L"t"));
    }
    // As the system's move loop or a control's drag loop would run it, with always one more
    // message waiting: no timer ever comes, and only a later wake-up can show earlier rows.
    const auto shown = [&] {
        return SendMessageW(form.ListView1->Handle(), LVM_GETITEMCOUNT, 0, 0);
    };
    const DWORD start = GetTickCount();
    std::size_t reported = 0;
    while (shown() < 5 && GetTickCount() - start < 3000) {
        if (reported < windows.size() && GetTickCount() - start >= reported * 150)
            PostMessageW(reader, WM_APP + 1, windows[reported++]->AsWParam(), 0);
        PostMessageW(form.Handle(), WM_NULL, 0, 0);
        MSG message;
        if (GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
    }
    EXPECT_GE(shown(), 5);
    form.Button2Click(nullptr);
    form.DestroyHandle();
}

TEST(Form1Reader, RowsTheReaderHasNoMemoryForAreRefusedAsAFullListAndItGoesOn) {
    TForm1 form(1000);
    ASSERT_TRUE(form.CreateHandle(true, false));
    form.Button1Click(nullptr);
    const HWND reader = ReaderWindow();
    ASSERT_NE(reader, nullptr);
    testing_support::TestWindow window(L"NoMemory", L"t"), later(L"AfterMemory", L"t");
    {
        // This thread takes nothing meanwhile: the reader alone needs room to hand rows over.
        const ExhaustedAddressSpace exhausted;
        for (int i = 0; i < 40; ++i)
            PostMessageW(reader, WM_APP + 1, window.AsWParam(), 0);
        Sleep(500);
    }
    EXPECT_TRUE(
        testing_support::WaitUntil([&] { return CaptionOf(form) == L"Form1 - list full"; }, 10000))
        << testing::PrintToString(CaptionOf(form));
    PostMessageW(reader, WM_APP + 1, later.AsWParam(), 0);
    EXPECT_TRUE(testing_support::WaitUntil(
        [&] {
            const std::vector<std::wstring> captions = CaptionsOf(*form.ListView1);
            return !captions.empty() && captions.back() == L"AfterMemory";
        },
        10000))
        << "the reader goes on";
    form.Button2Click(nullptr);
    form.DestroyHandle();
}

TEST(OptionalCells, TimeIsLocalWithThreeDigitsOfMillisecondsAndAProgramNameIsCutToItsBuffer) {
    // This suite runs in central European time (TZ is set for it): one hour east of UTC in
    // winter, two in summer, with 2026's changes on 29 March and 25 October at 01:00 UTC.
    ProgramNames names(4);
    struct Case {
        SYSTEMTIME utc;
        const wchar_t *local;
    };
    const Case cases[] = {
        {{2026, 1, 4, 15, 10, 20, 30, 5}, L"11:20:30.005"},
        {{2026, 6, 1, 1, 10, 20, 30, 45}, L"12:20:30.045"},
        {{2026, 3, 0, 29, 0, 59, 59, 999}, L"01:59:59.999"},
        {{2026, 3, 0, 29, 1, 0, 0, 0}, L"03:00:00.000"},
        {{2026, 10, 0, 25, 0, 59, 59, 0}, L"02:59:59.000"},
        {{2026, 10, 0, 25, 1, 0, 0, 0}, L"02:00:00.000"},
        {{2026, 10, 0, 25, 1, 14, 59, 999}, L"02:14:59.999"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.local)));
        FILETIME time;
        ASSERT_TRUE(SystemTimeToFileTime(&c.utc, &time));
        RowFacts facts{};
        facts.ReadTime =
            (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
        wchar_t text[32] = {};
        const std::size_t length = FormatCell(kTimeField, facts, names, text, 31);
        EXPECT_EQ(std::wstring(text, length), c.local);
        EXPECT_GE(FormatCell(kTimeField, facts, names, nullptr, 0), length) << "its length";
    }

    testing_support::ChildProcess helper =
        testing_support::ChildProcess::Start(L"test_helper.exe", L"hold CutProgramName 20000");
    ASSERT_TRUE(helper.Running());
    RowFacts facts{};
    facts.ProcessId = helper.Id();
    facts.Program = names.Find(helper.Id(), UtcNow());
    DWORD clockMs = 0;
    ASSERT_TRUE(LookUpUntil(names, clockMs, [&] { return *names.Name(facts.Program) != L'\0'; }));
    for (std::size_t capacity :
         {std::size_t{0}, std::size_t{4}, std::size_t{15}, std::size_t{40}}) {
        SCOPED_TRACE(capacity);
        std::wstring buffer(capacity + 8, L'\xFFFF');
        const std::size_t length = FormatCell(kProgramField, facts, names, buffer.data(), capacity);
        EXPECT_EQ(std::wstring(buffer.data(), length),
                  std::wstring(L"test_helper.exe").substr(0, capacity));
        EXPECT_EQ(buffer.substr(length), std::wstring(buffer.size() - length, L'\xFFFF'))
            << "nothing written past the text";
    }
    helper.Kill();
}

TEST(Form1Programs, AnEndedProgramIsLetGoOfThoughNoReportComes) {
    TForm1 form(100);
    ASSERT_TRUE(form.CreateHandle(true, false));
    testing_support::ChildProcess helper =
        testing_support::ChildProcess::Start(L"test_helper.exe", L"hold LetGoHeld 20000");
    ASSERT_TRUE(helper.Running());
    HWND window = nullptr;
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return (window = FindWindowW(L"LetGoHeld", nullptr)) != nullptr; }, 10000));
    const DWORD id = helper.Id();
    const std::uint64_t created = CreationTime(helper.Handle());
    PostMessageW(form.Handle(), WM_APP + 1, reinterpret_cast<WPARAM>(window), 0);
    const auto program = [&] {
        wchar_t name[64] = {};
        const std::size_t length = form.ListView1->OnCellText(0, kProgramField, name, 63);
        return std::wstring(name, length);
    };
    ASSERT_TRUE(testing_support::WaitUntil([&] { return program() == L"test_helper.exe"; }, 10000));
    helper.Kill();
    helper.Wait(5000);
    helper = testing_support::ChildProcess();
    // No report comes now; the viewer alone may keep the ended process.
    const auto stillKept = [&] {
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, id);
        if (process == nullptr)
            return false;
        const bool same = CreationTime(process) == created;
        CloseHandle(process);
        return same;
    };
    EXPECT_TRUE(testing_support::WaitUntil([&] { return !stillKept(); }, 10000))
        << "the ended program is still held";
    EXPECT_EQ(program(), L"test_helper.exe") << "its row keeps its name";
    form.DestroyHandle();
}

TEST(Form1Reader, AReaderThatDoesNotAnswerIsGivenUpWithinTheTimeAsked) {
    const HWND receiver = testing_support::CreateMessageWindow();
    auto reader = std::make_unique<ReportReader>(receiver, WM_APP + 2, WM_APP + 1, 0, 10);
    ASSERT_TRUE(reader->Running());
    const DWORD threadId = GetWindowThreadProcessId(ReaderWindow(), nullptr);
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, threadId);
    ASSERT_NE(thread, nullptr);
    ASSERT_NE(SuspendThread(thread), static_cast<DWORD>(-1));
    const DWORD start = GetTickCount();
    EXPECT_FALSE(reader->End(1000));
    const DWORD took = GetTickCount() - start;
    EXPECT_GE(took, 900u);
    EXPECT_LT(took, 1500u) << "one budget for the command and the wait";
    ResumeThread(thread);
    CloseHandle(thread);
    EXPECT_TRUE(reader->End(5000));
    reader.reset();
    DestroyWindow(receiver);
}

TEST(Form1Caption, NotStartedRanksAboveTheGoneCountAndReportsToTheReaderAloneReachTheTitle) {
    // Made and destroyed before the start: the hook, which reports a window destroyed while it
    // runs, has none of them to report.
    const auto gone = [] {
        HWND window =
            CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        DestroyWindow(window);
        return reinterpret_cast<WPARAM>(window);
    };
    {
        // Gone reports posted to the reader alone, with nothing after them, and each of their
        // wake-ups refused: only the retry can bring the count.
        TForm1 form(10);
        ASSERT_TRUE(form.CreateHandle(true, false));
        const WPARAM goneBeforeTheStart[] = {gone(), gone(), gone()};
        form.Button1Click(nullptr);
        ASSERT_NE(ReaderWindow(), nullptr);
        ReportReader::PostWakeUp = RefusingPost;
        g_wakeUpsToRefuse = 3;
        for (const WPARAM handle : goneBeforeTheStart)
            PostMessageW(ReaderWindow(), WM_APP + 1, handle, 0);
        EXPECT_TRUE(testing_support::WaitUntil(
            [&] { return CaptionOf(form) == L"Form1 - 3 gone before read"; }, 10000))
            << testing::PrintToString(CaptionOf(form));
        EXPECT_EQ(g_wakeUpsToRefuse, 0);
        ReportReader::PostWakeUp = PostMessageW;
        form.Button2Click(nullptr);
        form.DestroyHandle();
    }
    {
        HANDLE claim = CreateEventW(nullptr, TRUE, FALSE, L"HookCBTActivate.Owner");
        ASSERT_NE(claim, nullptr);
        TForm1 form(10);
        ASSERT_TRUE(form.CreateHandle(true, false));
        const WPARAM goneBeforeTheStart = gone();
        form.Button1Click(nullptr);
        PostMessageW(form.Handle(), WM_APP + 1, goneBeforeTheStart, 0);
        testing_support::WaitUntil([] { return false; }, 400);
        EXPECT_EQ(CaptionOf(form), L"Form1 - not started: hook in use");
        form.Button2Click(nullptr);
        testing_support::WaitUntil([] { return false; }, 200);
        EXPECT_EQ(CaptionOf(form), L"Form1 - 1 gone before read") << "said once the stop came";
        form.DestroyHandle();
        CloseHandle(claim);
    }
}

TEST(Form1Reader, ManyRowsHandedOverWhileTheFormIsBusyKeepTheirTextsAndOrder) {
    TForm1 form(1000);
    // This process's windows stand for other programs' here.
    form.ShowEveryRow();
    ASSERT_TRUE(form.CreateHandle(true, false));
    form.Button1Click(nullptr);
    const HWND reader = ReaderWindow();
    ASSERT_NE(reader, nullptr);
    std::vector<std::unique_ptr<testing_support::TestWindow>> windows;
    std::vector<std::wstring> classes, titles;
    for (int i = 0; i < 100; ++i) {
        classes.push_back(L"HandedOver" + std::to_wstring(i));
        titles.push_back(std::wstring(static_cast<std::size_t>(i * 2 + 1), wchar_t(L'a' + i % 26)));
        windows.push_back(
            std::make_unique<testing_support::TestWindow>(classes.back(), titles.back()));
    }
    // This thread takes no message while the reader reads them all.
    for (const auto &window : windows)
        PostMessageW(reader, WM_APP + 1, window->AsWParam(), 0);
    Sleep(1000);
    // Kept, and the control told of them.
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] {
            return form.ListView1->Items.Count() == 100 &&
                   SendMessageW(form.ListView1->Handle(), LVM_GETITEMCOUNT, 0, 0) == 100;
        },
        10000));
    EXPECT_EQ(CaptionsOf(*form.ListView1), classes);
    for (std::size_t i = 0; i < titles.size(); ++i) {
        wchar_t title[260] = {};
        LVITEMW item{};
        item.iSubItem = 1;
        item.pszText = title;
        item.cchTextMax = 260;
        SendMessageW(form.ListView1->Handle(), LVM_GETITEMTEXTW, i,
                     reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(std::wstring(title), titles[i]) << i;
    }
    form.Button2Click(nullptr);
    form.DestroyHandle();
}

namespace {

// The list's update clock, moved on by the test alone: the pace of updates is then the same on a
// machine of any speed and load, while the waits of messages in queues are real.
class TestClock {
public:
    TestClock() : before_(forms::TListView::UpdateClock) {
        now_ = 1e6;
        forms::TListView::UpdateClock = [] { return now_; };
    }
    ~TestClock() { forms::TListView::UpdateClock = before_; }
    TestClock(const TestClock &) = delete;
    TestClock &operator=(const TestClock &) = delete;
    double Now() const { return now_; }
    void Advance(double ms) const { now_ += ms; }
    void Set(double ms) const { now_ = ms; }

private:
    static double now_;
    double (*before_)();
};

double TestClock::now_ = 0;

// Rows shown at the times of `clock` at which the shown count changed.
struct UpdateLog {
    explicit UpdateLog(HWND shownBy) : list(shownBy) {}
    HWND list;
    int lastCount = 0;
    std::vector<double> at;
    void Look(const TestClock &clock) {
        const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        if (count == lastCount)
            return;
        lastCount = count;
        at.push_back(clock.Now());
    }
};

} // namespace

TEST(Form1ListUpdates, BehindItsQueueTheListIsUpdatedSeldomAndTheLastRowsOnceTheQueueIsRead) {
    constexpr int kReports = 1400;
    TForm1 form(kReports + 10);
    // Not shown: an update then costs little, and its pace is the rhythm's alone.
    ASSERT_TRUE(form.CreateHandle(true, false));
    // Another program's window: each report costs what reading it costs.
    testing_support::ChildProcess helper;
    const HWND late = AnotherProgramsWindow(helper, L"LateReport");
    ASSERT_NE(late, nullptr);
    const TestClock clock;
    UpdateLog updates(form.ListView1->Handle());
    for (int i = 0; i < kReports; ++i)
        ASSERT_TRUE(PostMessageW(form.Handle(), WM_APP + 1, reinterpret_cast<WPARAM>(late), 0));
    // Every report has waited in the queue longer than a passing burst would make it.
    Sleep(400);
    // Each message handled takes a millisecond of the list's clock, however long it really took.
    // The clock stands still from the first update of the queue's last 300 reports on: the rows
    // after it are left to the update that comes once the queue is read.
    MSG message;
    bool frozen = false;
    for (int handled = 0; handled < kReports && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) {
        handled += message.message == WM_APP + 1 ? 1 : 0;
        if (!frozen)
            clock.Advance(1);
        DispatchMessageW(&message);
        form.FlushIfOverdue();
        const std::size_t before = updates.at.size();
        updates.Look(clock);
        frozen |= handled >= kReports - 300 && updates.at.size() > before;
    }
    ASSERT_EQ(form.ListView1->Items.Count(), static_cast<std::size_t>(kReports));
    ASSERT_TRUE(frozen);
    ASSERT_GE(updates.at.size(), 3u);
    // Rows are shown while it catches up, a quarter of a second apart, not at the usual pace.
    for (std::size_t i = 1; i < updates.at.size(); ++i)
        EXPECT_GE(updates.at[i] - updates.at[i - 1], 250) << "update " << i;
    // What was read last is shown at the usual pace once nothing more waits: the list's timer
    // brings it with the clock at 60 ms after the last update.
    ASSERT_LT(updates.lastCount, kReports);
    clock.Set(updates.at.back() + 60);
    EXPECT_TRUE(testing_support::WaitUntil([&] {
        updates.Look(clock);
        return updates.lastCount == kReports;
    }));
    helper.Kill();
    form.DestroyHandle();
}

TEST(Form1ListUpdates, BehindTheReaderTheListIsToldSoAndThatItHasCaughtUp) {
    // The pace that follows from it is the rhythm's (its own tests); the form's part is what it
    // hands the list: that the reader's reports waited, and that the reader has read its queue.
    constexpr int kReports = 1200;
    TForm1 form(kReports + 10);
    ASSERT_TRUE(form.CreateHandle(true, false));
    form.Button1Click(nullptr);
    // A test that fails must not leave its hook to the tests after it.
    const struct Stopped {
        TForm1 &form;
        ~Stopped() { form.Button2Click(nullptr); }
    } stopped{form};
    const HWND reader = ReaderWindow();
    ASSERT_NE(reader, nullptr);
    testing_support::ChildProcess helper;
    const HWND late = AnotherProgramsWindow(helper, L"LateToTheReader");
    ASSERT_NE(late, nullptr);
    const TestClock clock;
    UpdateLog updates(form.ListView1->Handle());
    {
        // The reader is held while the reports are posted and a while after: each waits in its
        // queue longer than a passing burst would make it.
        const testing_support::HeldThread held(reader);
        ASSERT_TRUE(held.Held());
        for (int i = 0; i < kReports; ++i)
            ASSERT_TRUE(PostMessageW(reader, WM_APP + 1, reinterpret_cast<WPARAM>(late), 0));
        Sleep(300);
    }
    bool toldBehind = false;
    const auto rows = [&] { return form.ListView1->Items.Count(); };
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] {
            clock.Advance(10);
            toldBehind |= rows() > 0 && form.ListView1->Rhythm().BehindElsewhere();
            updates.Look(clock);
            return rows() == static_cast<std::size_t>(kReports);
        },
        60000));
    EXPECT_TRUE(toldBehind) << "the reader's waits were not handed to the list";
    // Once it has read its queue it says so, and the last rows come at the usual pace: with the
    // clock standing 60 ms after the last update or the last rows, whichever came later.
    EXPECT_TRUE(
        testing_support::WaitUntil([&] { return !form.ListView1->Rhythm().BehindElsewhere(); }));
    clock.Set(std::max(clock.Now(), updates.at.empty() ? clock.Now() : updates.at.back()) + 60);
    EXPECT_TRUE(testing_support::WaitUntil([&] {
        updates.Look(clock);
        return updates.lastCount == kReports;
    }));
    helper.Kill();
    form.DestroyHandle();
}

TEST(Form1Columns, EveryAddedColumnsHeaderReadsWhole) {
    TForm1 form;
    ASSERT_TRUE(form.CreateHandle(true, false));
    const HWND list = form.ListView1->Handle();
    for (UINT choice = 0; choice < std::size(kOptionalColumns); ++choice) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(kOptionalColumns[choice].caption)));
        form.ListView1->OnColumnChosen(choice);
        const int index = form.ListView1->Columns.Count() - 1;
        ASSERT_EQ(form.ListView1->Columns.FieldOf(index), kOptionalColumns[choice].field);
        // Its header's text reads whole: within the header's margins of three edges a side.
        const int text = static_cast<int>(
            SendMessageW(list, LVM_GETSTRINGWIDTHW, 0,
                         reinterpret_cast<LPARAM>(kOptionalColumns[choice].caption)));
        EXPECT_GE(SendMessageW(list, LVM_GETCOLUMNWIDTH, index, 0),
                  text + 6 * GetSystemMetrics(SM_CXEDGE));
    }
    form.DestroyHandle();
}

TEST(Form1Filters, AHiddenClassIsTheClassAsReadWhateverAnEditMadeOfTheCell) {
    TForm1 form;
    ASSERT_TRUE(form.CreateHandle(true, false));
    const HWND list = form.ListView1->Handle();
    testing_support::ChildProcess helper;
    const HWND window = AnotherProgramsWindow(helper, L"ReadClass");
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 2; ++i)
        PostMessageW(form.Handle(), WM_APP + 1, reinterpret_cast<WPARAM>(window), 0);
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 2; }));
    // The first row's caption edited to another name.
    SetFocus(list);
    const auto edit = reinterpret_cast<HWND>(SendMessageW(list, LVM_EDITLABELW, 0, 0));
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, L"Typed");
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return form.ListView1->Items.Item(0).Caption() == L"Typed"; }));
    // Its menu offers its class as read, and hiding that class hides the edited row too.
    HMENU menu = CreatePopupMenu();
    constexpr UINT kFirst = 0x100;
    form.ListView1->OnRowMenu(menu, kFirst, 0);
    EXPECT_EQ(testing_support::MenuCommandOf(menu, kFirst, L"Hide class Typed"), -1);
    const int hide = testing_support::MenuCommandOf(menu, kFirst, L"Hide class ReadClass");
    DestroyMenu(menu);
    ASSERT_GE(hide, 0);
    form.ListView1->OnRowChosen(static_cast<UINT>(hide), 0);
    EXPECT_TRUE(testing_support::WaitUntil([&] {
        return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 0;
    })) << SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)
        << " rows shown";
    helper.Kill();
    form.DestroyHandle();
}

namespace {

bool RefusedOpen(DWORD, OpenedProcess &) {
    return false;
}

// As on Windows 2000, which reads no name from a process handle: the name comes later, from the
// process list.
bool OpenedWithoutName(DWORD processId, OpenedProcess &opened) {
    if (!OpenProcessOf(processId, opened))
        return false;
    opened.Name.length = 0;
    return true;
}

} // namespace

TEST(Form1Filters, UnderAProgramFilterARowWaitsForItsLateNameAndIsDecidedOnceItComes) {
    TForm1 form(100);
    ASSERT_TRUE(form.CreateHandle(true, false));
    const HWND list = form.ListView1->Handle();
    const auto shownClasses = [&] { return testing_support::ShownCaptions(list); };
    // "Hide test_helper.exe", chosen on a row of that program whose name came at once.
    testing_support::ChildProcess named;
    const HWND namedWindow = AnotherProgramsWindow(named, L"NamedAtOnce");
    ASSERT_NE(namedWindow, nullptr);
    PostMessageW(form.Handle(), WM_APP + 1, reinterpret_cast<WPARAM>(namedWindow), 0);
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return shownClasses() == std::vector<std::wstring>{L"NamedAtOnce"}; }));
    HMENU menu = CreatePopupMenu();
    constexpr UINT kFirst = 0x100;
    form.ListView1->OnRowMenu(menu, kFirst, 0);
    const int hide = testing_support::MenuCommandOf(menu, kFirst, L"Hide test_helper.exe");
    DestroyMenu(menu);
    ASSERT_GE(hide, 0);
    form.ListView1->OnRowChosen(static_cast<UINT>(hide), 0);
    ASSERT_TRUE(shownClasses().empty());

    // Two programs whose names come late: the hidden one's and another's (the same file under
    // another name).
    const std::wstring other = testing_support::SiblingPath(L"late_helper.exe");
    ASSERT_TRUE(
        CopyFileW(testing_support::SiblingPath(L"test_helper.exe").c_str(), other.c_str(), FALSE));
    struct LateNames {
        decltype(ProgramNames::OpenProcessFor) before = ProgramNames::OpenProcessFor;
        std::wstring copy;
        ~LateNames() {
            ProgramNames::OpenProcessFor = before;
            DeleteFileW(copy.c_str());
        }
    } late{ProgramNames::OpenProcessFor, other};
    ProgramNames::OpenProcessFor = OpenedWithoutName;
    testing_support::ChildProcess hidden;
    const HWND hiddenWindow = AnotherProgramsWindow(hidden, L"LateHidden");
    testing_support::ChildProcess shown =
        testing_support::ChildProcess::Start(L"late_helper.exe", L"hold LateShown 60000");
    HWND shownWindow = nullptr;
    testing_support::WaitUntil(
        [&] { return (shownWindow = FindWindowW(L"LateShown", nullptr)) != nullptr; }, 10000);
    ASSERT_NE(hiddenWindow, nullptr);
    ASSERT_NE(shownWindow, nullptr);
    PostMessageW(form.Handle(), WM_APP + 1, reinterpret_cast<WPARAM>(hiddenWindow), 0);
    PostMessageW(form.Handle(), WM_APP + 1, reinterpret_cast<WPARAM>(shownWindow), 0);
    // Neither is shown before its name is known; once the names come, with no other row coming,
    // the other program's row is shown and the hidden program's never.
    const auto programOf = [&](std::size_t row) {
        wchar_t name[64] = {};
        const std::size_t length = form.ListView1->OnCellText(row, kProgramField, name, 63);
        return std::wstring(name, length);
    };
    std::vector<std::wstring> wrong;
    EXPECT_TRUE(testing_support::WaitUntil(
        [&] {
            const std::vector<std::wstring> now = shownClasses();
            if (!now.empty() &&
                (now != std::vector<std::wstring>{L"LateShown"} || programOf(2).empty()))
                wrong = now;
            return now == std::vector<std::wstring>{L"LateShown"};
        },
        10000))
        << testing::PrintToString(shownClasses());
    EXPECT_TRUE(wrong.empty()) << "shown before the names came: " << testing::PrintToString(wrong);
    EXPECT_EQ(programOf(1), L"test_helper.exe");
    EXPECT_EQ(programOf(2), L"late_helper.exe") << "named late, from the list";
    form.DestroyHandle();
    for (testing_support::ChildProcess *helper : {&named, &hidden, &shown}) {
        helper->Kill();
        helper->Wait(5000);
    }
}

TEST(ProgramNamesTest, AProcessThatCannotBeOpenedKeepsOneIdentityWhileItIsListedAsItWas) {
    // As another user's process, or a protected one, is refused.
    const auto before = ProgramNames::OpenProcessFor;
    ProgramNames::OpenProcessFor = RefusedOpen;
    ProgramNames names(100);
    testing_support::ChildProcess helper =
        testing_support::ChildProcess::Start(L"test_helper.exe", L"hold UnopenedHeld 20000");
    ASSERT_TRUE(helper.Running());
    const DWORD id = helper.Id();
    const std::uint32_t first = names.Find(id, UtcNow());
    ASSERT_NE(first, ProgramNames::kUnknown);
    EXPECT_STREQ(names.Name(first), L"") << "no name it cannot be sure of";
    // Rows read seconds later are still that process's: a process filter keeps to them. (Each
    // look at the process list holds for a second.)
    for (int i = 0; i < 2; ++i) {
        Sleep(1100);
        EXPECT_EQ(names.Find(id, UtcNow()), first) << i;
    }
    // Once its number is listed with another program's file (the same parent), a row of that
    // number is another's...
    helper.Kill();
    helper.Wait(5000);
    helper = testing_support::ChildProcess();
    const std::wstring copy = testing_support::SiblingPath(L"unopened_helper.exe");
    ASSERT_TRUE(
        CopyFileW(testing_support::SiblingPath(L"test_helper.exe").c_str(), copy.c_str(), FALSE));
    testing_support::ChildProcess second = testing_support::ChildProcess::StartUnderNumber(
        id, L"unopened_helper.exe", L"hold UnopenedReused 20000", 60000);
    ASSERT_EQ(second.Id(), id) << "the number was not handed out again";
    Sleep(1100);
    const std::uint32_t reused = names.Find(id, UtcNow());
    EXPECT_NE(reused, first) << "listed with another file";
    Sleep(1100);
    EXPECT_EQ(names.Find(id, UtcNow()), reused) << "listed as it was";
    // ... and so is one once its number is no longer listed.
    second.Kill();
    second.Wait(5000);
    second = testing_support::ChildProcess();
    Sleep(1100);
    EXPECT_NE(names.Find(id, UtcNow()), reused) << "no longer listed";
    DeleteFileW(copy.c_str());
    ProgramNames::OpenProcessFor = before;
}

TEST(Form1Programs, ProgramsThatEndAtOnceAreNamedByTheReadersFirstOpen) {
    // The form's own look-up cannot help: each open it asks for is refused. Only the reader's
    // open of the process, on the first row it reads of it, can name the row.
    struct Restored {
        decltype(ProgramNames::OpenProcessFor) before = ProgramNames::OpenProcessFor;
        ~Restored() { ProgramNames::OpenProcessFor = before; }
    } restored;
    ProgramNames::OpenProcessFor = RefusedOpen;
    TForm1 form(100);
    ASSERT_TRUE(form.CreateHandle(true, false));
    form.Button1Click(nullptr);
    ASSERT_NE(ReaderWindow(), nullptr);
    constexpr int kPrograms = 3;
    for (int i = 0; i < kPrograms; ++i) {
        // Its one window lingers until its row is in, so none is gone before read; its host
        // goes after it, and the program ends.
        const std::wstring event = L"VelloranEndsAtOnce" + std::to_wstring(i);
        const HANDLE linger = CreateEventW(nullptr, FALSE, FALSE, event.c_str());
        testing_support::ChildProcess brief = testing_support::ChildProcess::Start(
            L"test_helper.exe", L"destroy 1 EndsAtOnce" + std::to_wstring(i) + L"x until:" + event);
        const std::wstring className = L"EndsAtOnce" + std::to_wstring(i) + L"x0";
        EXPECT_TRUE(testing_support::WaitUntil(
            [&] { return RowsOf(*form.ListView1, className) == 1; }, 20000));
        SetEvent(linger);
        testing_support::WaitUntil([&] {
            SetEvent(linger);
            return !brief.Running();
        });
        brief.Wait(5000);
        CloseHandle(linger);
    }
    form.Button2Click(nullptr);
    for (int i = 0; i < kPrograms; ++i) {
        const std::wstring className = L"EndsAtOnce" + std::to_wstring(i) + L"x0";
        for (std::size_t row = 0; row < form.ListView1->Items.Count(); ++row) {
            if (form.ListView1->Items.Item(row).Caption() != className)
                continue;
            wchar_t name[64] = {};
            const std::size_t length = form.ListView1->OnCellText(row, kProgramField, name, 63);
            EXPECT_EQ(std::wstring(name, length), L"test_helper.exe") << className;
        }
    }
    form.DestroyHandle();
}

TEST(ProgramNamesTest, AProcessUnderAnEndedOnesNumberIsNamedFromItsFirstRowAndOpenedOnce) {
    ProgramNames names(100);
    testing_support::ChildProcess first =
        testing_support::ChildProcess::Start(L"test_helper.exe", L"hold ReusedFirst 20000");
    ASSERT_TRUE(first.Running());
    const DWORD id = first.Id();
    const std::uint32_t ended = names.Find(id, UtcNow());
    ASSERT_NE(ended, ProgramNames::kUnknown);
    EXPECT_STREQ(names.Name(ended), L"test_helper.exe");
    first.Kill();
    first.Wait(5000);
    first = testing_support::ChildProcess();
    // Let go of once it has ended: nothing holds its number now.
    names.LookUp(GetTickCount() + ProgramNames::kLetGoIntervalMs + 1);
    ASSERT_FALSE(names.Holding());

    // Its number goes to another program (the same file under another name).
    const std::wstring copy = testing_support::SiblingPath(L"reused_helper.exe");
    ASSERT_TRUE(
        CopyFileW(testing_support::SiblingPath(L"test_helper.exe").c_str(), copy.c_str(), FALSE));
    testing_support::ChildProcess second = testing_support::ChildProcess::StartUnderNumber(
        id, L"reused_helper.exe", L"hold ReusedSecond 20000", 60000);
    ASSERT_EQ(second.Id(), id) << "the number was not handed out again";
    Sleep(20); // its rows are read after it was made
    const std::uint64_t opensBefore = names.AskedOfTheSystem().opens;
    const std::uint32_t later = names.Find(id, UtcNow());
    EXPECT_NE(later, ended);
    EXPECT_STREQ(names.Name(later), L"reused_helper.exe") << "named from its first row";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(names.Find(id, UtcNow()), later) << i;
    EXPECT_EQ(names.AskedOfTheSystem().opens - opensBefore, 1u) << "opened once, not per row";
    EXPECT_STREQ(names.Name(ended), L"test_helper.exe") << "the ended one's rows keep theirs";
    second.Kill();
    second.Wait(5000);
    second = testing_support::ChildProcess();
    DeleteFileW(copy.c_str());
}

TEST(ProgramNamesTest, AWindowStillItsOwnOnceTheProcessIsOpenNamesItWhateverTheClocksSay) {
    testing_support::ChildProcess helper =
        testing_support::ChildProcess::Start(L"test_helper.exe", L"hold ProvenOwner 20000");
    HWND window = nullptr;
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return (window = FindWindowW(L"ProvenOwner", nullptr)) != nullptr; }));
    const DWORD id = helper.Id();
    const std::uint64_t created = CreationTime(helper.Handle());
    // Read within the clock's tick in which the process was made: perhaps an earlier holder's.
    ProgramNames named(100);
    EXPECT_EQ(named.Find(id, created), ProgramNames::kUnknown);
    // Its window still its own once it is open: its own, known or new, even with a clock set back.
    for (ProgramNames *names : {&named, std::make_unique<ProgramNames>(100).release()}) {
        OpenedProcess opened;
        ASSERT_TRUE(OpenProcessOf(id, opened, window));
        EXPECT_TRUE(opened.OwnsWindow);
        const std::uint32_t process = names->Adopt(id, opened, created - 10'000'000);
        EXPECT_NE(process, ProgramNames::kUnknown);
        EXPECT_STREQ(names->Name(process), L"test_helper.exe");
        if (names != &named)
            delete names;
    }
    // Gone before the open: the clocks decide, and a window read before the process was made is
    // not its.
    OpenedProcess unproven;
    ASSERT_TRUE(OpenProcessOf(id, unproven));
    EXPECT_FALSE(unproven.OwnsWindow);
    ProgramNames fresh(100);
    EXPECT_EQ(fresh.Adopt(id, unproven, created - 10'000'000), ProgramNames::kUnknown);
    helper.Kill();
}

TEST(Form1Queue, BehindItsReportsTheFormTakesEveryOtherMessageFirstAndTheReportsInOrder) {
    TForm1 form(1000);
    // This process's windows stand for other programs' here.
    form.ShowEveryRow();
    ASSERT_TRUE(form.CreateHandle(true, false));
    const std::vector<std::wstring> classes = {L"QueuedA", L"QueuedB"};
    testing_support::TestWindow first(classes[0], L"t"), second(classes[1], L"t");
    constexpr int kReports = 400;
    for (int i = 0; i < kReports; ++i)
        PostMessageW(form.Handle(), WM_APP + 1, (i % 2 == 0 ? first : second).AsWParam(), 0);
    // A key for the list and a message of the form's own, posted behind the reports.
    constexpr UINT kOwn = WM_APP + 0x70;
    PostMessageW(form.ListView1->Handle(), WM_KEYDOWN, VK_HOME, 0);
    PostMessageW(form.Handle(), kOwn, 0, 0);
    // The reports waited long: the first one handled says that the form is behind.
    Sleep(200);
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, form.Handle(), WM_APP + 1, WM_APP + 1, PM_REMOVE));
    DispatchMessageW(&message);
    ASSERT_TRUE(form.BulkBehind());
    std::vector<UINT> ahead;
    while (form.TakeAheadOfBulk(message)) {
        if (message.message == WM_KEYDOWN || message.message == kOwn)
            ahead.push_back(message.message);
        DispatchMessageW(&message);
    }
    EXPECT_EQ(ahead, (std::vector<UINT>{WM_KEYDOWN, kOwn})) << "both before the reports";
    EXPECT_TRUE(form.BulkBehind()) << "the reports still wait";
    // Every report still comes, in its order, and then the form has caught up.
    testing_support::WaitUntil([&] { return form.ListView1->Items.Count() == kReports; }, 10000);
    ASSERT_EQ(form.ListView1->Items.Count(), static_cast<std::size_t>(kReports));
    for (std::size_t row = 0; row < kReports; ++row)
        ASSERT_STREQ(form.ListView1->Items.CaptionOf(row), classes[row % 2].c_str()) << row;
    while (form.TakeAheadOfBulk(message)) // a timer that came due meanwhile
        DispatchMessageW(&message);
    EXPECT_FALSE(form.BulkBehind()) << "caught up";
    form.DestroyHandle();
}

TEST(Form1Filters, TheSelectedRowStaysTheRowItIsAndOneHiddenPassesItToTheNearestShown) {
    TForm1 form(100);
    // This process's windows stand for other programs' here.
    form.ShowEveryRow();
    ASSERT_TRUE(form.CreateHandle(true, false));
    const HWND list = form.ListView1->Handle();
    const std::vector<std::wstring> classes = {L"Keep0", L"Drop", L"Drop", L"Keep1",
                                               L"Keep2", L"Drop", L"Keep3"};
    std::vector<std::unique_ptr<testing_support::TestWindow>> windows;
    for (const std::wstring &name : classes) {
        windows.push_back(std::make_unique<testing_support::TestWindow>(name, L"t"));
        PostMessageW(form.Handle(), WM_APP + 1, windows.back()->AsWParam(), 0);
    }
    const auto shown = [&] { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); };
    ASSERT_TRUE(testing_support::WaitUntil([&] { return shown() == 7; }));
    const auto selectedClass = [&] {
        const auto index = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
        wchar_t text[64] = {};
        LVITEMW item{};
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(list, LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
        return std::to_wstring(index) + L" " + text;
    };
    const auto hideClassOf = [&](std::size_t row, const std::wstring &name) {
        HMENU menu = CreatePopupMenu();
        constexpr UINT kFirst = 0x100;
        form.ListView1->OnRowMenu(menu, kFirst, row);
        const int hide = testing_support::MenuCommandOf(menu, kFirst, L"Hide class " + name);
        DestroyMenu(menu);
        ASSERT_GE(hide, 0);
        form.ListView1->OnRowChosen(static_cast<UINT>(hide), row);
    };
    const auto up = [&](int presses) {
        for (int i = 0; i < presses; ++i)
            SendMessageW(list, WM_KEYDOWN, VK_UP, 0);
    };
    // Rows hidden above the selected one, then another filter: the row stays selected by what it
    // is, not by its place among the shown.
    hideClassOf(1, L"Drop");
    ASSERT_EQ(shown(), 4);
    up(1); // from Keep3 to Keep2, the user reads older rows
    ASSERT_EQ(selectedClass(), L"2 Keep2");
    hideClassOf(0, L"Keep0");
    EXPECT_EQ(selectedClass(), L"1 Keep2");
    // Every row back; a hidden row's selection goes to the nearer shown row around it.
    form.ShowEveryRow();
    ASSERT_EQ(shown(), 7);
    ASSERT_EQ(selectedClass(), L"4 Keep2");
    up(2);
    ASSERT_EQ(selectedClass(), L"2 Drop");
    hideClassOf(1, L"Drop");
    EXPECT_EQ(selectedClass(), L"1 Keep1") << "row 3 is nearer than row 0";
    form.DestroyHandle();
}
