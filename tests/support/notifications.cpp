#include "notifications.h"

namespace testing_support {

std::vector<Notification> CollectNotifications(UINT message, DWORD durationMs) {
    std::vector<Notification> collected;
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == message)
                collected.push_back({msg.wParam, msg.lParam, msg.hwnd});
            else
                DispatchMessageW(&msg);
        }
        Sleep(5);
    } while (GetTickCount() - start < durationMs);
    return collected;
}

int CountFor(const std::vector<Notification> &notifications, unsigned long window) {
    int count = 0;
    for (const Notification &n : notifications)
        count += n.wParam == window ? 1 : 0;
    return count;
}

int CountPostedTo(const std::vector<Notification> &notifications, HWND target) {
    int count = 0;
    for (const Notification &n : notifications)
        count += n.window == target ? 1 : 0;
    return count;
}

} // namespace testing_support
