#pragma once
// Windows made by a test, with the class names and titles a case needs.
#include <windows.h>

#include <string>

namespace testing_support {

class TestWindow {
public:
    // A hidden top-level window of a class registered under `className`.
    TestWindow(const std::wstring &className, const std::wstring &title);
    ~TestWindow();
    TestWindow(const TestWindow &) = delete;
    TestWindow &operator=(const TestWindow &) = delete;

    HWND Handle() const { return window_; }
    WPARAM AsWParam() const { return reinterpret_cast<WPARAM>(window_); }
    void Destroy();

private:
    std::wstring className_;
    HWND window_ = nullptr;
};

// A window that only receives messages, to be the target of notifications.
HWND CreateMessageWindow();

} // namespace testing_support
