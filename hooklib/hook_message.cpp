#include "hooklib/hook_message.h"

#include "platform/user.h"

#include <atomic>

namespace {

// Asked once per process: the number stays the same for the whole session, and asking the
// system is a round trip on every destruction. Threads that race here store the same value.
std::atomic<std::uint16_t> g_ownNumber{0};

std::uint16_t OwnNumber() {
    std::uint16_t number = g_ownNumber.load(std::memory_order_relaxed);
    if (number == 0) {
        number = static_cast<std::uint16_t>(platform::RegisterMessageName(kHookMsgName));
        g_ownNumber.store(number, std::memory_order_relaxed);
    }
    return number;
}

} // namespace

bool IsOwnNotification(std::uint32_t targetWnd, std::uint16_t notifyMsg) {
    constexpr std::uint32_t kBroadcast = 0xFFFF; // HWND_BROADCAST
    // A post to window 0 becomes a message to whatever thread is destroying a window.
    if (notifyMsg == 0 || targetWnd == 0 || targetWnd == kBroadcast)
        return false;
    return notifyMsg == OwnNumber();
}
