#pragma once
// A thread of another process held by a test: the thread of the window given, suspended until
// the object goes; it takes no message meanwhile.
#include <windows.h>

namespace testing_support {

class HeldThread {
public:
    explicit HeldThread(HWND window)
        : thread_(
              OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetWindowThreadProcessId(window, nullptr))) {
        held_ = thread_ != nullptr && SuspendThread(thread_) != static_cast<DWORD>(-1);
    }
    ~HeldThread() { Release(); }
    HeldThread(const HeldThread &) = delete;
    HeldThread &operator=(const HeldThread &) = delete;
    bool Held() const { return held_; }
    void Release() {
        if (held_)
            ResumeThread(thread_);
        held_ = false;
        if (thread_ != nullptr)
            CloseHandle(thread_);
        thread_ = nullptr;
    }

private:
    HANDLE thread_;
    bool held_ = false;
};

} // namespace testing_support
