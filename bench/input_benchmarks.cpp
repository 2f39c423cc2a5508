// The user under a flood: a key typed while 150,000 reports wait in the form's own queue, and the
// close of a window that lists 200,000 rows with every column shown.
#include "benchmarks.h"
#include "clock.h"

#include "support/list_input.h"
#include "support/viewer_driver.h"

#include <commctrl.h>

#include <cstdio>
#include <vector>

using namespace testing_support;

namespace bench {

namespace {

bool RowSelected(const ViewerProcess &viewer, int row) {
    // The row's own state: asking which row is selected costs Wine's control time in proportion
    // to the rows.
    return SendMessageW(viewer.List(), LVM_GETITEMSTATE, row, LVIS_SELECTED) == LVIS_SELECTED;
}

} // namespace

void MeasureKeyBehindQueuedReports(std::vector<Figure> &figures, int runs) {
    constexpr int kReports = 150000;
    Figure key{"Home typed while 150,000 reports wait in the form's queue: key to effect",
               "ms",
               {},
               "<= 100",
               false,
               100};
    const LiveWindows windows(10000);
    for (int run = 0; run < runs; ++run) {
        ViewerProcess viewer = ViewerProcess::Start();
        if (viewer.Window() != nullptr)
            SetForegroundWindow(viewer.Window());
        if (viewer.Window() == nullptr || !FocusTheList(viewer)) {
            std::printf("key run %d: no viewer\n", run + 1);
            continue;
        }
        for (int i = 0; i < kReports; ++i)
            viewer.PostNotification(reinterpret_cast<WPARAM>(windows.At(static_cast<size_t>(i))));
        // Rows on the list to go back to, and the form behind its queue.
        if (!WaitUntil([&] { return viewer.RowCount() > 100; }, 60000)) {
            std::printf("key run %d: no rows\n", run + 1);
            continue;
        }
        const int listedBefore = viewer.RowCount();
        INPUT inputs[2] = {};
        for (INPUT &input : inputs) {
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = VK_HOME;
        }
        inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
        const double typed = Now();
        SendInput(2, inputs, sizeof(INPUT));
        while (!RowSelected(viewer, 0) && Now() - typed < 120)
            Sleep(0);
        key.runs.push_back((Now() - typed) * 1000);
        const int listedThen = viewer.RowCount();
        viewer.WaitForRows(kReports, 600000);
        std::printf("key run %d: %.1f ms; %d rows listed when typed, %d when it took effect, %d "
                    "in the end\n",
                    run + 1, key.runs.back(), listedBefore, listedThen, viewer.RowCount());
        std::fflush(stdout);
    }
    figures.push_back(key);
}

void MeasureCloseOfALongList(std::vector<Figure> &figures, int runs) {
    constexpr int kRows = 200000;
    Figure gone{"close at 200,000 rows, all columns: window gone", "ms", {}, "<= 300", false, 300};
    Figure ended{"  process ended", "ms", {}, "<= 1000", false, 1000};
    const LiveWindows windows(10000);
    for (int run = 0; run < runs; ++run) {
        ViewerProcess viewer = ViewerProcess::Start();
        if (viewer.Window() == nullptr || !viewer.ShowAllColumns() ||
            !FillList(viewer, windows, kRows)) {
            std::printf("close run %d: no list\n", run + 1);
            continue;
        }
        viewer.ClickStart();
        viewer.Responds(30000);
        const HWND window = viewer.Window();
        const double closed = Now();
        PostMessageW(window, WM_CLOSE, 0, 0);
        while (IsWindow(window) && Now() - closed < 60)
            Sleep(0);
        gone.runs.push_back((Now() - closed) * 1000);
        WaitForSingleObject(viewer.Process().Handle(), 60000);
        ended.runs.push_back((Now() - closed) * 1000);
        DWORD code = 1;
        GetExitCodeProcess(viewer.Process().Handle(), &code);
        std::printf("close run %d: window gone %.0f ms, process ended %.0f ms, exit code %lu\n",
                    run + 1, gone.runs.back(), ended.runs.back(), code);
        std::fflush(stdout);
    }
    figures.push_back(gone);
    figures.push_back(ended);
}

} // namespace bench
