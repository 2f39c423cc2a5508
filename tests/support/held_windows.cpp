#include "held_windows.h"

namespace testing_support {

namespace {

bool Listed(const ViewerProcess &viewer, const std::wstring &className, int &from) {
    for (int row = viewer.RowCount() - 1; row >= from; --row) {
        if (viewer.CellText(row, 0) == className) {
            from = row + 1;
            return true;
        }
    }
    return false;
}

} // namespace

WindowsHeldUntilListed::WindowsHeldUntilListed(const std::wstring &prefix, int count)
    : prefix_(prefix), count_(count) {
    static LONG made = 0;
    const std::wstring name = L"VelloranHeld" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                              std::to_wstring(InterlockedIncrement(&made));
    release_ = CreateEventW(nullptr, FALSE, FALSE, name.c_str());
    helper_ = ChildProcess::Start(
        L"test_helper.exe",
        L"destroy " + std::to_wstring(count) + L" " + prefix + L" until:" + name + L" 0", true);
}

WindowsHeldUntilListed::~WindowsHeldUntilListed() {
    if (release_ != nullptr)
        CloseHandle(release_);
}

bool WindowsHeldUntilListed::ReleaseAsListed(const ViewerProcess &viewer, DWORD timeoutMs) {
    bool all = true;
    int from = 0;
    for (int i = 0; i <= count_; ++i) {
        const std::wstring className =
            i < count_ ? prefix_ + std::to_wstring(i) : L"VelloranTestHost";
        all &= WaitUntil([&] { return Listed(viewer, className, from); }, timeoutMs);
        SetEvent(release_);
    }
    output_ = helper_.ReadAllOutput(timeoutMs);
    return all && helper_.Wait(timeoutMs) == 0;
}

} // namespace testing_support
