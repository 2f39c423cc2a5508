// The demonstration that the run command gives when there is no display: the real viewer, its
// buttons pressed, another program's windows opened and closed, and the rows it then shows.
// Between the rows and the stop it waits for a line on standard input, so that the caller can
// take a screenshot of the window as it stands.
#include "support/helper_output.h"
#include "support/process.h"
#include "support/viewer_driver.h"

#include <cstdio>
#include <iostream>
#include <string>

using namespace testing_support;

namespace {

std::string Narrow(const std::wstring &text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

} // namespace

int main() {
    ViewerProcess viewer = ViewerProcess::Start();
    if (viewer.Window() == nullptr) {
        std::printf("The viewer did not start.\n");
        return 1;
    }
    std::printf("Velloran is running; pressing \"Start Hook\".\n");
    viewer.ClickStart();
    std::printf("Another program opens and closes 8 windows.\n");
    RunHelper(L"destroy 8 DemoWindow 30");
    WaitUntil([&] { return viewer.RowCount() >= 8; }, 5000);
    Sleep(300);

    std::printf("\nThe list now shows %d rows:\n", viewer.RowCount());
    std::printf("  %-28s %s\n", " CLASS", " TITLE");
    for (const ListRow &row : viewer.Rows())
        std::printf("  %-28s %s\n", Narrow(row.className).c_str(), Narrow(row.title).c_str());
    std::printf("ready\n");
    std::fflush(stdout);

    std::string line;
    std::getline(std::cin, line);
    std::printf("Pressing \"StopHook\" and closing the viewer.\n");
    viewer.ClickStop();
    const DWORD code = viewer.Close();
    std::printf("The viewer ended with exit code %lu.\n", static_cast<unsigned long>(code));
    return code == 0 ? 0 : 1;
}
