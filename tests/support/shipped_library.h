#pragma once
// The shipped WENDREL.DLL loaded into a test's own process, and its hook procedure, which it does
// not export: found at the place its unstripped twin in the build tree gives.
#include <windows.h>

namespace testing_support {

class ShippedLibrary {
public:
    ShippedLibrary();
    ~ShippedLibrary();
    ShippedLibrary(const ShippedLibrary &) = delete;
    ShippedLibrary &operator=(const ShippedLibrary &) = delete;

    HMODULE Module() const { return module_; }
    // The library's CBTHookProc; null when the library did not load.
    HOOKPROC HookProcedure() const;
    bool StartCBTHook(HWND window) const;
    void StopCBTHook() const;

private:
    HMODULE module_;
};

} // namespace testing_support
