#pragma once
// Collects the notifications that the hook posts to a window of the test's own thread.
#include <windows.h>

#include <vector>

namespace testing_support {

struct Notification {
    WPARAM wParam;
    LPARAM lParam;
    HWND window; // the window it was posted to
};

// Pumps this thread's queue for `durationMs`, keeping every message numbered `message`.
std::vector<Notification> CollectNotifications(UINT message, DWORD durationMs);

// How many of `notifications` carry `window` in WParam.
int CountFor(const std::vector<Notification> &notifications, unsigned long window);
// How many of `notifications` were posted to `target`.
int CountPostedTo(const std::vector<Notification> &notifications, HWND target);

} // namespace testing_support
