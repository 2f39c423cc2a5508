#include "hooklib/cbt_hook.h"

#include "hooklib/hook_block.h"
#include "hooklib/hook_message.h"
#include "platform/handles.h"
#include "platform/user.h"

extern "C" LRESULT CALLBACK CBTHookProc(int code, WPARAM wParam, LPARAM lParam) {
    HANDLE map;
    HookBlock *block;
    if (OpenHookBlock(HookBlockAccess::ReadOnly, map, block) != kHookBlockOpened) {
        // Still chain: returning here would cut every other CBT hook out of this process. The
        // system ignores the hook handle argument.
        return platform::CallNextHook(nullptr, code, wParam, lParam);
    }
    if (code == HCBT_DESTROYWND) {
        // Each value read once: another process may rewrite the block while this call runs.
        const volatile HookBlock &shared = *block;
        const std::uint32_t target = shared.TargetWnd;
        const std::uint16_t number = shared.NotifyMsg;
        if (IsOwnNotification(target, number))
            platform::PostToWindow(platform::WindowFromValue(target), number, wParam, lParam);
    }
    const LRESULT result =
        platform::CallNextHook(platform::HookFromValue(block->HookHandle), code, wParam, lParam);
    CloseHookBlock(map, block);
    return result;
}
