#include "hooklib/own_hook.h"

#include "hooklib/desktop_access.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// Beside the block's name, so that whoever may open the block can see the claim.
constexpr wchar_t kClaimName[] = L"HookCBTActivate.Owner";

HANDLE g_claim = nullptr;
HHOOK g_hook = nullptr;
// Read by the hook procedure on any thread; written only by Start and Stop.
DWORD g_startThread = 0;

} // namespace

bool ClaimDesktopHook() {
    if (g_claim == nullptr)
        g_claim = platform::CreateUniqueNamedObject(kClaimName, ClaimDescriptor());
    return g_claim != nullptr;
}

HHOOK InstallOwnHook(HOOKPROC procedure, HINSTANCE module) {
    if (g_hook != nullptr)
        return g_hook;
    g_hook = platform::InstallCbtHook(procedure, module);
    if (g_hook == nullptr) {
        ReleaseOwnHook();
        return nullptr;
    }
    // The system runs the hook for 64-bit programs on the thread that installed it.
    __atomic_store_n(&g_startThread, platform::CurrentThreadId(), __ATOMIC_RELAXED);
    return g_hook;
}

void ReleaseOwnHook() {
    if (g_hook != nullptr)
        platform::RemoveHook(g_hook);
    g_hook = nullptr;
    __atomic_store_n(&g_startThread, 0, __ATOMIC_RELAXED);
    if (g_claim != nullptr)
        platform::CloseKernelHandle(g_claim);
    g_claim = nullptr;
}

DWORD HookStartThread() {
    return __atomic_load_n(&g_startThread, __ATOMIC_RELAXED);
}
