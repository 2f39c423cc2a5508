#pragma once
// Windows of the benchmark's own that stay alive while notifications name them: children of one
// hidden host, cheap to make by the thousand.
#include <windows.h>

#include <string>
#include <vector>

namespace bench {

class LiveWindows {
public:
    explicit LiveWindows(int count);
    ~LiveWindows();
    LiveWindows(const LiveWindows &) = delete;
    LiveWindows &operator=(const LiveWindows &) = delete;

    size_t Count() const { return windows_.size(); }
    HWND At(size_t index) const { return windows_[index % windows_.size()]; }
    static std::wstring TitleOf(size_t index) { return L"Row " + std::to_wstring(index); }

private:
    HWND host_ = nullptr;
    std::vector<HWND> windows_;
};

} // namespace bench
