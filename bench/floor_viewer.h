#pragma once
// The least any viewer can do with a report: a window on a thread of its own whose handler only
// reads the title and the class (and, when asked to, the owner, as a row of the viewer does),
// fed through the shipped library as the viewer is. What it catches is what catching can reach
// here.
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

namespace bench {

// An export of the floor hooks' library, under its plain or its decorated name.
template <class F> F FloorProcedure(HMODULE library, const char *name) {
    FARPROC found = GetProcAddress(library, name);
    if (found == nullptr)
        found = GetProcAddress(library, (std::string(name) + "@12").c_str());
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(found));
}

class FloorViewer {
public:
    enum class Reads { TitleAndClass, TitleClassAndOwner };
    explicit FloorViewer(Reads reads = Reads::TitleAndClass);
    ~FloorViewer();
    FloorViewer(const FloorViewer &) = delete;
    FloorViewer &operator=(const FloorViewer &) = delete;

    bool Start(); // StartCBTHook on the floor's thread, for its window
    void Stop();
    // Beside a viewer whose hook runs: a hook of the floor's own (the least reporting hook, from
    // chainhook.dll) posts each destruction to the floor as well, so that both read the same
    // flood at the same time. The hook installed last runs first: callers alternate the order.
    bool StartBeside();
    void StopBeside();
    // Class name and title of every report read so far (class names that could be read).
    std::vector<std::pair<std::wstring, std::wstring>> Rows();
    size_t Count();
    // The window reports are posted to, and their number, for reports posted by hand.
    HWND Window() const { return window_; }
    static UINT ReportMessage();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Loop();

    std::thread thread_;
    HANDLE ready_;
    Reads reads_;
    HWND window_ = nullptr;
    HMODULE besideLibrary_ = nullptr;
    HHOOK besideHook_ = nullptr;
    DWORD threadId_ = 0;
    CRITICAL_SECTION lock_;
    std::vector<std::pair<std::wstring, std::wstring>> rows_;
};

} // namespace bench
