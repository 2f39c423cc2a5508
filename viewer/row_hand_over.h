#pragma once
// Rows read on the reader's thread, on their way to the list on the window's thread. The list's
// rows belong to the window's thread alone; this only carries them across, in the order read.
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

struct ReadRow {
    std::wstring ClassName;
    std::wstring Title;
};

class RowHandOver {
public:
    // At most `limit` rows wait at a time; more are refused, as a full list refuses them.
    explicit RowHandOver(std::size_t limit);
    ~RowHandOver();
    RowHandOver(const RowHandOver &) = delete;
    RowHandOver &operator=(const RowHandOver &) = delete;

    // True when nothing waited before: the receiver must then be woken.
    bool Put(ReadRow row);
    // Every waiting row, oldest first; none wait afterwards.
    std::vector<ReadRow> Take();

private:
    CRITICAL_SECTION lock_;
    std::vector<ReadRow> waiting_;
    std::size_t limit_;
};
