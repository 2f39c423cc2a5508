#include "platform/kernel.h"

namespace platform {

HANDLE CreateUniqueNamedObject(const wchar_t *name, PSECURITY_DESCRIPTOR descriptor) {
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
    HANDLE object = CreateEventW(&attributes, TRUE, FALSE, name);
    if (object != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(object);
        return nullptr;
    }
    return object;
}

} // namespace platform
