#include "list_input.h"

#include "test_windows.h"

#include <algorithm>

namespace testing_support {

namespace {

LPARAM PointIn(const ViewerProcess &viewer, int row, int x) {
    // Near the row's top: the last row may show only its upper part.
    const RECT rect = viewer.ItemRect(row);
    return MAKELPARAM(rect.left + x, rect.top + 4);
}

} // namespace

void ClickRow(const ViewerProcess &viewer, int row, int x) {
    const LPARAM at = PointIn(viewer, row, x);
    PostMessageW(viewer.List(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(viewer.List(), WM_LBUTTONUP, 0, at);
}

void RightClickRow(const ViewerProcess &viewer, int row, int x) {
    const LPARAM at = PointIn(viewer, row, x);
    PostMessageW(viewer.List(), WM_RBUTTONDOWN, MK_RBUTTON, at);
    PostMessageW(viewer.List(), WM_RBUTTONUP, 0, at);
}

void PressKey(const ViewerProcess &viewer, UINT key) {
    PostMessageW(viewer.List(), WM_KEYDOWN, key, 0);
    PostMessageW(viewer.List(), WM_KEYUP, key, 0xC0000000);
}

void TypeKey(const ViewerProcess &viewer, WORD modifier, WORD key) {
    SetForegroundWindow(viewer.Window());
    WaitUntil([&] { return GetForegroundWindow() != nullptr; }, 2000);
    std::vector<INPUT> inputs;
    const auto add = [&](WORD vk, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    if (modifier != 0)
        add(modifier, false);
    add(key, false);
    add(key, true);
    if (modifier != 0)
        add(modifier, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    viewer.Responds();
}

HWND ViewerDialog(const ViewerProcess &viewer, const wchar_t *caption, DWORD timeoutMs) {
    const DWORD thread = GetWindowThreadProcessId(viewer.Window(), nullptr);
    HWND found = nullptr;
    WaitUntil(
        [&] {
            found = nullptr;
            for (HWND window = FindWindowExW(nullptr, nullptr, L"#32770", caption);
                 window != nullptr; window = FindWindowExW(nullptr, window, L"#32770", caption)) {
                if (GetWindowThreadProcessId(window, nullptr) == thread && IsWindowVisible(window))
                    found = window;
            }
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

bool FocusTheList(const ViewerProcess &viewer) {
    RECT client;
    GetClientRect(viewer.List(), &client);
    PostMessageW(viewer.List(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, client.bottom - 5));
    PostMessageW(viewer.List(), WM_LBUTTONUP, 0, MAKELPARAM(20, client.bottom - 5));
    return WaitUntil([&] { return viewer.FocusedWindow() == viewer.List(); });
}

void PointerAway() {
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
}

HWND WaitForOpenMenu(const ViewerProcess &viewer, DWORD timeoutMs) {
    HWND menu = nullptr;
    const DWORD thread = GetWindowThreadProcessId(viewer.Window(), nullptr);
    const bool open = WaitUntil(
        [&] {
            menu = FindWindowW(L"#32768", nullptr);
            return menu != nullptr && IsWindowVisible(menu) &&
                   GetWindowThreadProcessId(menu, nullptr) == thread;
        },
        timeoutMs);
    // Shown a moment before its loop takes keys: a key posted in between would be lost.
    if (open)
        Sleep(50);
    return open ? menu : nullptr;
}

int RowMenuIndex(RowChoice choice, const RowMenu &menu) {
    int index = 0;
    for (int at = 0; at <= static_cast<int>(RowChoice::Columns); ++at) {
        const auto item = static_cast<RowChoice>(at);
        // The highlight choices are always there (dimmed when the row lacks what they need).
        const bool there =
            ((item != RowChoice::ShowOnlyProgram && item != RowChoice::HideProgram) ||
             (menu.row && menu.named)) &&
            ((item != RowChoice::HideProcess && item != RowChoice::ShowOnlyProcess) ||
             (menu.row && menu.process)) &&
            (item != RowChoice::HideClass || menu.row);
        if (item == choice)
            return there ? index : -1;
        index += there ? 1 : 0;
    }
    return -1;
}

int RowMenuPlaceFromEnd(RowChoice choice, const RowMenu &menu) {
    const int index = RowMenuIndex(choice, menu);
    return index < 0 ? 0 : RowMenuIndex(RowChoice::Columns, menu) + 1 - index;
}

namespace {

// Presses `key` `presses` times in the open menu `menu`, opens the submenu reached and goes to
// its item `subIndex` when that is given, and chooses.
bool ChooseByKeys(const ViewerProcess &viewer, HWND menu, UINT key, int presses, int subIndex) {
    for (int i = 0; i < presses; ++i)
        PostMessageW(menu, WM_KEYDOWN, key, 0);
    if (subIndex >= 0) {
        // A submenu opened from the keyboard starts at its first item.
        PostMessageW(menu, WM_KEYDOWN, VK_RIGHT, 0);
        Sleep(200);
        for (int i = 0; i < subIndex; ++i)
            PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
    }
    PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
    // Answered once the chosen command has run: the clipboard is not read while the viewer
    // copies, or its copy could find the clipboard held.
    return WaitUntil([&] { return !IsWindowVisible(menu); }, 10000) && viewer.Responds();
}

} // namespace

bool ChooseFromOpenMenu(const ViewerProcess &viewer, HWND menu, int index, int subIndex) {
    return index >= 0 && ChooseByKeys(viewer, menu, VK_DOWN, index + 1, subIndex);
}

bool ChooseFromOpenMenu(const ViewerProcess &viewer, HWND menu, int index) {
    return ChooseFromOpenMenu(viewer, menu, index, -1);
}

bool ChooseFromMenuEnd(const ViewerProcess &viewer, RowChoice choice, int subIndex,
                       const RowMenu &rowMenu) {
    const int fromEnd = RowMenuPlaceFromEnd(choice, rowMenu);
    if (fromEnd == 0)
        return false;
    PointerAway();
    PostMessageW(viewer.List(), WM_KEYDOWN, VK_APPS, 0);
    const HWND menu = WaitForOpenMenu(viewer);
    // The first key up reaches the last item.
    return menu != nullptr && ChooseByKeys(viewer, menu, VK_UP, fromEnd, subIndex);
}

bool ChooseFromRowMenu(const ViewerProcess &viewer, int row, RowChoice choice, const RowMenu &menu,
                       int subIndex) {
    RightClickRow(viewer, row);
    const HWND open = WaitForOpenMenu(viewer);
    return open != nullptr &&
           ChooseFromOpenMenu(viewer, open, RowMenuIndex(choice, menu), subIndex);
}

bool ChooseFromContextMenu(const ViewerProcess &viewer, int index) {
    PointerAway();
    PostMessageW(viewer.List(), WM_KEYDOWN, VK_APPS, 0);
    const HWND menu = WaitForOpenMenu(viewer);
    return menu != nullptr && ChooseFromOpenMenu(viewer, menu, index);
}

std::wstring ClipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return L"<clipboard busy>";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *locked = static_cast<const wchar_t *>(GlobalLock(data))) {
            text = locked;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void PutOnClipboard(const std::wstring &text) {
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto *target = static_cast<wchar_t *>(GlobalLock(memory));
    std::copy_n(text.c_str(), text.size() + 1, target);
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

ReportStream::ReportStream(const ViewerProcess &viewer, const std::wstring &className, int count,
                           DWORD intervalMs)
    : viewer_(viewer.Window()), intervalMs_(intervalMs) {
    for (int i = 0; i < count; ++i)
        windows_.push_back(
            std::make_unique<TestWindow>(className, L"stream " + std::to_wstring(i)));
    thread_ = CreateThread(nullptr, 0, Post, this, 0, nullptr);
}

ReportStream::~ReportStream() {
    Stop();
}

int ReportStream::Stop() {
    InterlockedExchange(&stop_, 1);
    if (thread_ != nullptr) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    return posted_;
}

DWORD WINAPI ReportStream::Post(LPVOID parameter) {
    auto *stream = static_cast<ReportStream *>(parameter);
    for (const auto &window : stream->windows_) {
        if (stream->stop_)
            break;
        PostMessageW(stream->viewer_, WM_APP + 1, window->AsWParam(), 0);
        InterlockedIncrement(&stream->posted_);
        Sleep(stream->intervalMs_);
    }
    return 0;
}

} // namespace testing_support
