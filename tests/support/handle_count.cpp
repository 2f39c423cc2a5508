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

namespace {

// Calls `visit` with every region of this process's address space.
template <class Visit> void ForEachRegion(Visit visit) {
    MEMORY_BASIC_INFORMATION region;
    for (char *address = nullptr; VirtualQuery(address, &region, sizeof(region)) == sizeof(region);
         address = static_cast<char *>(region.BaseAddress) + region.RegionSize) {
        visit(region);
        if (reinterpret_cast<UINT_PTR>(address) + region.RegionSize <
            reinterpret_cast<UINT_PTR>(address))
            break;
    }
}

} // namespace

unsigned long PrivateCommittedBytes() {
    unsigned long total = 0;
    ForEachRegion([&](const MEMORY_BASIC_INFORMATION &region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += static_cast<unsigned long>(region.RegionSize);
    });
    return total;
}

unsigned long MappedViewCount() {
    unsigned long views = 0;
    ForEachRegion([&](const MEMORY_BASIC_INFORMATION &region) {
        // A view is one allocation, perhaps of several regions: count where each begins.
        if (region.Type == MEM_MAPPED && region.BaseAddress == region.AllocationBase)
            ++views;
    });
    return views;
}

} // namespace testing_support
