#include "handle_count.h"

#include <windows.h>

namespace testing_support {

unsigned long OpenHandleCount() {
    unsigned long count = 0;
    for (UINT_PTR value = 4; value < 0x10000; value += 4) {
        DWORD flags;
        count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) ? 1 : 0;
    }
    return count;
}

unsigned long PrivateCommittedBytes() {
    unsigned long total = 0;
    MEMORY_BASIC_INFORMATION region;
    for (char *address = nullptr; VirtualQuery(address, &region, sizeof(region)) == sizeof(region);
         address = static_cast<char *>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += static_cast<unsigned long>(region.RegionSize);
        if (reinterpret_cast<UINT_PTR>(address) + region.RegionSize <
            reinterpret_cast<UINT_PTR>(address))
            break;
    }
    return total;
}

} // namespace testing_support
