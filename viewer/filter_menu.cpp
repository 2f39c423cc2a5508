#include "viewer/filter_menu.h"

#include "viewer/program_names.h"

namespace {

enum Choice : UINT {
    kShowOnlyProgram,
    kHideProgram,
    kHideProcess,
    kHideClass,
    kHideRowsSoFar,
    kShowOnlyProcess,
    kShowAllRows,
    kOwnWindowsBack,
    kFirstFilterOff, // one per filter on, in their order
};

// Highlights are held as the Hide filter of their kind.
enum HighlightChoice : UINT {
    kHighlightProgram,
    kHighlightProcess,
    kHighlightClass,
    kFirstHighlightOff, // one per highlight on, in their order
};

constexpr UINT kHighlightsAs[] = {kHideProgram, kHideProcess, kHideClass};

// The filter `choice` adds for `row`; false when it adds none.
bool FilterFor(UINT choice, const MenuRow &row, std::size_t rowCount, Filter &filter) {
    filter = {FilterKind::HideRowsSoFar, L"", ProgramNames::kUnknown, row.processId, 0};
    const bool named = row.present && !row.program.empty();
    const bool known = row.present && row.process != ProgramNames::kUnknown;
    switch (choice) {
    case kShowOnlyProgram:
    case kHideProgram:
        filter.kind =
            choice == kShowOnlyProgram ? FilterKind::ShowOnlyProgram : FilterKind::HideProgram;
        filter.text = row.program;
        return named;
    case kHideProcess:
    case kShowOnlyProcess:
        filter.kind =
            choice == kHideProcess ? FilterKind::HideProcess : FilterKind::ShowOnlyProcess;
        filter.process = row.process;
        return known;
    case kHideClass:
        filter.kind = FilterKind::HideClass;
        filter.text = row.className;
        return row.present;
    case kHideRowsSoFar:
        filter.rows = rowCount;
        return rowCount > 0;
    default:
        return false;
    }
}

} // namespace

void AddFilterChoices(HMENU menu, UINT firstCommand, const RowFilters &filters, const MenuRow &row,
                      std::size_t rowCount) {
    static constexpr UINT kRowChoices[] = {kShowOnlyProgram, kHideProgram,   kHideProcess,
                                           kHideClass,       kHideRowsSoFar, kShowOnlyProcess};
    Filter filter;
    for (UINT choice : kRowChoices) {
        if (!FilterFor(choice, row, rowCount, filter))
            continue;
        const std::wstring text =
            choice == kHideRowsSoFar ? L"Hide rows so far" : RowFilters::MenuText(filter);
        // A filter that is on is checked, and choosing it takes it away; a full table takes no
        // more, and the choice is dimmed rather than a beep.
        const UINT state = filters.IndexOf(filter) != RowFilters::kNone ? MF_CHECKED
                           : filters.HasRoomFor(filter.kind)            ? 0u
                                                                        : MF_GRAYED;
        AppendMenuW(menu, MF_STRING | state, firstCommand + choice, text.c_str());
    }
    AppendMenuW(menu, MF_STRING | (filters.ChosenOn() ? 0u : MF_GRAYED),
                firstCommand + kShowAllRows, L"Show all rows");
    HMENU on = CreatePopupMenu();
    if (on == nullptr)
        return;
    // The one on the viewer's own windows first, checked while it is on: taken away and put
    // back from here alone.
    const std::wstring own = RowFilters::MenuText(RowFilters::OwnWindows());
    const std::size_t ownAt = filters.IndexOf(RowFilters::OwnWindows());
    if (ownAt == RowFilters::kNone)
        AppendMenuW(on, MF_STRING | MF_UNCHECKED, firstCommand + kOwnWindowsBack, own.c_str());
    else
        AppendMenuW(on, MF_STRING | MF_CHECKED, firstCommand + kFirstFilterOff + ownAt,
                    own.c_str());
    for (std::size_t i = 0; i < filters.Count(); ++i) {
        if (i != ownAt)
            AppendMenuW(on, MF_STRING | MF_CHECKED, firstCommand + kFirstFilterOff + i,
                        RowFilters::MenuText(filters.At(i)).c_str());
    }
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(on), L"Filters");
}

bool ApplyFilterChoice(UINT choice, RowFilters &filters, const MenuRow &row, std::size_t rowCount) {
    if (choice == kShowAllRows) {
        if (!filters.ChosenOn())
            return false;
        filters.RemoveChosen();
        return true;
    }
    if (choice == kOwnWindowsBack)
        return filters.Add(RowFilters::OwnWindows());
    if (choice >= kFirstFilterOff) {
        if (choice - kFirstFilterOff >= filters.Count())
            return false;
        filters.Remove(choice - kFirstFilterOff);
        return true;
    }
    Filter filter;
    if (!FilterFor(choice, row, rowCount, filter))
        return false;
    // Chosen while it is on, as in "Filters": taken away.
    if (const std::size_t at = filters.IndexOf(filter); at != RowFilters::kNone) {
        filters.Remove(at);
        return true;
    }
    return filters.Add(filter);
}

void AddHighlightChoices(HMENU menu, UINT firstCommand, const RowHighlights &highlights,
                         const MenuRow &row) {
    // All three always, dimmed where the row has nothing to offer: the items below keep their
    // places, for a user who goes there by keys.
    static constexpr const wchar_t *kNothingToOffer[] = {L"Highlight program", L"Highlight process",
                                                         L"Highlight class"};
    Filter highlight;
    for (UINT choice = kHighlightProgram; choice < kFirstHighlightOff; ++choice) {
        if (!FilterFor(kHighlightsAs[choice], row, 0, highlight)) {
            AppendMenuW(menu, MF_STRING | MF_GRAYED, firstCommand + choice,
                        kNothingToOffer[choice]);
            continue;
        }
        const UINT state = highlights.IndexOf(highlight) != RowFilters::kNone ? MF_CHECKED
                           : highlights.HasRoom()                             ? 0u
                                                                              : MF_GRAYED;
        AppendMenuW(menu, MF_STRING | state, firstCommand + choice,
                    RowHighlights::MenuText(highlight).c_str());
    }
    HMENU on = CreatePopupMenu();
    if (on == nullptr)
        return;
    for (std::size_t i = 0; i < highlights.Count(); ++i)
        AppendMenuW(on, MF_STRING | MF_CHECKED, firstCommand + kFirstHighlightOff + i,
                    RowHighlights::MenuText(highlights.At(i)).c_str());
    AppendMenuW(menu, MF_POPUP | (highlights.AnyOn() ? 0u : MF_GRAYED),
                reinterpret_cast<UINT_PTR>(on), L"Highlights");
}

bool ApplyHighlightChoice(UINT choice, RowHighlights &highlights, const MenuRow &row) {
    if (choice >= kFirstHighlightOff) {
        if (choice - kFirstHighlightOff >= highlights.Count())
            return false;
        highlights.Remove(choice - kFirstHighlightOff);
        return true;
    }
    Filter highlight;
    if (!FilterFor(kHighlightsAs[choice], row, 0, highlight))
        return false;
    // Chosen while it is on: taken away.
    if (const std::size_t at = highlights.IndexOf(highlight); at != RowFilters::kNone) {
        highlights.Remove(at);
        return true;
    }
    return highlights.Add(highlight);
}
