// What "Copy all rows" of a long list costs, with every optional column shown: from the menu
// choice until the viewer answers again, the text on the clipboard.
#include "benchmarks.h"
#include "clock.h"

#include "support/list_input.h"
#include "support/viewer_driver.h"

#include <cstdio>

using namespace testing_support;

namespace bench {

void MeasureCopyAll(std::vector<Figure> &figures, int runs) {
    constexpr int kRows = 200000;
    Figure copy{"Copy all rows of 200,000 rows, all columns", "ms", {}, "<= 1000", false, 1000};
    const LiveWindows windows(10000);
    for (int run = 0; run < runs; ++run) {
        ViewerProcess viewer = StartViewer();
        if (!viewer.ShowAllColumns() || !FillList(viewer, windows, kRows)) {
            std::printf("copy run %d: the list was not filled (%d rows)\n", run + 1,
                        viewer.RowCount());
            continue;
        }
        SetForegroundWindow(viewer.Window());
        PostMessageW(viewer.List(), WM_KEYDOWN, VK_APPS, 0);
        const HWND menu = WaitForOpenMenu(viewer);
        if (menu == nullptr) {
            std::printf("copy run %d: no menu\n", run + 1);
            continue;
        }
        PutOnClipboard(L"before");
        PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
        const double chosen = Now();
        PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
        // Answered once the copy is made: the viewer's one window thread does it.
        Sleep(1);
        while (IsWindowVisible(menu))
            Sleep(1);
        viewer.Responds(30000);
        const double took = (Now() - chosen) * 1000;
        const std::wstring text = ClipboardText();
        std::size_t lines = 0;
        for (wchar_t c : text)
            lines += c == L'\n' ? 1 : 0;
        copy.runs.push_back(took);
        std::printf("copy run %d: %.0f ms, %zu lines, %zu characters\n", run + 1, took, lines,
                    text.size());
        std::fflush(stdout);
    }
    figures.push_back(copy);
}

} // namespace bench
