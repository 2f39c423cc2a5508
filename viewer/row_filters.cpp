#include "viewer/row_filters.h"

#include "viewer/optional_columns.h"
#include "viewer/program_names.h"

#include <cwctype>

bool SameName(const wchar_t *a, const wchar_t *b) {
    for (; *a != L'\0' && *b != L'\0'; ++a, ++b) {
        if (*a != *b && std::towupper(*a) != std::towupper(*b))
            return false;
    }
    return *a == *b;
}

Filter RowFilters::OwnWindows() {
    return {FilterKind::OwnWindows, L"", ProgramNames::kUnknown, 0, 0};
}

RowFilters::RowFilters() {
    filters_[0] = OwnWindows();
    count_ = 1;
}

std::size_t RowFilters::IndexOf(const Filter &filter) const {
    for (std::size_t i = 0; i < count_; ++i) {
        const Filter &on = filters_[i];
        if (on.kind == filter.kind && on.process == filter.process && on.rows == filter.rows &&
            SameName(on.text.c_str(), filter.text.c_str()))
            return i;
    }
    return kNone;
}

bool RowFilters::Add(const Filter &filter) {
    std::size_t at = count_;
    for (std::size_t i = 0; i < count_; ++i) {
        const Filter &on = filters_[i];
        if (on.kind == FilterKind::HideRowsSoFar && filter.kind == FilterKind::HideRowsSoFar) {
            // A new "rows so far" covers the earlier one, which it replaces: used again and
            // again, it would otherwise fill the table.
            if (on.rows >= filter.rows)
                return false;
            at = i;
        }
    }
    if (at == count_ && IndexOf(filter) != kNone)
        return false;
    if (at == count_) {
        if (count_ >= kMaxFilters)
            return false;
        ++count_;
    }
    filters_[at] = filter;
    return true;
}

bool RowFilters::HasRoomFor(FilterKind kind) const {
    if (count_ < kMaxFilters)
        return true;
    for (std::size_t i = 0; i < count_; ++i) {
        if (kind == FilterKind::HideRowsSoFar && filters_[i].kind == kind)
            return true;
    }
    return false;
}

void RowFilters::Remove(std::size_t index) {
    if (index >= count_)
        return;
    for (std::size_t i = index + 1; i < count_; ++i)
        filters_[i - 1] = std::move(filters_[i]);
    --count_;
}

void RowFilters::RemoveAll() {
    count_ = 0;
}

void RowFilters::RemoveChosen() {
    const bool own = OwnWindowsOn();
    count_ = 0;
    if (own)
        filters_[count_++] = OwnWindows();
}

bool RowFilters::ChosenOn() const {
    return count_ > (OwnWindowsOn() ? 1u : 0u);
}

bool RowFilters::LooksAtOwners() const {
    for (std::size_t i = 0; i < count_; ++i) {
        switch (filters_[i].kind) {
        case FilterKind::ShowOnlyProgram:
        case FilterKind::HideProgram:
        case FilterKind::HideProcess:
        case FilterKind::ShowOnlyProcess:
            return true;
        case FilterKind::OwnWindows:
        case FilterKind::HideClass:
        case FilterKind::HideRowsSoFar:
            break;
        }
    }
    return false;
}

bool RowFilters::NameFiltersOn() const {
    for (std::size_t i = 0; i < count_; ++i) {
        if (filters_[i].kind == FilterKind::ShowOnlyProgram ||
            filters_[i].kind == FilterKind::HideProgram)
            return true;
    }
    return false;
}

bool RowFilters::Hides(const Filter &filter, const FilteredRow &row) {
    const bool named = row.program != nullptr && *row.program != L'\0';
    switch (filter.kind) {
    case FilterKind::OwnWindows:
        return false;
    case FilterKind::ShowOnlyProgram:
        // Only the rows known to be that program's.
        return !named || !SameName(row.program, filter.text.c_str());
    case FilterKind::HideProgram:
        return named && SameName(row.program, filter.text.c_str());
    case FilterKind::HideProcess:
        return row.process != ProgramNames::kUnknown && row.process == filter.process;
    case FilterKind::ShowOnlyProcess:
        return row.process != filter.process;
    case FilterKind::HideClass:
        return SameName(row.className, filter.text.c_str());
    case FilterKind::HideRowsSoFar:
        return row.index < filter.rows;
    }
    return false;
}

forms::RowVerdict RowFilters::Verdict(const FilteredRow &row) const {
    if (row.programPending && NameFiltersOn())
        return forms::RowVerdict::Undecided;
    for (std::size_t i = 0; i < count_; ++i) {
        // The viewer's own rows are left out of the count, whatever else would hide them.
        if (filters_[i].kind == FilterKind::OwnWindows && row.own)
            return forms::RowVerdict::Uncounted;
    }
    for (std::size_t i = 0; i < count_; ++i) {
        if (Hides(filters_[i], row))
            return forms::RowVerdict::Hidden;
    }
    return forms::RowVerdict::Shown;
}

namespace {

// `prefix`, then `name` as another program gave it.
std::wstring Named(const wchar_t *prefix, const std::wstring &name) {
    std::wstring text = prefix;
    for (wchar_t c : name) {
        if (c == L'&')
            text += L"&&";
        else
            text += c < L' ' ? L' ' : c;
    }
    return text;
}

std::wstring Numbered(const wchar_t *prefix, std::uint64_t value) {
    wchar_t digits[24];
    return std::wstring(prefix).append(digits, FormatNumber(value, 10, 1, digits));
}

} // namespace

std::wstring RowFilters::MenuText(const Filter &filter) {
    switch (filter.kind) {
    case FilterKind::OwnWindows:
        return L"Hide the viewer's own windows";
    case FilterKind::ShowOnlyProgram:
        return Named(L"Show only ", filter.text);
    case FilterKind::HideProgram:
        return Named(L"Hide ", filter.text);
    case FilterKind::HideProcess:
        return Numbered(L"Hide process ", filter.processId);
    case FilterKind::ShowOnlyProcess:
        return Numbered(L"Show only process ", filter.processId);
    case FilterKind::HideClass:
        return Named(L"Hide class ", filter.text);
    case FilterKind::HideRowsSoFar:
        return Numbered(L"Hide the first ", filter.rows) + (filter.rows == 1 ? L" row" : L" rows");
    }
    return {};
}
