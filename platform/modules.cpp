#include "platform/kernel.h"

namespace platform {

HMODULE LoadModule(const wchar_t *fileName) {
    return LoadLibraryW(fileName);
}

void ReleaseModule(HMODULE module) {
    FreeLibrary(module);
}

FARPROC FindFunction(HMODULE module, const char *name) {
    return GetProcAddress(module, name);
}

} // namespace platform
