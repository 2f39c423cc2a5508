#pragma once
// The user32 services both deliverables rely on: CBT hooks, registered and posted messages, window
// text, style and scroll bar.
#include <windows.h>

namespace platform {

// A hook for every thread on the desktop; 0 on failure.
HHOOK InstallCbtHook(HOOKPROC procedure, HINSTANCE module);
bool RemoveHook(HHOOK hook);
LRESULT CallNextHook(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// The same non-zero number for the same name in every process; 0 on failure.
UINT RegisterMessageName(const wchar_t *name);
// Queued for the window's thread; the caller does not wait.
bool PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// To a window of the calling thread, a plain call of its procedure.
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The thread that owns `window`, and its process in `process`; 0 for both when it names none.
DWORD WindowThread(HWND window, DWORD &process);

// Count of characters written, NUL-terminated within `count`; 0 or less when nothing was read.
int ReadClassNameInto(HWND window, wchar_t *buffer, int count);
int ReadWindowTextInto(HWND window, wchar_t *buffer, int count);
// The text the system keeps for the window, without asking its thread: no message is sent.
int ReadStoredWindowTextInto(HWND window, wchar_t *buffer, int count);
// Around a read that gives nothing: whether the system refused the window's handle (a window
// gone) rather than finding nothing to give.
void ClearLastError();
bool LastErrorWasInvalidWindow();

LONG ReadWindowStyle(HWND window);
void WriteWindowStyle(HWND window, LONG style);
void ShowVerticalScrollBar(HWND window);

} // namespace platform
