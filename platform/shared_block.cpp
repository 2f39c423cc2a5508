#include "platform/kernel.h"

namespace platform {

HANDLE CreateSharedBlock(const wchar_t *name, DWORD size, PSECURITY_DESCRIPTOR descriptor) {
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
    return CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0, size, name);
}

HANDLE OpenSharedBlock(const wchar_t *name, DWORD access) {
    return OpenFileMappingW(access, FALSE, name);
}

void *MapSharedBlock(HANDLE block, DWORD access) {
    return MapViewOfFile(block, access, 0, 0, 0);
}

void UnmapSharedBlock(const void *view) {
    UnmapViewOfFile(view);
}

void CloseKernelHandle(HANDLE handle) {
    CloseHandle(handle);
}

DWORD LastError() {
    return GetLastError();
}

} // namespace platform
