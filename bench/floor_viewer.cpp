#include "floor_viewer.h"

#include "hooklib/wendrel.h"
#include "support/process.h"

namespace bench {

namespace {

constexpr UINT kStart = WM_APP + 0x200;
constexpr UINT kStop = WM_APP + 0x201;
constexpr UINT kStartBeside = WM_APP + 0x202;
constexpr UINT kStopBeside = WM_APP + 0x203;
// What chainhook.dll's posting hook posts.
constexpr UINT kBesideNumber = WM_APP + 2;
UINT g_hookNumber = 0;

} // namespace

FloorViewer::FloorViewer(Reads reads) : reads_(reads) {
    InitializeCriticalSection(&lock_);
    g_hookNumber = RegisterWindowMessageW(GetHookMsgString());
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this] { Loop(); });
    WaitForSingleObject(ready_, INFINITE);
}

FloorViewer::~FloorViewer() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
    CloseHandle(ready_);
    DeleteCriticalSection(&lock_);
}

bool FloorViewer::Start() {
    return SendMessageW(window_, kStart, 0, 0) != 0;
}

void FloorViewer::Stop() {
    SendMessageW(window_, kStop, 0, 0);
}

bool FloorViewer::StartBeside() {
    return SendMessageW(window_, kStartBeside, 0, 0) != 0;
}

void FloorViewer::StopBeside() {
    SendMessageW(window_, kStopBeside, 0, 0);
}

std::vector<std::pair<std::wstring, std::wstring>> FloorViewer::Rows() {
    EnterCriticalSection(&lock_);
    auto rows = rows_;
    LeaveCriticalSection(&lock_);
    return rows;
}

size_t FloorViewer::Count() {
    EnterCriticalSection(&lock_);
    const size_t count = rows_.size();
    LeaveCriticalSection(&lock_);
    return count;
}

UINT FloorViewer::ReportMessage() {
    return g_hookNumber;
}

void FloorViewer::Loop() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VelloranFloorViewer";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                              nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    threadId_ = GetCurrentThreadId();
    SetEvent(ready_);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    if (besideHook_ != nullptr)
        UnhookWindowsHookEx(besideHook_);
    if (besideLibrary_ != nullptr)
        FreeLibrary(besideLibrary_);
    DestroyWindow(window_);
}

LRESULT CALLBACK FloorViewer::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto *self = reinterpret_cast<FloorViewer *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && (message == g_hookNumber || message == kBesideNumber)) {
        const HWND reported = reinterpret_cast<HWND>(wParam);
        wchar_t title[260] = {}, className[260] = {};
        GetWindowTextW(reported, title, 260);
        if (GetClassNameW(reported, className, 260) > 0) {
            DWORD processId = 0;
            if (self->reads_ == Reads::TitleClassAndOwner)
                GetWindowThreadProcessId(reported, &processId);
            EnterCriticalSection(&self->lock_);
            self->rows_.emplace_back(className, title);
            LeaveCriticalSection(&self->lock_);
        }
        return 0;
    }
    if (self != nullptr && message == kStart)
        return StartCBTHook(window) ? 1 : 0;
    if (self != nullptr && message == kStartBeside) {
        // Installed from this thread, as the viewer's reader installs its own.
        if (self->besideLibrary_ == nullptr)
            self->besideLibrary_ =
                LoadLibraryW(testing_support::SiblingPath(L"chainhook.dll").c_str());
        if (self->besideLibrary_ == nullptr)
            return 0;
        const auto setTarget =
            FloorProcedure<void (*)(HWND)>(self->besideLibrary_, "SetPostTarget");
        const auto procedure = FloorProcedure<HOOKPROC>(self->besideLibrary_, "ChainAndPostProc");
        if (setTarget == nullptr || procedure == nullptr)
            return 0;
        setTarget(window);
        self->besideHook_ = SetWindowsHookExW(WH_CBT, procedure, self->besideLibrary_, 0);
        return self->besideHook_ != nullptr ? 1 : 0;
    }
    if (self != nullptr && message == kStopBeside) {
        if (self->besideHook_ != nullptr)
            UnhookWindowsHookEx(self->besideHook_);
        self->besideHook_ = nullptr;
        return 0;
    }
    if (self != nullptr && message == kStop) {
        StopCBTHook();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace bench
