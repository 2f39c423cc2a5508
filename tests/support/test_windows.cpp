#include "test_windows.h"

namespace testing_support {

TestWindow::TestWindow(const std::wstring &className, const std::wstring &title)
    : className_(className) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className_.c_str();
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, className_.c_str(), title.c_str(), WS_OVERLAPPED, 0, 0, 50, 50,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

TestWindow::~TestWindow() {
    Destroy();
    UnregisterClassW(className_.c_str(), GetModuleHandleW(nullptr));
}

void TestWindow::Destroy() {
    if (window_ != nullptr)
        DestroyWindow(window_);
    window_ = nullptr;
}

HWND CreateMessageWindow() {
    return CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

} // namespace testing_support
