#include "hooklib/hook_message.h"

#include "platform/user.h"

bool IsOwnNotification(std::uint32_t targetWnd, std::uint16_t notifyMsg) {
    constexpr std::uint32_t kBroadcast = 0xFFFF; // HWND_BROADCAST
    if (notifyMsg == 0 || targetWnd == kBroadcast)
        return false;
    return notifyMsg == static_cast<std::uint16_t>(platform::RegisterMessageName(kHookMsgName));
}
