#pragma once
// Rows drawn so that they stand out while every other row stays in view: those of a program, a
// process or a class, chosen from a row's context menu. A highlight changes only how a row is
// drawn, never which rows are kept or shown. Each keeps to the rule of the Hide filter of its
// kind, which is how it is held: the rows that filter would hide are the rows it highlights (the
// very process, names compared without case, a row whose name is not known yet no program's).
#include "viewer/row_filters.h"

#include <cstddef>
#include <string>

class RowHighlights {
public:
    RowHighlights() { table_.RemoveAll(); }

    // False when the same highlight is on already, or as many as filters can be.
    bool Add(const Filter &highlight) { return table_.Add(highlight); }
    void Remove(std::size_t index) { table_.Remove(index); }
    std::size_t IndexOf(const Filter &highlight) const { return table_.IndexOf(highlight); }
    bool HasRoom() const { return table_.HasRoomFor(FilterKind::HideClass); }
    std::size_t Count() const { return table_.Count(); }
    const Filter &At(std::size_t index) const { return table_.At(index); }
    bool AnyOn() const { return table_.AnyOn(); }
    // A program's highlight is on: rows change their look when their names come.
    bool ByName() const;
    // A program's or a process's highlight is on.
    bool LooksAtOwners() const { return table_.LooksAtOwners(); }

    bool Highlighted(const FilteredRow &row) const;

    // What the menu calls `highlight`: "Highlight class tooltips_class32".
    static std::wstring MenuText(const Filter &highlight);

private:
    RowFilters table_;
};
