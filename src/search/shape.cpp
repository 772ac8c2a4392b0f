// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shape.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <cctype>
#include <cstdint>

namespace kestrune::search::detail {
namespace {

// The ASCII characters that some non-ASCII character folds to ("k" from the Kelvin sign, "s"
// from the long s): ignoring case, a literal holding one of them matches more than ASCII does.
const std::array<bool, 128>& folded_into_from_beyond_ascii() {
    static const std::array<bool, 128> table = [] {
        std::array<bool, 128> t{};
        for (UChar32 c = 0x80; c <= 0x10FFFF; ++c) {
            const UChar32 folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
            if (folded >= 0 && folded < 0x80) t[static_cast<std::size_t>(folded)] = true;
        }
        return t;
    }();
    return table;
}

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_ascii_alnum(char c) {
    return is_ascii_letter(c) || (c >= '0' && c <= '9');
}

// Escaped punctuation that stands for itself. Not every escaped punctuation character does:
// "\<", "\>", "\`" and "\'" are anchors.
bool is_escapable_punctuation(char c) {
    return std::string_view(".\\+*?()[]{}|^$/-#").find(c) != std::string_view::npos;
}

// Characters that mean something outside a set.
bool is_meta(char c) {
    return std::string_view("\\.[](){}*+?|^$").find(c) != std::string_view::npos;
}

/// Reads the pattern left to right; every read either understands what it sees or fails.
class reader {
public:
    explicit reader(std::string_view text) : m_text(text) {}

    [[nodiscard]] bool at_end() const { return m_at == m_text.size(); }
    [[nodiscard]] std::size_t position() const { return m_at; }
    void rewind(std::size_t to) { m_at = to; }
    [[nodiscard]] bool take(std::string_view s) {
        if (m_text.substr(m_at, s.size()) != s) return false;
        m_at += s.size();
        return true;
    }
    [[nodiscard]] char peek() const { return at_end() ? '\0' : m_text[m_at]; }

    /// One character that stands for itself outside a set, appended to `out` as UTF-8.
    bool literal_char(std::string& out) {
        if (at_end()) return false;
        const char c = m_text[m_at];
        if (c == '\\') {
            if (m_at + 1 >= m_text.size()) return false;
            const char e = m_text[m_at + 1];
            char meant = 0;
            if (is_escapable_punctuation(e)) meant = e;
            else if (e == 'n') meant = '\n';
            else if (e == 't') meant = '\t';
            else if (e == 'r') meant = '\r';
            else return false;
            out += meant;
            m_at += 2;
            return true;
        }
        if (is_meta(c)) return false;
        return code_point(out);
    }

    /// One whole UTF-8 character (the pattern compiled, so it is well formed).
    bool code_point(std::string& out) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_text.data());
        auto offset = static_cast<std::int32_t>(m_at);
        UChar32 c = 0;
        U8_NEXT(bytes, offset, static_cast<std::int32_t>(m_text.size()), c);
        if (c <= 0) return false;
        out.append(m_text.substr(m_at, static_cast<std::size_t>(offset) - m_at));
        m_at = static_cast<std::size_t>(offset);
        return true;
    }

    /// One escape that stands for one code point of a set: a class, a code point by number, a
    /// Unicode property, or a literal.
    bool set_escape() {
        if (!take("\\") || at_end()) return false;
        const char e = m_text[m_at++];
        switch (e) {
            case 'd': case 'D': case 'w': case 'W': case 's': case 'S':
            case 'n': case 't': case 'r':
                return true;
            case 'x':
                if (take("{")) return digits_until('}', 1, 6);
                return hex_digits(2);
            case 'p': case 'P':
                if (take("{")) return name_until('}');
                return is_ascii_letter(peek()) && (++m_at, true);
            default:
                return is_escapable_punctuation(e);
        }
    }

    /// A bracketed set `[…]` of characters, ranges, class escapes and `[:name:]` classes.
    bool bracket() {
        if (!take("[")) return false;
        (void)take("^");
        if (peek() == ']') return false;  // a leading "]" is a member in some dialects
        std::size_t items = 0;
        while (!take("]")) {
            if (at_end()) return false;
            const char c = m_text[m_at];
            if (c == '[') {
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

    /// One atom standing for one code point of a set.
    bool set_atom() {
        const char c = peek();
        if (c == '.') return take(".");
        if (c == '[') return bracket();
        if (c == '\\') {
            const std::size_t start = m_at;
            if (set_escape()) return true;
            rewind(start);
        }
        std::string ignored;
        return literal_char(ignored);
    }

private:
    bool hex_digits(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(peek()))) return false;
            ++m_at;
        }
        return true;
    }
    bool digits_until(char close, std::size_t least, std::size_t most) {
        std::size_t n = 0;
        while (std::isxdigit(static_cast<unsigned char>(peek()))) ++m_at, ++n;
        return n >= least && n <= most && take(std::string_view(&close, 1));
    }
    bool name_until(char close) {
        std::size_t n = 0;
        while (is_ascii_alnum(peek()) || peek() == '_') ++m_at, ++n;
        return n > 0 && take(std::string_view(&close, 1));
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

}  // namespace

std::optional<shape> recognise_shape(std::string_view pattern, bool case_sensitive) {
    reader r(pattern);
    shape found;
    found.ignore_case = !case_sensitive;
    if (r.take("(?i)")) found.ignore_case = true;
    if (r.at_end()) return std::nullopt;

    // A literal of one or more characters.
    const std::size_t body = r.position();
    while (r.literal_char(found.bytes)) {
    }
    if (r.at_end()) {
        bool fits = true;
        if (found.ignore_case) {
            for (const char c : found.bytes) {
                const auto u = static_cast<unsigned char>(c);
                if (u >= 0x80 || folded_into_from_beyond_ascii()[u | (is_ascii_letter(c) ? 0x20 : 0)])
                    fits = false;
            }
        }
        if (fits) {
            found.what = shape::kind::literal;
            return found;
        }
    }

    // One code point of a set, alone or as the longest run.
    found.bytes.clear();
    r.rewind(body);
    if (!r.set_atom()) return std::nullopt;
    found.what = shape::kind::one_char;
    if (r.take("+")) found.what = shape::kind::char_run;
    if (!r.at_end()) return std::nullopt;
    return found;
}

}  // namespace kestrune::search::detail
