// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace kestrune::text {

/// The UTF-16 position (what a Qt text box counts) of byte `byte_offset` of the UTF-8 `text`.
/// Offsets past the end give the length of the whole text in UTF-16 units.
[[nodiscard]] std::size_t utf16_position(std::string_view text, std::size_t byte_offset);

/// Number of UTF-16 units in the UTF-8 bytes `text`.
[[nodiscard]] std::size_t utf16_length(std::string_view text);

/// True when `bytes` is well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

}  // namespace kestrune::text

namespace kestrune::text {

/// A line (from 1) and a column (from 1, in characters) in a text.
struct line_column {
    std::size_t line = 1;
    std::size_t column = 1;
    friend bool operator==(const line_column&, const line_column&) = default;
};

/// Lines and columns of ascending byte offsets of one text, found in a single pass over it:
/// each call continues from the last offset asked for.
class line_walker {
public:
    explicit line_walker(std::string_view text) : m_text(text) {}
    /// The line and column of byte `byte_offset`; offsets never go back between calls.
    line_column advance_to(std::size_t byte_offset);

private:
    std::string_view m_text;
    std::size_t m_byte = 0;
    line_column m_at;
};

/// Checkpoints over a UTF-8 text (which must outlive the index), so that byte offsets, UTF-16
/// positions (what a Qt text box counts) and lines convert near any place of a text of many
/// megabytes without counting from its beginning.
class text_index {
public:
    text_index() = default;
    explicit text_index(std::string_view text);

    [[nodiscard]] std::string_view text() const { return m_text; }
    /// The UTF-16 position of byte `byte_offset`, as utf16_position() counts it.
    [[nodiscard]] std::size_t utf16_position(std::size_t byte_offset) const;
    /// The byte offset of the character at UTF-16 position `position` (the start of a
    /// surrogate pair for its second unit); the text's size past its end.
    [[nodiscard]] std::size_t byte_offset(std::size_t position) const;
    [[nodiscard]] line_column line_column_of(std::size_t byte_offset) const;
    /// The UTF-16 positions of the ascending byte offsets `offsets` into `positions` (of the same
    /// size), counted in one pass from the checkpoint before the first.
    void utf16_positions(std::span<const std::size_t> offsets,
                         std::span<std::size_t> positions) const;

private:
    struct checkpoint {
        std::size_t byte;
        std::size_t unit;
        std::size_t line;
    };
    [[nodiscard]] const checkpoint& before_byte(std::size_t byte_offset) const;

    std::string_view m_text;
    std::vector<checkpoint> m_points;
};

}  // namespace kestrune::text
