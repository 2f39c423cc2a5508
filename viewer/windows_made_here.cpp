#include "viewer/windows_made_here.h"

#include "platform/user.h"

#include <atomic>
#include <cstdint>

namespace {

std::atomic<HWND> g_noted[MadeHereWatch::kNoted];
std::atomic<std::uint32_t> g_next{0};

LRESULT CALLBACK NoteCreation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        const std::uint32_t at = g_next.fetch_add(1, std::memory_order_relaxed);
        g_noted[at % MadeHereWatch::kNoted].store(reinterpret_cast<HWND>(wParam),
                                                  std::memory_order_relaxed);
    }
    return platform::CallNextHook(nullptr, code, wParam, lParam);
}

} // namespace

MadeHereWatch::MadeHereWatch() : hook_(platform::InstallThreadCbtHook(NoteCreation)) {}

MadeHereWatch::~MadeHereWatch() {
    if (hook_ != nullptr)
        platform::RemoveHook(hook_);
}

bool MadeByAWatchedThread(HWND window) {
    if (window == nullptr)
        return false;
    for (const std::atomic<HWND> &noted : g_noted) {
        if (noted.load(std::memory_order_relaxed) == window)
            return true;
    }
    return false;
}
