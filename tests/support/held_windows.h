#pragma once
// Another program's windows that each stay in their WM_DESTROY until the viewer lists their row:
// a test that needs every row then does not meet the documented loss of windows gone before they
// are read, however busy the machine.
#include "process.h"
#include "viewer_driver.h"

#include <windows.h>

#include <string>

namespace testing_support {

class WindowsHeldUntilListed {
public:
    // The helper destroys `count` child windows `prefix`<i> (titled "Title <i>") under one host,
    // in order, the host last, each lingering until it is let go.
    WindowsHeldUntilListed(const std::wstring &prefix, int count);
    ~WindowsHeldUntilListed();
    WindowsHeldUntilListed(const WindowsHeldUntilListed &) = delete;
    WindowsHeldUntilListed &operator=(const WindowsHeldUntilListed &) = delete;

    // Lets each window go once `viewer` lists a row of its class, and waits for the helper's end;
    // false when a row was not listed within `timeoutMs` (the window is let go all the same).
    bool ReleaseAsListed(const ViewerProcess &viewer, DWORD timeoutMs = 20000);
    ChildProcess &Process() { return helper_; }
    // What the helper printed, once ReleaseAsListed has returned.
    const std::string &Output() const { return output_; }

private:
    std::wstring prefix_;
    int count_;
    HANDLE release_;
    ChildProcess helper_;
    std::string output_;
};

} // namespace testing_support
