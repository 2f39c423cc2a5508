#include "platform/kernel.h"

namespace platform {

DWORD CurrentThreadId() {
    return GetCurrentThreadId();
}

DWORD CurrentProcessId() {
    return GetCurrentProcessId();
}

void DisableThreadNotifications(HMODULE module) {
    DisableThreadLibraryCalls(module);
}

} // namespace platform
