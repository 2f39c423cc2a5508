#pragma once
// The 12-byte block through which every copy of the hook procedure, in every process, finds the
// hook to chain to, the window to notify and the message to post.
#include <windows.h>

#include <cstddef>
#include <cstdint>

struct HookBlock {
    std::uint32_t HookHandle;
    std::uint32_t TargetWnd;
    std::uint16_t NotifyMsg;
    std::uint16_t Reserved; // pads the record to 12 bytes; never written or read
};

// Other processes read this layout, so it is fixed byte for byte.
static_assert(sizeof(HookBlock) == 12);
static_assert(offsetof(HookBlock, HookHandle) == 0);
static_assert(offsetof(HookBlock, TargetWnd) == 4);
static_assert(offsetof(HookBlock, NotifyMsg) == 8);
static_assert(sizeof(HookBlock::HookHandle) == 4 && sizeof(HookBlock::TargetWnd) == 4);
static_assert(sizeof(HookBlock::NotifyMsg) == 2);

inline constexpr wchar_t kHookBlockName[] = L"HookCBTActivate";

inline constexpr int kHookBlockOpened = 0;
inline constexpr int kHookBlockMissing = -1;
inline constexpr int kHookBlockUnmapped = -2;

// Readers open read-only: a process of lower integrity than the viewer may read its block but
// not write it, and must still be able to report.
enum class HookBlockAccess : DWORD {
    ReadOnly = FILE_MAP_READ,
    ReadWrite = FILE_MAP_READ | FILE_MAP_WRITE,
};

// Created, or opened when it exists, at library load; 0 when that failed.
HANDLE CreateHookBlock();

// One use of the block: a status (0, -1 no mapping, -2 no view); both outputs are 0 unless 0.
int OpenHookBlock(HookBlockAccess access, HANDLE &map, HookBlock *&view);
// Tolerates zero inputs, so whatever OpenHookBlock gave may be passed.
void CloseHookBlock(HANDLE map, const HookBlock *view);
