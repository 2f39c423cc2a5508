#pragma once
// The windows this thread serves and the objects behind them (a form, its controls, the list's
// header, the reader's window), kept by the thread rather than in window memory, which any
// program may write. The table grows with the windows it holds; a binding fails only when no
// memory is left for a larger table, and whoever asked must then give up the window whole.
#include <windows.h>

namespace forms {

// Binds `window` to `object`, or rebinds it; false when there is no room and no memory for more.
bool Bind(HWND window, void *object);
void Unbind(HWND window);
// The object bound to `window`, or null.
void *BoundTo(HWND window);

} // namespace forms
