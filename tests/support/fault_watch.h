#pragma once
// Counts the access violations a running program raises, as a debugger sees them: first-chance,
// so one that the program (or Wine, inside a window procedure) swallows counts as well.
#include <windows.h>

#include <atomic>
#include <thread>

namespace testing_support {

class AccessViolationWatch {
public:
    explicit AccessViolationWatch(DWORD processId);
    // Detaches; the program goes on.
    ~AccessViolationWatch();
    AccessViolationWatch(const AccessViolationWatch &) = delete;
    AccessViolationWatch &operator=(const AccessViolationWatch &) = delete;

    bool Attached() const { return attached_.load(); }
    int Count() const { return count_.load(); }

private:
    void Run(DWORD processId);

    std::atomic<bool> attached_{false};
    std::atomic<bool> ready_{false};
    std::atomic<bool> stop_{false};
    std::atomic<int> count_{0};
    std::thread thread_;
};

} // namespace testing_support
