#include "viewer/program_names.h"

#include "viewer/window_facts.h"

#include <tlhelp32.h>

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace {

constexpr std::uint64_t kHeld = std::numeric_limits<std::uint64_t>::max();
// A process that could not be opened is not asked again for this long (file-time units, 1 s):
// its rows meanwhile show no name, which is never a wrong one.
constexpr std::uint64_t kUnopenedFor = 10'000'000;
// A process not in the list this many times is given up.
constexpr std::uint8_t kMostTries = 5;

std::uint64_t FileTimeValue(const FILETIME &time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

const wchar_t *FileNameOf(const wchar_t *path) {
    const wchar_t *name = path;
    for (const wchar_t *at = path; *at != L'\0'; ++at) {
        if (*at == L'\\' || *at == L'/')
            name = at + 1;
    }
    return name;
}

// Calls `visit` for each process in a snapshot of the process list, its file name ended.
template <class Visit> void ForEachListed(Visit visit) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL listed = Process32FirstW(snapshot, &entry); listed;
         listed = Process32NextW(snapshot, &entry)) {
        entry.szExeFile[MAX_PATH - 1] = L'\0';
        visit(entry);
    }
    CloseHandle(snapshot);
}

bool HasEnded(HANDLE process) {
    return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
}

std::size_t Slot(DWORD processId, std::size_t size) {
    // Process numbers are multiples of four.
    return static_cast<std::size_t>((processId >> 2) * 2654435761u) & (size - 1);
}

} // namespace

bool (*ProgramNames::OpenProcessFor)(DWORD, OpenedProcess &) =
    [](DWORD processId, OpenedProcess &opened) { return OpenProcessOf(processId, opened); };

ProgramNames::ProgramNames(std::size_t limit) : processes_(limit), names_(limit) {}

ProgramNames::~ProgramNames() {
    for (std::size_t i = 0; i < processes_.Count(); ++i) {
        if (processes_[i].handle != nullptr)
            CloseHandle(processes_[i].handle);
    }
}

std::uint32_t ProgramNames::Find(DWORD processId, std::uint64_t readTime) {
    if (processId == 0)
        return kUnknown;
    const std::uint32_t latest = Latest(processId);
    if (latest != kUnknown) {
        const Process &process = processes_[latest];
        // Read before the latest holder of the number was made, or within the clock's tick in
        // which it was made: perhaps an earlier one's window.
        if (readTime <= process.created)
            return kUnknown;
        if (readTime <= process.until)
            return latest;
        if (process.listed) {
            ConfirmUnopened();
            if (readTime <= process.until)
                return latest;
        }
    }
    // A process not seen yet, or a later holder of a number whose process has ended.
    return Open(processId, readTime);
}

std::uint32_t ProgramNames::Open(DWORD processId, std::uint64_t readTime) {
    ++asked_.opens;
    OpenedProcess opened;
    return Keep(processId, OpenProcessFor(processId, opened) ? &opened : nullptr, readTime);
}

std::uint32_t ProgramNames::Adopt(DWORD processId, OpenedProcess &opened, std::uint64_t readTime) {
    const HANDLE handle = std::exchange(opened.Handle, nullptr);
    if (handle == nullptr)
        return Find(processId, readTime);
    const std::uint32_t latest = processId != 0 ? Latest(processId) : kUnknown;
    if (processId == 0 || (latest != kUnknown && processes_[latest].created == opened.Created)) {
        // Known already: the handle held, or the process let go of, tells the rest; a window that
        // was still its own once it was opened is its own.
        CloseHandle(handle);
        return processId != 0 && opened.OwnsWindow ? latest : Find(processId, readTime);
    }
    opened.Handle = handle;
    return Keep(processId, &opened, readTime);
}

std::uint32_t ProgramNames::Keep(DWORD processId, OpenedProcess *opened, std::uint64_t readTime) {
    const HANDLE handle = opened != nullptr ? std::exchange(opened->Handle, nullptr) : nullptr;
    Process *process = processes_.Append();
    if (process == nullptr || !names_.Append()) {
        if (process != nullptr)
            processes_.DropLast();
        if (handle != nullptr)
            CloseHandle(handle);
        return kUnknown;
    }
    const auto index = static_cast<std::uint32_t>(processes_.Count() - 1);
    process->id = processId;
    process->listed = false;
    process->confirmed = false;
    process->parent = 0;
    if (handle != nullptr) {
        process->handle = handle;
        ++held_;
        process->created = opened->Created;
        // One that has ended already held its number only until then.
        process->until = opened->Exited != 0 ? opened->Exited : kHeld;
        if (opened->Name.length > 0 && names_.SetCaption(index, opened->Name.View())) {
            process->state = State::Named;
        } else {
            process->state = State::Missing;
            ++missing_;
        }
    } else {
        process->handle = nullptr;
        process->created = 0;
        process->until = UtcNow() + kUnopenedFor;
        process->state = State::Nameless;
        // Known from now on by the list of processes, where it is in it.
        ++asked_.snapshots;
        ForEachListed([&](const PROCESSENTRY32W &entry) {
            if (entry.th32ProcessID != processId)
                return;
            process->listed = names_.SetCaption(index, FileNameOf(entry.szExeFile));
            process->parent = entry.th32ParentProcessID;
        });
    }
    Remember(processId, index);
    if (opened != nullptr && opened->OwnsWindow && handle != nullptr)
        return index;
    // Times from the system clock, whose tick on Windows is about 15.6 ms: a window read within
    // the tick in which this process was made may have been an earlier holder's of the number.
    return readTime > process->created && readTime <= process->until ? index : kUnknown;
}

std::uint32_t ProgramNames::Latest(DWORD processId) const {
    if (tableSize_ == 0)
        return kUnknown;
    for (std::size_t slot = Slot(processId, tableSize_);; slot = (slot + 1) & (tableSize_ - 1)) {
        const std::uint32_t entry = table_[slot];
        if (entry == 0)
            return kUnknown;
        if (processes_[entry - 1].id == processId)
            return entry - 1;
    }
}

void ProgramNames::Remember(DWORD processId, std::uint32_t process) {
    if ((tableUsed_ + 1) * 2 > tableSize_) {
        const std::size_t size = tableSize_ == 0 ? 256 : tableSize_ * 2;
        std::uint32_t *grown = new (std::nothrow) std::uint32_t[size]();
        if (grown == nullptr)
            return; // not remembered: the process is opened again for its next row
        for (std::size_t i = 0; i < tableSize_; ++i) {
            const std::uint32_t entry = table_[i];
            if (entry == 0)
                continue;
            std::size_t slot = Slot(processes_[entry - 1].id, size);
            while (grown[slot] != 0)
                slot = (slot + 1) & (size - 1);
            grown[slot] = entry;
        }
        table_.reset(grown);
        tableSize_ = size;
    }
    std::size_t slot = Slot(processId, tableSize_);
    for (; table_[slot] != 0; slot = (slot + 1) & (tableSize_ - 1)) {
        if (processes_[table_[slot] - 1].id == processId) {
            table_[slot] = process + 1;
            return;
        }
    }
    table_[slot] = process + 1;
    ++tableUsed_;
}

bool ProgramNames::LookUp(DWORD nowMs) {
    bool found = false;
    if (missing_ > 0 && (!lookedUp_ || nowMs - lastLookUpMs_ >= kLookUpIntervalMs)) {
        lookedUp_ = true;
        lastLookUpMs_ = nowMs;
        found = ReadSnapshot();
    }
    if (nowMs - lastLetGoMs_ >= kLetGoIntervalMs) {
        lastLetGoMs_ = nowMs;
        LetGoOfEnded();
    }
    return found;
}

bool ProgramNames::ReadSnapshot() {
    ++asked_.snapshots;
    bool found = false;
    ForEachListed([&](const PROCESSENTRY32W &entry) {
        const std::uint32_t index = Latest(entry.th32ProcessID);
        if (index == kUnknown || processes_[index].state != State::Missing)
            return;
        // The handle held keeps the number this process's own; one that has ended is not named,
        // as if it had ended before the list was read.
        Process &process = processes_[index];
        if (HasEnded(process.handle))
            return;
        if (names_.SetCaption(index, FileNameOf(entry.szExeFile))) {
            process.state = State::Named;
            --missing_;
            found = true;
        }
    });
    for (std::size_t i = 0; i < processes_.Count() && missing_ > 0; ++i) {
        Process &process = processes_[i];
        if (process.state != State::Missing)
            continue;
        if (HasEnded(process.handle) || ++process.tries >= kMostTries) {
            process.state = State::Nameless;
            --missing_;
            found = true; // settled: it will never have one
        }
    }
    return found;
}

void ProgramNames::ConfirmUnopened() {
    ++asked_.snapshots;
    const std::uint64_t listedAt = UtcNow();
    for (std::size_t i = 0; i < processes_.Count(); ++i)
        processes_[i].confirmed = false;
    ForEachListed([&](const PROCESSENTRY32W &entry) {
        const std::uint32_t index = Latest(entry.th32ProcessID);
        if (index == kUnknown)
            return;
        Process &process = processes_[index];
        process.confirmed = process.listed && process.parent == entry.th32ParentProcessID &&
                            lstrcmpiW(names_.Caption(index), FileNameOf(entry.szExeFile)) == 0;
    });
    for (std::size_t i = 0; i < processes_.Count(); ++i) {
        Process &process = processes_[i];
        if (!process.listed)
            continue;
        // Missing from the list, or listed as another: its number now names another process.
        if (process.confirmed)
            process.until = std::max(process.until, listedAt + kUnopenedFor);
        else
            process.listed = false;
    }
}

void ProgramNames::LetGoOfEnded() {
    for (std::size_t i = 0; i < processes_.Count(); ++i) {
        Process &process = processes_[i];
        if (process.handle == nullptr || process.state == State::Missing ||
            !HasEnded(process.handle))
            continue;
        // Its number may now be given to another process: rows read after its end are not its.
        FILETIME created, exited, kernel, user;
        process.until = GetProcessTimes(process.handle, &created, &exited, &kernel, &user)
                            ? FileTimeValue(exited)
                            : UtcNow();
        CloseHandle(process.handle);
        process.handle = nullptr;
        --held_;
    }
}

bool ProgramNames::NamePending(std::uint32_t process) const {
    return process < processes_.Count() && processes_[process].state == State::Missing;
}

const wchar_t *ProgramNames::Name(std::uint32_t process) const {
    if (process >= processes_.Count() || processes_[process].state != State::Named)
        return L"";
    return names_.Caption(process);
}
