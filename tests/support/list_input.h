#pragma once
// What a user does to the viewer's list, sent as the system would send it from their input: clicks
// on rows, keys, the context menu, and what the clipboard then holds.
#include "viewer_driver.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class TestWindow;

// A real click at `row`, `x` pixels into it.
void ClickRow(const ViewerProcess &viewer, int row, int x = 20);
void RightClickRow(const ViewerProcess &viewer, int row, int x = 20);
void PressKey(const ViewerProcess &viewer, UINT key);

// The viewer's open context menu, or null once `timeoutMs` passed without one.
HWND WaitForOpenMenu(const ViewerProcess &viewer, DWORD timeoutMs = 5000);
// Chooses item `index` of the open menu `menu`; true once the viewer has run it.
bool ChooseFromOpenMenu(const ViewerProcess &viewer, HWND menu, int index);
// Opens the list's context menu from the keyboard (the menu key) and chooses item `index`.
bool ChooseFromContextMenu(const ViewerProcess &viewer, int index);

std::wstring ClipboardText();
void PutOnClipboard(const std::wstring &text);

// Windows of this process reported to the viewer one every `intervalMs` from a thread of its own,
// as a program destroying windows at that pace reports them, until Stop.
class ReportStream {
public:
    ReportStream(const ViewerProcess &viewer, const std::wstring &className, int count,
                 DWORD intervalMs);
    ~ReportStream();
    ReportStream(const ReportStream &) = delete;
    ReportStream &operator=(const ReportStream &) = delete;

    // Waits for the thread; the count of reports posted.
    int Stop();

private:
    static DWORD WINAPI Post(LPVOID stream);

    HWND viewer_;
    DWORD intervalMs_;
    std::vector<std::unique_ptr<TestWindow>> windows_;
    volatile LONG stop_ = 0;
    volatile LONG posted_ = 0;
    HANDLE thread_ = nullptr;
};

} // namespace testing_support
