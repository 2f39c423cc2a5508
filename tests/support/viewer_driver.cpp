#include "viewer_driver.h"

#include "list_input.h"

#include <commctrl.h>

#include <utility>

namespace testing_support {

namespace {

struct FindContext {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindViewerWindow(HWND window, LPARAM context) {
    auto *find = reinterpret_cast<FindContext *>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (owner == find->processId && std::wstring(className) == L"TForm1") {
        find->found = window;
        return FALSE;
    }
    return TRUE;
}

// A buffer inside the viewer's process, for messages whose arguments point to memory.
class RemoteBuffer {
public:
    RemoteBuffer(DWORD processId, SIZE_T size) : size_(size) {
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                               processId);
        if (process_ != nullptr)
            address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    }
    ~RemoteBuffer() {
        if (address_ != nullptr)
            VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        if (process_ != nullptr)
            CloseHandle(process_);
    }
    RemoteBuffer(const RemoteBuffer &) = delete;
    RemoteBuffer &operator=(const RemoteBuffer &) = delete;

    char *Address() const { return static_cast<char *>(address_); }
    bool Write(SIZE_T offset, const void *data, SIZE_T size) const {
        return WriteProcessMemory(process_, Address() + offset, data, size, nullptr) != FALSE;
    }
    bool Read(SIZE_T offset, void *data, SIZE_T size) const {
        return ReadProcessMemory(process_, Address() + offset, data, size, nullptr) != FALSE;
    }

private:
    HANDLE process_ = nullptr;
    void *address_ = nullptr;
    SIZE_T size_;
};

constexpr int kCellChars = 1024;

} // namespace

bool WaitUntil(const std::function<bool()> &condition, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (condition())
            return true;
        if (GetTickCount() - start > timeoutMs)
            return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(5);
    }
}

bool HookBlockExists() {
    HANDLE block = OpenFileMappingW(FILE_MAP_READ, FALSE, L"HookCBTActivate");
    if (block != nullptr)
        CloseHandle(block);
    return block != nullptr;
}

ViewerProcess ViewerProcess::Start(HANDLE token) {
    ViewerProcess viewer;
    viewer.process_ = ChildProcess::Start(L"Velloran.exe", L"", false, token);
    if (!viewer.process_.Running())
        return viewer;
    WaitForInputIdle(viewer.process_.Handle(), 10000);
    FindContext find{viewer.process_.Id(), nullptr};
    WaitUntil(
        [&] {
            EnumWindows(FindViewerWindow, reinterpret_cast<LPARAM>(&find));
            return find.found != nullptr && IsWindowVisible(find.found);
        },
        15000);
    viewer.window_ = find.found;
    if (viewer.window_ != nullptr)
        viewer.list_ = FindWindowExW(viewer.window_, nullptr, L"SysListView32", nullptr);
    return viewer;
}

ViewerProcess::~ViewerProcess() {
    if (process_.Running() && window_ != nullptr)
        Close(5000);
}

HWND ViewerProcess::Button(const wchar_t *caption) const {
    return FindWindowExW(window_, nullptr, L"Button", caption);
}

HWND ViewerProcess::Reader() const {
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"TVelloranReader", nullptr);
         window != nullptr;
         window = FindWindowExW(HWND_MESSAGE, window, L"TVelloranReader", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == process_.Id())
            return window;
    }
    return nullptr;
}

void ViewerProcess::Click(const wchar_t *caption) const {
    // Sent, so the click's handler has run when this returns.
    SendMessageW(Button(caption), BM_CLICK, 0, 0);
}

void ViewerProcess::PostNotification(WPARAM window, UINT message) const {
    PostMessageW(window_, message, window, 0);
}

LRESULT ViewerProcess::SendToListWithItem(UINT message, WPARAM wParam, const LVITEMW &item) const {
    RemoteBuffer remote(process_.Id(), sizeof(LVITEMW));
    if (remote.Address() == nullptr || !remote.Write(0, &item, sizeof(item)))
        return -1;
    return SendMessageW(list_, message, wParam, reinterpret_cast<LPARAM>(remote.Address()));
}

bool ViewerProcess::Responds(DWORD timeoutMs) const {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &result) != 0;
}

int ViewerProcess::RowCount() const {
    return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
}

std::wstring ViewerProcess::CellText(int row, int column) const {
    std::wstring text = CellBuffer(row, column, kCellChars, 0);
    const size_t end = text.find(L'\0');
    text.resize(end == std::wstring::npos ? 0 : end);
    return text;
}

std::wstring ViewerProcess::CellBuffer(int row, int column, int chars, int guard) const {
    const auto total = static_cast<size_t>(chars + guard);
    RemoteBuffer remote(process_.Id(), sizeof(LVITEMW) + total * sizeof(wchar_t));
    if (remote.Address() == nullptr)
        return L"<no access>";
    std::wstring buffer(total, L'\xFFFF');
    LVITEMW item{};
    item.iSubItem = column;
    item.cchTextMax = chars;
    item.pszText = reinterpret_cast<wchar_t *>(remote.Address() + sizeof(LVITEMW));
    remote.Write(0, &item, sizeof(item));
    remote.Write(sizeof(LVITEMW), buffer.data(), total * sizeof(wchar_t));
    SendMessageW(list_, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote.Address()));
    remote.Read(sizeof(LVITEMW), buffer.data(), total * sizeof(wchar_t));
    return buffer;
}

std::vector<ListRow> ViewerProcess::Rows() const {
    std::vector<ListRow> rows;
    const int count = RowCount();
    for (int row = 0; row < count; ++row)
        rows.push_back({CellText(row, 0), CellText(row, 1)});
    return rows;
}

HWND ViewerProcess::FocusedWindow() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &info) ? info.hwndFocus
                                                                               : nullptr;
}

RECT ViewerProcess::ItemRect(int row) const {
    RECT rect{LVIR_BOUNDS, 0, 0, 0};
    RemoteBuffer remote(process_.Id(), sizeof(RECT));
    if (remote.Address() == nullptr || !remote.Write(0, &rect, sizeof(rect)))
        return {};
    SendMessageW(list_, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(remote.Address()));
    remote.Read(0, &rect, sizeof(rect));
    return rect;
}

int ViewerProcess::TopIndex() const {
    return static_cast<int>(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0));
}

int ViewerProcess::SelectedIndex() const {
    return static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
}

int ViewerProcess::SelectedCount() const {
    return static_cast<int>(SendMessageW(list_, LVM_GETSELECTEDCOUNT, 0, 0));
}

int ViewerProcess::FocusedIndex() const {
    return static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, -1, LVNI_FOCUSED));
}

bool ViewerProcess::RowInView(int row) const {
    const auto top = static_cast<int>(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0));
    const auto perPage = static_cast<int>(SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0));
    // A partly shown row counts: the page holds `perPage` whole rows and perhaps one more.
    return row >= top && row <= top + perPage;
}

bool ViewerProcess::ChooseColumn(bool fromHeader, int choice) const {
    if (!fromHeader)
        return ChooseFromMenuEnd(*this, RowChoice::Columns, choice);
    const HWND header = FindWindowExW(list_, nullptr, WC_HEADERW, nullptr);
    PostMessageW(header, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 5));
    PostMessageW(header, WM_RBUTTONUP, 0, MAKELPARAM(10, 5));
    const HWND menu = WaitForOpenMenu(*this);
    return menu != nullptr && ChooseFromOpenMenu(*this, menu, choice);
}

int ViewerProcess::ColumnCount() const {
    const auto header = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
    return static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
}

bool ViewerProcess::ShowAllColumns() const {
    for (int choice = 0; choice < kOptionalColumns; ++choice) {
        if (!ChooseColumn(true, choice))
            return false;
    }
    return ColumnCount() == 2 + kOptionalColumns;
}

bool ViewerProcess::WaitForRows(int count, DWORD timeoutMs) const {
    return WaitUntil([&] { return RowCount() >= count; }, timeoutMs) && RowCount() == count;
}

DWORD ViewerProcess::Close(DWORD timeoutMs) {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    const DWORD code = process_.Wait(timeoutMs);
    if (code == STILL_ACTIVE)
        process_.Kill();
    return code;
}

} // namespace testing_support
