#pragma once
// Messages the system sends a window only from the window's own thread: while it makes or
// destroys the window, or when a control reports to its parent. Posted, or sent by another
// thread, they come from another program, and what they carry (a pointer among it) means nothing
// here: a form that acted on them would stop its hook, free its controls or read stray memory.
#include <windows.h>

namespace forms {

bool IsSentOnlyByOwnThread(UINT message);

// While it lives, such messages posted to any window of this thread become WM_NULL before they
// are dispatched: by our message loop, and by the loops the system runs while the user moves or
// sizes a window or opens its menu.
class PostedForgeriesDropped {
public:
    PostedForgeriesDropped();
    ~PostedForgeriesDropped();
    PostedForgeriesDropped(const PostedForgeriesDropped &) = delete;
    PostedForgeriesDropped &operator=(const PostedForgeriesDropped &) = delete;

private:
    HHOOK hook_;
};

} // namespace forms
