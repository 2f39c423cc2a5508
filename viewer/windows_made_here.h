#pragma once
// The windows that the viewer's window thread made, known without asking the system. Behind a
// flood the reader does not ask whose a reported window is (for another program's window that is
// a call into Wine's server, in which the next window goes), yet the viewer's own windows must
// still be told apart, to be hidden. Each window a watched thread makes is noted as it is made,
// long before it can be reported; the latest kNoted are kept. A note only makes the reader ask:
// a handle noted once and later another program's is read as that program's.
#include <windows.h>

#include <cstddef>

class MadeHereWatch {
public:
    // Notes every window the calling thread makes until the watch ends.
    MadeHereWatch();
    ~MadeHereWatch();
    MadeHereWatch(const MadeHereWatch &) = delete;
    MadeHereWatch &operator=(const MadeHereWatch &) = delete;

    static constexpr std::size_t kNoted = 1024;

private:
    HHOOK hook_;
};

// Whether `window` is among the latest windows that a watched thread made; any thread may ask.
bool MadeByAWatchedThread(HWND window);
