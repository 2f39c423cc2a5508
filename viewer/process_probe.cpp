#include "viewer/process_probe.h"

#include <algorithm>

namespace {

// Enough to read a process's times and name from Vista on, granted even for elevated programs;
// earlier versions know only the wider right.
constexpr DWORD kQueryLimitedInformation = 0x1000;

std::uint64_t FileTimeValue(const FILETIME &time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

using QueryFullName = BOOL(WINAPI *)(HANDLE, DWORD, LPWSTR, PDWORD);
using ImageFileName = DWORD(WINAPI *)(HANDLE, LPWSTR, DWORD);

// The calls that name a process from its handle, looked up once: 6.0 has the first, 5.1 only
// the second (a device path, whose file name is all that is used), 5.0 neither.
struct NameCalls {
    QueryFullName queryFullName = nullptr;
    ImageFileName imageFileName = nullptr;
};

const NameCalls &Calls() {
    static const NameCalls calls = [] {
        NameCalls found;
        if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll"))
            found.queryFullName = reinterpret_cast<QueryFullName>(
                reinterpret_cast<void (*)()>(GetProcAddress(kernel, "QueryFullProcessImageNameW")));
        if (found.queryFullName == nullptr) {
            if (HMODULE psapi = LoadLibraryW(L"psapi.dll"))
                found.imageFileName = reinterpret_cast<ImageFileName>(reinterpret_cast<void (*)()>(
                    GetProcAddress(psapi, "GetProcessImageFileNameW")));
        }
        return found;
    }();
    return calls;
}

// The file name of `path` (of `length` characters) into `name`.
void KeepFileName(const wchar_t *path, std::size_t length, WindowText &name) {
    std::size_t start = length;
    while (start > 0 && path[start - 1] != L'\\' && path[start - 1] != L'/')
        --start;
    name.length = std::min<std::size_t>(length - start, kTextBufferChars - 1);
    std::copy_n(path + start, name.length, name.text);
    name.text[name.length] = L'\0';
}

void ReadName(HANDLE process, WindowText &name) {
    name.length = 0;
    name.text[0] = L'\0';
    wchar_t path[MAX_PATH + 1];
    const NameCalls &calls = Calls();
    if (calls.queryFullName != nullptr) {
        DWORD size = MAX_PATH;
        if (calls.queryFullName(process, 0, path, &size) && size > 0 && size <= MAX_PATH)
            KeepFileName(path, size, name);
    } else if (calls.imageFileName != nullptr) {
        const DWORD length = calls.imageFileName(process, path, MAX_PATH);
        if (length > 0 && length <= MAX_PATH)
            KeepFileName(path, length, name);
    }
}

} // namespace

bool OpenProcessOf(DWORD processId, OpenedProcess &opened, HWND window) {
    HANDLE handle = OpenProcess(kQueryLimitedInformation | SYNCHRONIZE, FALSE, processId);
    if (handle == nullptr)
        handle = OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, processId);
    if (handle == nullptr)
        return false;
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(handle, &created, &exited, &kernel, &user)) {
        CloseHandle(handle);
        return false;
    }
    opened.Handle = handle;
    opened.Created = FileTimeValue(created);
    opened.Exited = WaitForSingleObject(handle, 0) == WAIT_OBJECT_0 ? FileTimeValue(exited) : 0;
    DWORD ownerNow = 0;
    opened.OwnsWindow = window != nullptr && GetWindowThreadProcessId(window, &ownerNow) != 0 &&
                        ownerNow == processId;
    ReadName(handle, opened.Name);
    return true;
}

bool RecentProcesses::SeenLately(DWORD processId, DWORD nowMs) {
    // Process numbers are multiples of four.
    Entry &entry = entries_[(processId >> 2) % kEntries];
    if (entry.processId == processId && nowMs - entry.openedMs < kRecentMs)
        return true;
    entry = {processId, nowMs};
    return false;
}
