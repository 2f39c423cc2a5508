#pragma once
// Messages that the system only ever sends, from the window's own thread: while it makes or
// destroys a window, or when a control reports to its parent. From a queue they can only come
// from another program that posted them to unhinge a form (stop its hook, free its controls) or
// to make it read a notification at whatever address it likes.
#include <windows.h>

namespace forms {

bool IsNeverPosted(UINT message);

// While the system runs a loop of its own on this thread (the user moves or sizes a window, or
// opens its menu), that loop dispatches what the queue holds: between Start and Stop, such
// messages become WM_NULL as it takes them.
class ModalLoopFilter {
public:
    ModalLoopFilter() = default;
    ~ModalLoopFilter() { Stop(); }
    ModalLoopFilter(const ModalLoopFilter &) = delete;
    ModalLoopFilter &operator=(const ModalLoopFilter &) = delete;

    void Start();
    void Stop();

private:
    HHOOK hook_ = nullptr;
};

} // namespace forms
