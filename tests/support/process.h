#pragma once
// Real processes for the tests: the viewer and the helper, started beside the test executable.
#include <windows.h>

#include <string>

namespace testing_support {

// Full path of a file that the build puts beside the running test executable.
std::wstring SiblingPath(const std::wstring &fileName);

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(ChildProcess &&other) noexcept;
    ChildProcess &operator=(ChildProcess &&other) noexcept;
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts `exe` (a sibling file name) with `arguments`; with `captureOutput` its standard
    // output is collected. With a `token`, it runs as that token says instead of as the test.
    static ChildProcess Start(const std::wstring &exe, const std::wstring &arguments,
                              bool captureOutput = false, HANDLE token = nullptr);

    // As Start, for a program given the process number `processId`, which an ended process held:
    // an empty object when the system did not hand that number out again within `timeoutMs`.
    static ChildProcess StartUnderNumber(DWORD processId, const std::wstring &exe,
                                         const std::wstring &arguments, DWORD timeoutMs);

    bool Running() const;
    DWORD Id() const { return id_; }
    HANDLE Handle() const { return process_; }
    // Exit code, or STILL_ACTIVE after `timeoutMs`.
    DWORD Wait(DWORD timeoutMs);
    // Everything it wrote to standard output until it ended (waits at most `timeoutMs`).
    std::string ReadAllOutput(DWORD timeoutMs);
    void Kill();

private:
    void Release();

    HANDLE process_ = nullptr;
    HANDLE output_ = nullptr;
    DWORD id_ = 0;
};

// Runs a helper to its end and returns what it printed; `exitCode` receives its exit code.
std::string RunHelper(const std::wstring &arguments, DWORD *exitCode = nullptr,
                      DWORD timeoutMs = 60000, HANDLE token = nullptr);

} // namespace testing_support
