// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrune::search::detail {

/// True when some character beyond ASCII folds to ASCII `c` ("k" from the Kelvin sign, "s" from
/// the long s): ignoring case, a literal holding `c` matches more than ASCII does.
[[nodiscard]] bool folds_from_beyond_ascii(char c);

[[nodiscard]] inline bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// Reads a pattern that compiled, left to right, for the recognisers of the faster layers:
/// every read either understands what it sees, moving past it, or fails.
class pattern_reader {
public:
    explicit pattern_reader(std::string_view text) : m_text(text) {}

    [[nodiscard]] bool at_end() const { return m_at == m_text.size(); }
    [[nodiscard]] std::size_t position() const { return m_at; }
    void rewind(std::size_t to) { m_at = to; }
    [[nodiscard]] bool take(std::string_view s);
    [[nodiscard]] char peek() const { return at_end() ? '\0' : m_text[m_at]; }

    /// One character that stands for itself outside a set, appended to `out` as UTF-8.
    bool literal_char(std::string& out);
    /// One whole UTF-8 character (the pattern compiled, so it is well formed).
    bool code_point(std::string& out);
    /// One escape that stands for one code point of a set: a class, a code point by number, a
    /// Unicode property, or a literal.
    bool set_escape();
    /// A bracketed set `[…]` of characters, ranges, class escapes and `[:name:]` classes.
    bool bracket();
    /// One atom standing for one code point of a set.
    bool set_atom();

private:
    bool hex_digits(std::size_t count);
    bool digits_until(char close, std::size_t least, std::size_t most);
    bool name_until(char close);

    std::string_view m_text;
    std::size_t m_at = 0;
};

}  // namespace kestrune::search::detail
