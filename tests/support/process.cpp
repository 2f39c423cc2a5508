#include "process.h"

#include <utility>
#include <vector>

namespace testing_support {

std::wstring SiblingPath(const std::wstring &fileName) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring directory(path, length);
    directory.resize(directory.find_last_of(L"\\/") + 1);
    return directory + fileName;
}

ChildProcess::~ChildProcess() {
    Release();
}

void ChildProcess::Release() {
    Kill();
    if (output_ != nullptr)
        CloseHandle(std::exchange(output_, nullptr));
    if (process_ != nullptr)
        CloseHandle(std::exchange(process_, nullptr));
    id_ = 0;
}

ChildProcess::ChildProcess(ChildProcess &&other) noexcept
    : process_(std::exchange(other.process_, nullptr)),
      output_(std::exchange(other.output_, nullptr)), id_(std::exchange(other.id_, 0)) {}

ChildProcess &ChildProcess::operator=(ChildProcess &&other) noexcept {
    if (this != &other) {
        Release();
        process_ = std::exchange(other.process_, nullptr);
        output_ = std::exchange(other.output_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

ChildProcess ChildProcess::Start(const std::wstring &exe, const std::wstring &arguments,
                                 bool captureOutput, HANDLE token) {
    ChildProcess child;
    const std::wstring path = SiblingPath(exe);
    std::wstring commandLine = L"\"" + path + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    HANDLE writeEnd = nullptr;
    if (captureOutput) {
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        CreatePipe(&child.output_, &writeEnd, &inherit, 0);
        SetHandleInformation(child.output_, HANDLE_FLAG_INHERIT, 0);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    PROCESS_INFORMATION info{};
    const BOOL started =
        token != nullptr
            ? CreateProcessAsUserW(token, path.c_str(), commandLine.data(), nullptr, nullptr,
                                   captureOutput, 0, nullptr, nullptr, &startup, &info)
            : CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, captureOutput, 0,
                             nullptr, nullptr, &startup, &info);
    if (started) {
        CloseHandle(info.hThread);
        child.process_ = info.hProcess;
        child.id_ = info.dwProcessId;
    }
    if (writeEnd != nullptr)
        CloseHandle(writeEnd);
    return child;
}

namespace {

DWORD WINAPI EndAtOnce(LPVOID) {
    return 0;
}

// The number the system hands out next, taken by a thread of ours that ends at once and so gives
// it back; 0 when no thread could be made.
DWORD TakeNextNumber() {
    DWORD id = 0;
    const HANDLE thread = CreateThread(nullptr, 0, EndAtOnce, nullptr, 0, &id);
    if (thread == nullptr)
        return 0;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return id;
}

} // namespace

ChildProcess ChildProcess::StartUnderNumber(DWORD processId, const std::wstring &exe,
                                            const std::wstring &arguments, DWORD timeoutMs) {
    // Threads and processes share one set of numbers. Numbers given back are handed out again in
    // the order they came back (Wine does so once its table is full): threads of ours that end at
    // once walk through that order, and once it is known which number comes just before
    // `processId`, the program is started right after a thread of ours was given that one.
    const DWORD start = GetTickCount();
    DWORD before = 0;
    DWORD last = 0;
    while (GetTickCount() - start < timeoutMs) {
        const DWORD id = TakeNextNumber();
        if (id == 0)
            break;
        if (id == processId) {
            before = last;
        } else if (before != 0 && id == before) {
            ChildProcess child = Start(exe, arguments);
            if (child.Id() == processId)
                return child;
            // Another program took a number meanwhile: the order is learnt again.
            before = 0;
        }
        last = id;
    }
    return ChildProcess();
}

bool ChildProcess::Running() const {
    return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

DWORD ChildProcess::Wait(DWORD timeoutMs) {
    if (process_ == nullptr)
        return STILL_ACTIVE;
    WaitForSingleObject(process_, timeoutMs);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_, &code);
    return code;
}

std::string ChildProcess::ReadAllOutput(DWORD timeoutMs) {
    std::string text;
    if (output_ == nullptr)
        return text;
    const DWORD start = GetTickCount();
    char buffer[4096];
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr))
            break; // the writer is gone and everything was read
        if (available > 0) {
            DWORD read = 0;
            if (!ReadFile(output_, buffer, sizeof(buffer), &read, nullptr) || read == 0)
                break;
            text.append(buffer, read);
            continue;
        }
        if (GetTickCount() - start > timeoutMs)
            break;
        if (!Running()) {
            // Drain what is left once the writer has ended.
            if (PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr) && available)
                continue;
            break;
        }
        Sleep(5);
    }
    return text;
}

void ChildProcess::Kill() {
    if (Running()) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 5000);
    }
}

std::string RunHelper(const std::wstring &arguments, DWORD *exitCode, DWORD timeoutMs,
                      HANDLE token) {
    ChildProcess helper = ChildProcess::Start(L"test_helper.exe", arguments, true, token);
    std::string output = helper.ReadAllOutput(timeoutMs);
    const DWORD code = helper.Wait(timeoutMs);
    if (exitCode != nullptr)
        *exitCode = code;
    return output;
}

} // namespace testing_support
