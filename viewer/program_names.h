#pragma once
// The program that owned a row's window, found on the window's thread once per process rather
// than once per row. Process numbers are reused: a number names a process only while that
// process (or a handle to it) lives. So each process seen is opened once and its handle held
// until it has ended and its name is settled; while it is held no other process can take its
// number, and a row read before the process was made is never given its name. Names are read from
// the handle where the platform can; otherwise from a snapshot of the process list, taken only
// while some are missing and at most every so often.
// A process that cannot be opened, or that ended before its name was found, has no name: an
// empty cell, never a wrong one. One that cannot be opened (another user's, a protected one)
// keeps one identity for its number, which the process filters compare, while the process list
// shows that number with the same program file and the same parent as when it was first seen:
// looked at again at most once a second, and only while rows of such a process come. A number
// missing from the list, or listed with another file or parent, is plainly another process's.
#include "forms/block_list.h"
#include "forms/row_store.h"
#include "viewer/process_probe.h"

#include <windows.h>

#include <cstdint>
#include <memory>

class ProgramNames {
public:
    static constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;

    // At most `limit` processes are kept; later ones are unknown.
    explicit ProgramNames(std::size_t limit);
    ~ProgramNames();
    ProgramNames(const ProgramNames &) = delete;
    ProgramNames &operator=(const ProgramNames &) = delete;

    // The process that owned a window of process `processId` read at `readTime` (a UTC file
    // time), or kUnknown when that cannot be told for certain.
    std::uint32_t Find(DWORD processId, std::uint64_t readTime);
    // As Find, for a row whose reader opened its process (`opened`); the handle is taken, and
    // closed when the process is already known or cannot be kept.
    std::uint32_t Adopt(DWORD processId, OpenedProcess &opened, std::uint64_t readTime);
    // Looks for the names still missing and lets go of processes that have ended, when it is
    // time to; true when a name was settled, found or given up. `nowMs` is GetTickCount's.
    bool LookUp(DWORD nowMs);
    // True while names are missing: LookUp should be called again within kLookUpIntervalMs.
    bool Missing() const { return missing_ > 0; }
    // True while a process is held: LookUp should be called again within kLetGoIntervalMs, so
    // that an ended one is let go of whether or not rows come.
    bool Holding() const { return held_ > 0; }
    // The executable's file name; empty while it is not known, and for good once it cannot be.
    const wchar_t *Name(std::uint32_t process) const;
    // Whether the name of `process` may still come: false once it is known or never will be, and
    // for kUnknown.
    bool NamePending(std::uint32_t process) const;

    // What the names have cost so far: process snapshots taken, and processes opened here rather
    // than by the reader.
    struct Asked {
        std::uint64_t snapshots = 0;
        std::uint64_t opens = 0;
    };
    const Asked &AskedOfTheSystem() const { return asked_; }

    static constexpr DWORD kLookUpIntervalMs = 200;
    static constexpr DWORD kLetGoIntervalMs = 2000;

    // How a process is opened; a test may make it refuse, as the system does for another user's.
    static bool (*OpenProcessFor)(DWORD processId, OpenedProcess &opened);

private:
    enum class State : std::uint8_t { Missing, Named, Nameless };
    struct Process {
        DWORD id;
        HANDLE handle; // held while the process may still be running
        std::uint64_t created;
        std::uint64_t until; // the process held its number up to here; the maximum while held
        State state;
        std::uint8_t tries;
        // Not opened: its number's holder is known by the process list alone, by its parent
        // and its file (held in names_, never shown), while `listed`.
        bool listed;
        bool confirmed; // by the latest look at the list
        DWORD parent;
    };

    std::uint32_t Open(DWORD processId, std::uint64_t readTime);
    // A new process from `opened` (null when it could not be opened); its index, or kUnknown.
    std::uint32_t Keep(DWORD processId, OpenedProcess *opened, std::uint64_t readTime);
    void Remember(DWORD processId, std::uint32_t process);
    std::uint32_t Latest(DWORD processId) const;
    bool ReadSnapshot();
    // The process list read again for the processes that could not be opened: each still listed
    // as it was keeps its number for another while.
    void ConfirmUnopened();
    void LetGoOfEnded();

    forms::BlockList<Process> processes_;
    forms::RowStore names_; // row i holds the name of process i
    // Process number -> its latest process; open addressing, a power of two in size.
    std::unique_ptr<std::uint32_t[]> table_;
    std::size_t tableSize_ = 0;
    std::size_t tableUsed_ = 0;
    std::size_t missing_ = 0;
    std::size_t held_ = 0; // processes whose handle is open
    DWORD lastLookUpMs_ = 0;
    Asked asked_;
    DWORD lastLetGoMs_ = 0;
    bool lookedUp_ = false;
};
