// Finding and highlighting in a long list, as a user does it: the Find dialog's Find Next at
// 200,000 rows with every column shown, and a highlight turned on and off until the list has
// repainted.
#include "benchmarks.h"
#include "clock.h"

#include "support/list_input.h"
#include "support/test_windows.h"
#include "support/viewer_driver.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace testing_support;

namespace bench {

namespace {

constexpr int kFindText = 0x480; // the Find dialog's edit

// Enter in the dialog; the seconds until `answered` holds, or -1 after 30 s.
double EnterUntil(HWND dialog, const std::function<bool()> &answered) {
    const HWND edit = GetDlgItem(dialog, kFindText);
    const double start = Now();
    PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000000);
    while (!answered()) {
        if (Now() - start > 30)
            return -1;
        Sleep(0);
    }
    return Now() - start;
}

// The viewer's "not found" message, if it is open now.
HWND MessageBoxOf(const ViewerProcess &viewer) {
    const DWORD thread = GetWindowThreadProcessId(viewer.Window(), nullptr);
    for (HWND window = FindWindowExW(nullptr, nullptr, L"#32770", L"Velloran"); window != nullptr;
         window = FindWindowExW(nullptr, window, L"#32770", L"Velloran")) {
        if (GetWindowThreadProcessId(window, nullptr) == thread && IsWindowVisible(window))
            return window;
    }
    return nullptr;
}

} // namespace

void MeasureFindAndHighlight(std::vector<Figure> &figures, int runs) {
    constexpr int kRows = 200000;
    constexpr int kTarget = 100000;
    constexpr int kTimes = 5;
    Figure nothing{"Find Next finding nothing, 200,000 rows, all columns: key to answer",
                   "ms",
                   {},
                   "<= 150",
                   false,
                   150};
    Figure match{
        "  a match 100,000 rows on: key to selected and in view", "ms", {}, "<= 150", false, 150};
    Figure highlightOn{
        "  a highlight turned on: chosen to repainted", "ms", {}, "<= 50", false, 50};
    Figure highlightOff{"  and off again", "ms", {}, "<= 50", false, 50};
    const LiveWindows windows(10000);
    const TestWindow target(L"FindBenchTarget", L"the one to find");
    for (int run = 0; run < runs; ++run) {
        ViewerProcess viewer = ViewerProcess::Start();
        if (viewer.Window() == nullptr || !viewer.ShowAllColumns() ||
            !FillList(viewer, windows, kTarget)) {
            std::printf("find run %d: no list\n", run + 1);
            continue;
        }
        viewer.PostNotification(target.AsWParam());
        if (!FillList(viewer, windows, kRows)) {
            std::printf("find run %d: the list was not filled\n", run + 1);
            continue;
        }
        TypeKey(viewer, VK_CONTROL, 'F');
        const HWND dialog = ViewerDialog(viewer, L"Find");
        if (dialog == nullptr) {
            std::printf("find run %d: no dialog\n", run + 1);
            continue;
        }
        std::vector<double> none, found, on, off;
        for (int time = 0; time < kTimes; ++time) {
            PostMessageW(viewer.List(), WM_KEYDOWN, VK_HOME, 0);
            viewer.Responds(30000);
            SetDlgItemTextW(dialog, kFindText, L"no row holds this");
            HWND box = nullptr;
            none.push_back(
                EnterUntil(dialog, [&] { return (box = MessageBoxOf(viewer)) != nullptr; }) * 1000);
            if (box != nullptr)
                PostMessageW(box, WM_COMMAND, IDOK, 0);
            WaitUntil([&] { return !IsWindow(box); }, 10000);

            PostMessageW(viewer.List(), WM_KEYDOWN, VK_HOME, 0);
            viewer.Responds(30000);
            SetDlgItemTextW(dialog, kFindText, L"FindBenchTarget");
            found.push_back(EnterUntil(dialog,
                                       [&] {
                                           return viewer.SelectedIndex() == kTarget &&
                                                  viewer.RowInView(kTarget);
                                       }) *
                            1000);
            // The row found is the target's, of a class of its own: its highlight marks one row.
            on.push_back(
                ChosenAndRepaintedMs(viewer, VK_DOWN, RowMenuIndex(RowChoice::HighlightClass) + 1));
            off.push_back(
                ChosenAndRepaintedMs(viewer, VK_DOWN, RowMenuIndex(RowChoice::HighlightClass) + 1));
            std::printf("find run %d.%d: nothing found %.1f ms, the match %.1f ms, highlight on "
                        "%.1f ms, off %.1f ms\n",
                        run + 1, time + 1, none.back(), found.back(), on.back(), off.back());
            std::fflush(stdout);
        }
        nothing.runs.push_back(Median(none));
        match.runs.push_back(Median(found));
        highlightOn.runs.push_back(Median(on));
        highlightOff.runs.push_back(Median(off));
        viewer.Close(30000);
    }
    for (const Figure *figure : {&nothing, &match, &highlightOn, &highlightOff})
        figures.push_back(*figure);
}

} // namespace bench
