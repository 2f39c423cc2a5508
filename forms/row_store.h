#pragma once
// Rows of a report list held compactly: every text NUL-terminated in large shared chunks, a row
// being two offsets. A list of a hundred thousand rows costs a few megabytes, not hundreds.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace forms {

class RowStore {
public:
    std::size_t Count() const { return rows_.size(); }
    // A new last row with an empty caption and no sub-item; its index.
    std::size_t Append();
    void SetCaption(std::size_t row, std::wstring_view text);
    void SetSubItem(std::size_t row, std::wstring_view text);
    const wchar_t *Caption(std::size_t row) const { return At(rows_[row].caption); }
    // Empty when the row has no sub-item.
    const wchar_t *SubItem(std::size_t row) const { return At(rows_[row].subItem); }

private:
    static constexpr std::uint32_t kChunkChars = 1u << 16;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

    struct Row {
        std::uint32_t caption = kEmpty;
        std::uint32_t subItem = kEmpty;
    };

    std::uint32_t Store(std::wstring_view text);
    const wchar_t *At(std::uint32_t offset) const;

    std::vector<Row> rows_;
    std::vector<std::unique_ptr<wchar_t[]>> chunks_;
    std::uint32_t used_ = kChunkChars; // characters used in the last chunk
};

} // namespace forms
