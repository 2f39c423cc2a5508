#pragma once
// The kernel32 services both deliverables rely on: named page-file-backed blocks, modules and the
// platform version.
#include <windows.h>

namespace platform {

// A new zero-filled block of `size` bytes with the rights `descriptor` gives, or the existing
// block of that name; 0 on failure.
HANDLE CreateSharedBlock(const wchar_t *name, DWORD size, PSECURITY_DESCRIPTOR descriptor);
// The existing block with the given FILE_MAP_* access; 0 when there is none.
HANDLE OpenSharedBlock(const wchar_t *name, DWORD access);
// A view of the whole block, shared with every view in every process; null on failure.
void *MapSharedBlock(HANDLE block, DWORD access);
void UnmapSharedBlock(const void *view);
void CloseKernelHandle(HANDLE handle);
// The calling thread's last error, as the previous call left it.
DWORD LastError();

// A new named object that lives while its handle is open (the system closes it when the process
// ends), with the rights `descriptor` gives; 0 when an object of that name already exists or
// none could be made.
HANDLE CreateUniqueNamedObject(const wchar_t *name, PSECURITY_DESCRIPTOR descriptor);

DWORD CurrentThreadId();
DWORD CurrentProcessId();
// The library's entry is no longer called as threads start and end.
void DisableThreadNotifications(HMODULE module);

HMODULE LoadModule(const wchar_t *fileName);
void ReleaseModule(HMODULE module);
FARPROC FindFunction(HMODULE module, const char *name);

// The function of type F exported under `name`, or null.
template <class F> F FindFunctionAs(HMODULE module, const char *name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(FindFunction(module, name)));
}

struct PlatformVersion {
    DWORD major;
    DWORD minor;
};
PlatformVersion QueryPlatformVersion();

} // namespace platform
