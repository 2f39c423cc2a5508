#pragma once
// Rows of a report list held compactly: every text NUL-terminated in large shared chunks, a row
// being two offsets. A list of a hundred thousand rows costs a few megabytes, not hundreds.
//
// Rows come from whatever any program on the desktop reports, so the store has a limit: past it,
// or when memory runs out, it refuses more, and the rows it has stay as they are. Every block it
// will ever need the bookkeeping for is reserved at the start, so nothing fails half-way.
#include "forms/block_list.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace forms {

class RowStore {
public:
    explicit RowStore(std::size_t rowLimit);

    std::size_t Count() const { return rowList_.Count(); }
    // True once a row has been refused: at the limit, or when memory ran out.
    bool Full() const { return full_; }
    // A new last row with an empty caption and no sub-item; its index. Nothing when full.
    std::optional<std::size_t> Append();
    // False, with the row as it was, when the text could not be stored or there is no such row.
    bool SetCaption(std::size_t row, std::wstring_view text);
    bool SetSubItem(std::size_t row, std::wstring_view text);
    // The user's edit of the caption: what the row shows from then on, beside the caption it was
    // given, which stays what OriginalCaption says.
    bool EditCaption(std::size_t row, std::wstring_view text);
    const wchar_t *Caption(std::size_t row) const {
        const Row &at = RowAt(row);
        return At(at.edited != kNotEdited ? at.edited : at.caption);
    }
    const wchar_t *OriginalCaption(std::size_t row) const { return At(RowAt(row).caption); }
    // Empty when the row has no sub-item.
    const wchar_t *SubItem(std::size_t row) const { return At(RowAt(row).subItem); }

    // Characters that one row's two texts may take: a class name and a title, as the platform
    // gives them (at most 256 and 259, each with its NUL), with room for an edited caption.
    static constexpr std::size_t kCharsPerRow = 1040;
    // What a new row's caption and sub-item take at most as the platform gives them: a class name
    // of 256 characters and a title of 259, each with its NUL.
    static constexpr std::uint32_t kRowTextChars = 257 + 260;

private:
    static constexpr std::uint32_t kChunkChars = 1u << 16;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    static constexpr std::uint32_t kNotStored = 0xFFFFFFFEu;
    static constexpr std::uint32_t kNotEdited = 0xFFFFFFFDu;

    struct Row {
        std::uint32_t caption = kEmpty;
        std::uint32_t subItem = kEmpty;
        std::uint32_t edited = kNotEdited;
    };

    Row &RowAt(std::size_t row) { return rowList_[row]; }
    const Row &RowAt(std::size_t row) const { return rowList_[row]; }
    bool SetText(std::size_t row, std::uint32_t Row::*field, std::wstring_view text);
    // The text's offset, kEmpty for an empty text, kNotStored when it could not be stored.
    std::uint32_t Store(std::wstring_view text);
    // A fresh chunk for texts; false when the budget or the memory is spent.
    bool AddChunk();
    const wchar_t *At(std::uint32_t offset) const;

    std::size_t rowLimit_;
    std::size_t chunkLimit_;
    bool full_ = false;
    BlockList<Row> rowList_;
    std::vector<std::unique_ptr<wchar_t[]>> chunks_;
    std::uint32_t used_ = kChunkChars; // characters used in the last chunk
};

} // namespace forms
