// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <unicode/umachine.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrune::search {

namespace detail {
/// Gives a UTF-32 copy's memory back.
struct utf32_release {
    std::size_t bytes = 0;
    void operator()(UChar32* points) const;
};
}  // namespace detail

/// A well-formed UTF-8 text as UTF-32 code points, with the way back from a code point's index
/// to its byte offset: the matcher searches the code points and reports bytes.
class utf32_copy {
public:
    /// Code points between two kept byte offsets.
    static constexpr std::size_t stride = 64;

    /// `text` must be well-formed UTF-8.
    explicit utf32_copy(std::string_view text);

    [[nodiscard]] const UChar32* begin() const { return m_points.get(); }
    [[nodiscard]] const UChar32* end() const { return m_points.get() + m_size; }
    /// The byte offset in the text of code point `index` (the text's size at the end).
    [[nodiscard]] std::int32_t byte_offset(std::size_t index) const;

    /// Byte offsets of code points asked for mostly in increasing order (the matches of a
    /// search), each found by walking on from the one asked for before.
    class offsets {
    public:
        explicit offsets(const utf32_copy& copy) : m_copy(&copy) {}
        [[nodiscard]] std::int32_t of(std::size_t index);

    private:
        const utf32_copy* m_copy;
        std::size_t m_index = 0;
        std::int32_t m_byte = 0;
    };
    /// Bytes this copy holds.
    [[nodiscard]] std::size_t memory_bytes() const;

private:
    std::string_view m_text;
    std::unique_ptr<UChar32[], detail::utf32_release> m_points;
    std::size_t m_size = 0;
    std::vector<std::int32_t> m_byte_at;  ///< the byte offset of every stride-th code point
};

/// A text to search, with what is worked out once per text and then used by every search of it:
/// whether it is well-formed UTF-8 (the matcher then reads it without checking each byte again),
/// whether it is all ASCII (Boost may then read bytes), and, for a text of at most `utf32_limit`
/// bytes, a UTF-32 copy the matcher steps through faster than through UTF-8. Whoever searches
/// one text over and over (typing a pattern) keeps one of these for it. Used by one thread at a
/// time.
class prepared_text {
public:
    /// Texts above this many bytes get no UTF-32 copy (it takes up to four times the text).
    static constexpr std::size_t utf32_limit = 32u << 20;

    /// Over `text`, which the caller keeps alive and unchanged for as long as this is used.
    explicit prepared_text(std::string_view text);
    /// The same over a text the caller has found well-formed UTF-8 already (`well_formed`
    /// true: a decoded file's text), so it is not checked again.
    prepared_text(std::string_view text, bool well_formed);

    /// The text a search sees: up to its first NUL byte.
    [[nodiscard]] std::string_view subject() const { return m_subject; }
    /// Whether the subject is well-formed UTF-8; checked the first time it is asked.
    [[nodiscard]] bool is_utf8() const;
    /// Whether the subject is all ASCII; checked the first time it is asked.
    [[nodiscard]] bool is_ascii() const;
    /// The subject as UTF-32, made the first time it is asked; none for a text above the limit
    /// or not well-formed.
    [[nodiscard]] const utf32_copy* utf32() const;

private:
    std::string_view m_subject;
    mutable std::optional<bool> m_utf8;
    mutable std::optional<bool> m_ascii;
    mutable std::optional<std::unique_ptr<const utf32_copy>> m_utf32;
};

}  // namespace kestrune::search
