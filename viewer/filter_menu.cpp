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
    kFirstFilterOff, // one per filter on, in their order
};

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
        // A full table takes no more: the choice is dimmed rather than a beep.
        AppendMenuW(menu, MF_STRING | (filters.HasRoomFor(filter.kind) ? 0u : MF_GRAYED),
                    firstCommand + choice, text.c_str());
    }
    AppendMenuW(menu, MF_STRING | (filters.AnyOn() ? 0u : MF_GRAYED), firstCommand + kShowAllRows,
                L"Show all rows");
    HMENU on = CreatePopupMenu();
    if (on == nullptr)
        return;
    for (std::size_t i = 0; i < filters.Count(); ++i) {
        AppendMenuW(on, MF_STRING | MF_CHECKED, firstCommand + kFirstFilterOff + i,
                    RowFilters::MenuText(filters.At(i)).c_str());
    }
    AppendMenuW(menu, MF_POPUP | (filters.AnyOn() ? 0u : MF_GRAYED), reinterpret_cast<UINT_PTR>(on),
                L"Filters");
}

bool ApplyFilterChoice(UINT choice, RowFilters &filters, const MenuRow &row, std::size_t rowCount) {
    if (choice == kShowAllRows) {
        if (!filters.AnyOn())
            return false;
        filters.RemoveAll();
        return true;
    }
    if (choice >= kFirstFilterOff) {
        if (choice - kFirstFilterOff >= filters.Count())
            return false;
        filters.Remove(choice - kFirstFilterOff);
        return true;
    }
    Filter filter;
    return FilterFor(choice, row, rowCount, filter) && filters.Add(filter);
}
