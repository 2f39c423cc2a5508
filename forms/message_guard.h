#pragma once
// Every window procedure of ours asks here first. Whichever loop dispatches a message (ours, the
// system's while a window is moved or sized or its menu is open, a control's while a scroll bar
// is held or an item dragged) and whether it was posted or sent, some messages are genuine only
// when this thread itself makes them: the creation and destruction messages of a window it is
// making or destroying, and a control's notification to its parent. From anywhere else they are
// another program's forgeries, made to cut a form off from its window (its hook then outlives
// it) or to have it read a notification at whatever address it likes.
#include "forms/window_table.h"

#include <windows.h>

#include <cstdint>

namespace forms {

// While alive, this thread is destroying `window` itself: the destruction messages of it and of
// its children are genuine.
class OwnDestruction {
public:
    explicit OwnDestruction(HWND window);
    ~OwnDestruction();
    OwnDestruction(const OwnDestruction &) = delete;
    OwnDestruction &operator=(const OwnDestruction &) = delete;

    static bool Covers(HWND window);

private:
    HWND window_;
    OwnDestruction *outer_;
};

// While alive, this thread is making the window that `object` will serve: the window is bound to
// it at its first creation message, whatever that message carries.
class OwnCreation {
public:
    explicit OwnCreation(void *object);
    ~OwnCreation();
    OwnCreation(const OwnCreation &) = delete;
    OwnCreation &operator=(const OwnCreation &) = delete;

    static bool Covers(const void *object);

private:
    friend void *BoundObject(HWND window, UINT message);

    void *object_;
    bool bound_ = false;
    OwnCreation *outer_;
};

// The object that a window procedure of ours serves for `window`, kept by this thread rather than
// in the window's memory, which any program may write; null before this thread's own creation
// binds it and after Unbind.
void *BoundObject(HWND window, UINT message);

// False when `message` to `window`, which serves `object`, must be dropped.
bool IsGenuine(HWND window, UINT message, LPARAM lParam, const void *object);

// How long the posted message this thread handles waited in its queue, in milliseconds: by the
// time the system gave it when it was posted, which no sender chooses.
std::uint32_t QueuedMs();

} // namespace forms
