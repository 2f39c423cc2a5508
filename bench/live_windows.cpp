#include "live_windows.h"

namespace bench {

LiveWindows::LiveWindows(int count) {
    host_ = CreateWindowExW(0, L"STATIC", L"bench host", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                            nullptr, nullptr, nullptr);
    windows_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        windows_.push_back(CreateWindowExW(0, L"STATIC", TitleOf(static_cast<size_t>(i)).c_str(),
                                           WS_CHILD, 0, 0, 1, 1, host_, nullptr, nullptr, nullptr));
    }
}

LiveWindows::~LiveWindows() {
    if (host_ != nullptr)
        DestroyWindow(host_);
}

} // namespace bench
