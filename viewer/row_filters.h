#pragma once
// Which rows the list shows: filters the user chooses from a row's context menu, and one that
// hides the viewer's own windows from the start. They change only what is shown, never which
// rows are kept; nothing is written, and they last while the program runs. No window.
//
// A row is shown when it matches every "Show only" filter and no "Hide" one. A name filter
// cannot decide a row whose program name is still being looked for: the row waits until the
// name is known, or known never to come. A row that never gets a name is not known to be any
// program's: "Show only" a program hides it, "Hide" a program leaves it to the other filters.
#include "forms/list/list_view.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

enum class FilterKind : std::uint8_t {
    OwnWindows,      // the viewer's own process: on at the start, not counted in the title
    ShowOnlyProgram, // rows whose program has this name
    HideProgram,
    HideProcess, // rows of this very process
    HideClass,   // rows of this class name
    HideRowsSoFar,
    ShowOnlyProcess,
};

struct Filter {
    FilterKind kind;
    std::wstring text;     // the program's or the class's name
    std::uint32_t process; // in ProgramNames
    DWORD processId;       // only to name the process
    std::size_t rows;      // HideRowsSoFar: the rows listed when it was chosen
};

// What the filters look at in a row.
struct FilteredRow {
    std::size_t index;
    const wchar_t *className;
    std::uint32_t process;  // in ProgramNames, or ProgramNames::kUnknown
    bool own;               // a window of the viewer's own process
    const wchar_t *program; // empty when there is none
    bool programPending;    // the name may still come
};

class RowFilters {
public:
    static constexpr std::size_t kMaxFilters = 32;

    RowFilters();

    // False when the same filter is on already, or kMaxFilters are. A "Hide rows so far" takes
    // the place of the one before it.
    bool Add(const Filter &filter);
    // Whether a filter of `kind` can be added for the table's size.
    bool HasRoomFor(FilterKind kind) const;
    void Remove(std::size_t index);
    void RemoveAll();
    // Every filter but the one on the viewer's own windows: those the user chose.
    void RemoveChosen();
    bool ChosenOn() const;
    bool OwnWindowsOn() const { return IndexOf(OwnWindows()) != kNone; }
    // Where `filter` is on, or kNone.
    std::size_t IndexOf(const Filter &filter) const;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    static Filter OwnWindows();
    std::size_t Count() const { return count_; }
    const Filter &At(std::size_t index) const { return filters_[index]; }
    bool AnyOn() const { return count_ > 0; }
    // A filter on a program or a process is on: it looks at whose each row's window was.
    bool LooksAtOwners() const;

    forms::RowVerdict Verdict(const FilteredRow &row) const;
    // Whether `filter` alone hides `row`; a row whose name is not known yet is no program's.
    static bool Hides(const Filter &filter, const FilteredRow &row);

    // What the menu calls `filter`: "Hide class tooltips_class32". A name from another program
    // is shown as it is, its '&' kept from making a shortcut and its control characters blanked.
    static std::wstring MenuText(const Filter &filter);

private:
    bool NameFiltersOn() const;

    Filter filters_[kMaxFilters];
    std::size_t count_ = 0;
};

// Case-insensitive, as the platform compares class and file names.
bool SameName(const wchar_t *a, const wchar_t *b);
