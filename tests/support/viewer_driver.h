#pragma once
// Drives the real viewer from another process, as a user's program would: finds its window,
// clicks its buttons, posts notifications and reads its list through the list's messages.
#include "process.h"

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct ListRow {
    std::wstring className;
    std::wstring title;
    bool operator==(const ListRow &other) const = default;
};

class ViewerProcess {
public:
    // Starts Velloran.exe (as `token` says, when there is one) and waits for its window;
    // Window() is null when that failed.
    static ViewerProcess Start(HANDLE token = nullptr);
    ~ViewerProcess();
    ViewerProcess(ViewerProcess &&) = default;
    ViewerProcess &operator=(ViewerProcess &&) = default;

    HWND Window() const { return window_; }
    HWND List() const { return list_; }
    HWND Button(const wchar_t *caption) const;
    // The viewer's reader: the message-only window that the hook reports to; null before a start.
    HWND Reader() const;
    ChildProcess &Process() { return process_; }

    void ClickStart() const { Click(L"Start Hook"); }
    void ClickStop() const { Click(L"StopHook"); }
    void Click(const wchar_t *caption) const;
    void PostNotification(WPARAM window, UINT message = WM_APP + 1) const;

    // Sends the list `message` with an LVITEMW that lies in the viewer's process.
    LRESULT SendToListWithItem(UINT message, WPARAM wParam, const LVITEMW &item) const;
    // Answers within `timeoutMs`.
    bool Responds(DWORD timeoutMs = 2000) const;

    int RowCount() const;
    std::vector<ListRow> Rows() const;
    std::wstring CellText(int row, int column) const;
    // A cell read into a buffer of `chars` characters with `guard` more behind it, as the list
    // left them; every character starts as 0xFFFF.
    std::wstring CellBuffer(int row, int column, int chars, int guard) const;
    // Where row `row` lies in the list's client area.
    RECT ItemRect(int row) const;
    int TopIndex() const;
    int SelectedIndex() const;
    int SelectedCount() const;
    int FocusedIndex() const;
    // The window of the viewer's thread that has the keyboard focus, or null.
    HWND FocusedWindow() const;
    bool RowInView(int row) const;

    // Chooses optional column `choice` (Time, Program, PID, Thread, Window) from the header's
    // context menu, or from the list's "Columns" submenu; false when the menu did not serve.
    bool ChooseColumn(bool fromHeader, int choice) const;
    // Every optional column, from the header's menu.
    bool ShowAllColumns() const;
    int ColumnCount() const;
    static constexpr int kOptionalColumns = 5;

    // Waits until the list shows `count` rows (true) or `timeoutMs` passed (false).
    bool WaitForRows(int count, DWORD timeoutMs = 10000) const;
    // Closes the window as the user would, and waits for the program to end.
    DWORD Close(DWORD timeoutMs = 10000);

private:
    ViewerProcess() = default;

    ChildProcess process_;
    HWND window_ = nullptr;
    HWND list_ = nullptr;
};

// Polls `condition` until it holds or `timeoutMs` passes, pumping this thread's messages.
bool WaitUntil(const std::function<bool()> &condition, DWORD timeoutMs = 10000);

// The hook's shared block exists: a program has the library loaded (a viewer that is still
// ending, say).
bool HookBlockExists();

} // namespace testing_support
