#include "shipped_library.h"

#include "hook_proc_rva.h"
#include "process.h"

namespace testing_support {

namespace {

template <class F> F Export(HMODULE module, const char *name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

} // namespace

ShippedLibrary::ShippedLibrary() : module_(LoadLibraryW(SiblingPath(L"WENDREL.DLL").c_str())) {}

ShippedLibrary::~ShippedLibrary() {
    if (module_ != nullptr)
        FreeLibrary(module_);
}

HOOKPROC ShippedLibrary::HookProcedure() const {
    if (module_ == nullptr)
        return nullptr;
    return reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void (*)()>(reinterpret_cast<char *>(module_) + kHookProcedureRva));
}

bool ShippedLibrary::StartCBTHook(HWND window) const {
    const auto start = Export<bool(__stdcall *)(HWND)>(module_, "StartCBTHook");
    return start != nullptr && start(window);
}

void ShippedLibrary::StopCBTHook() const {
    if (const auto stop = Export<void(__stdcall *)()>(module_, "StopCBTHook"))
        stop();
}

} // namespace testing_support
