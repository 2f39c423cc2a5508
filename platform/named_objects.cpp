#include "platform/kernel.h"

namespace platform {

HANDLE CreateUniqueNamedObject(const wchar_t *name) {
    HANDLE object = CreateEventW(nullptr, TRUE, FALSE, name);
    if (object != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(object);
        return nullptr;
    }
    return object;
}

} // namespace platform
