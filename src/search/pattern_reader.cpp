// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pattern_reader.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <cctype>
#include <cstdint>

namespace kestrune::search::detail {
namespace {

// ASCII only: name_until uses it, with '_', for names such as those in "\p{…}" and "[:…:]".
bool is_ascii_alnum(char c) {
    return is_ascii_letter(c) || (c >= '0' && c <= '9');
}

// Escaped punctuation that stands for itself. Not every escaped punctuation character does:
// "\<", "\>", "\`" and "\'" are anchors.
bool is_escapable_punctuation(char c) {
    // An escape outside this list, such as "\b", makes literal_char fail instead of being read as
    // the character itself.
    return std::string_view(".\\+*?()[]{}|^$/-#").find(c) != std::string_view::npos;
}

// Characters that mean something outside a set.
bool is_meta(char c) {
    // An unescaped one of these ends a literal, so in "ab*" the reader stops at "*".
    return std::string_view("\\.[](){}*+?|^$").find(c) != std::string_view::npos;
}

}  // namespace

bool folds_from_beyond_ascii(char c) {
    // Built once, on the first call, by case-folding every code point from 0x80 to 0x10FFFF and
    // marking each ASCII result.
    static const std::array<bool, 128> table = [] {
        std::array<bool, 128> t{};
        for (UChar32 u = 0x80; u <= 0x10FFFF; ++u) {
            const UChar32 folded = u_foldCase(u, U_FOLD_CASE_DEFAULT);
            if (folded >= 0 && folded < 0x80) t[static_cast<std::size_t>(folded)] = true;
        }
        return t;
    }();
    const auto u = static_cast<unsigned char>(c);
    // A byte at or above 0x80 is never an ASCII letter, so it always gives false.
    return u < 0x80 && table[u];
}

bool pattern_reader::take(std::string_view s) {
    // substr stops at the text's end, so a partial match there compares unequal and m_at stays
    // put.
    if (m_text.substr(m_at, s.size()) != s) return false;
    m_at += s.size();
    return true;
}

bool pattern_reader::literal_char(std::string& out) {
    if (at_end()) return false;
    const char c = m_text[m_at];
    if (c == '\\') {
        // A lone backslash at the end fails without moving.
        if (m_at + 1 >= m_text.size()) return false;
        const char e = m_text[m_at + 1];
        char meant = 0;
        if (is_escapable_punctuation(e)) meant = e;
        else if (e == 'n') meant = '\n';
        else if (e == 't') meant = '\t';
        else if (e == 'r') meant = '\r';
        else return false;
        out += meant;
        // Every accepted escape is two ASCII bytes.
        m_at += 2;
        return true;
    }
    if (is_meta(c)) return false;
    return code_point(out);
}

bool pattern_reader::code_point(std::string& out) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_text.data());
    auto offset = static_cast<std::int32_t>(m_at);
    UChar32 c = 0;
    // U8_NEXT gives a negative c for a malformed sequence; c of 0 rejects a NUL too.
    U8_NEXT(bytes, offset, static_cast<std::int32_t>(m_text.size()), c);
    if (c <= 0) return false;
    // Appends the raw bytes of the character, one to four of them.
    out.append(m_text.substr(m_at, static_cast<std::size_t>(offset) - m_at));
    m_at = static_cast<std::size_t>(offset);
    return true;
}

bool pattern_reader::set_escape() {
    // On failure m_at may already have moved; set_atom rewinds it.
    if (!take("\\") || at_end()) return false;
    const char e = m_text[m_at++];
    switch (e) {
        case 'd': case 'D': case 'w': case 'W': case 's': case 'S':
        case 'n': case 't': case 'r':
            return true;
        case 'x':
            // "\x{1F600}" takes one to six hex digits and the brace; "\x41" takes exactly two.
            if (take("{")) return digits_until('}', 1, 6);
            return hex_digits(2);
        case 'p': case 'P':
            if (take("{")) return name_until('}');
            // "\pL": a one-letter property name; the comma expression steps past it and yields
            // true.
            return is_ascii_letter(peek()) && (++m_at, true);
        default:
            return is_escapable_punctuation(e);
    }
}

bool pattern_reader::bracket() {
    if (!take("[")) return false;
    (void)take("^");
    // Rejects "[]" and "[^]", whose "]" other dialects read differently.
    if (peek() == ']') return false;  // a leading "]" is a member in some dialects
    std::size_t items = 0;
    while (!take("]")) {
        if (at_end()) return false;
        const char c = m_text[m_at];
        if (c == '[') {
            // Only "[:name:]" may open inside a set; any other "[" fails. In "a-z" the "-" is read
            // as a code point, one item among three.
            if (!take("[:") || !name_until(':') || !take("]")) return false;
        } else if (c == '\\') {
            if (!set_escape()) return false;
        } else {
            std::string ignored;
            if (!code_point(ignored)) return false;
        }
        ++items;
    }
    return items > 0;
}

bool pattern_reader::set_atom() {
    const char c = peek();
    if (c == '.') return take(".");
    if (c == '[') return bracket();
    if (c == '\\') {
        const std::size_t start = m_at;
        if (set_escape()) return true;
        // Back to the backslash, so literal_char reads the escape afresh.
        rewind(start);
    }
    std::string ignored;
    return literal_char(ignored);
}

bool pattern_reader::hex_digits(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // peek gives '\0' at the end, which is not a hex digit, so a short "\x4" fails.
        if (!std::isxdigit(static_cast<unsigned char>(peek()))) return false;
        ++m_at;
    }
    return true;
}

bool pattern_reader::digits_until(char close, std::size_t least, std::size_t most) {
    std::size_t n = 0;
    while (std::isxdigit(static_cast<unsigned char>(peek()))) ++m_at, ++n;
    return n >= least && n <= most && take(std::string_view(&close, 1));
}

bool pattern_reader::name_until(char close) {
    std::size_t n = 0;
    while (is_ascii_alnum(peek()) || peek() == '_') ++m_at, ++n;
    // An empty name, as in "\p{}", fails.
    return n > 0 && take(std::string_view(&close, 1));
}

}  // namespace kestrune::search::detail
