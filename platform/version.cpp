#include "platform/kernel.h"

namespace platform {

PlatformVersion QueryPlatformVersion() {
    // The version the process is told, as GetVersionEx gives it: what a compatibility setting
    // (or Wine's configured version) makes it.
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExW(&info))
        return {0, 0};
    return {info.dwMajorVersion, info.dwMinorVersion};
}

} // namespace platform
