#pragma once
// Window handles, hook handles and module handles cross processes and the shared block as plain
// 32-bit numbers. These conversions are the only place where a handle becomes a number and back.
#include <windows.h>

#include <cstdint>

namespace platform {

inline std::uint32_t HandleValue(const void *handle) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
}

inline HWND WindowFromValue(std::uint32_t value) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
}

inline HHOOK HookFromValue(std::uint32_t value) {
    return reinterpret_cast<HHOOK>(static_cast<std::uintptr_t>(value));
}

inline HMODULE ModuleFromValue(std::uint32_t value) {
    return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(value));
}

} // namespace platform
