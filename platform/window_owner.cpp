#include "platform/user.h"

namespace platform {

DWORD WindowThread(HWND window, DWORD &process) {
    process = 0;
    return GetWindowThreadProcessId(window, &process);
}

} // namespace platform
