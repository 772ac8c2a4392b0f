// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts of a table row, written straight into an output buffer that has room for them.

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kestrune::exporting::detail {

/// Eight bytes of `s` as one word, in memory order.
inline std::uint64_t word_at(const char* s) {
    std::uint64_t word;
    std::memcpy(&word, s, sizeof word);
    return word;
}

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t highs = 0x8080808080808080ULL;

/// Nonzero when a byte of `word` is `byte` (exactly: no false answer for the word as a whole).
constexpr std::uint64_t has_byte(std::uint64_t word, unsigned char byte) {
    const std::uint64_t x = word ^ (ones * byte);
    return (x - ones) & ~x & highs;
}

/// Nonzero when a byte of `word` is below `bound` (at most 0x80; exactly, for the whole word).
constexpr std::uint64_t has_below(std::uint64_t word, unsigned char bound) {
    return (word - ones * bound) & ~word & highs;
}

constexpr std::uint64_t has_control(std::uint64_t word) {
    return has_below(word, 0x20);
}

/// True when a byte of `w` makes a CSV or TSV field need quotes. With a comma or a tab as the
/// separator those bytes are all below 0x2D, which most words of text are not, so one test
/// settles most words.
inline bool needs_quote(std::uint64_t w, char separator) {
    if (static_cast<unsigned char>(separator) < 0x2D && has_below(w, 0x2D) == 0) return false;
    return (has_byte(w, static_cast<unsigned char>(separator)) | has_byte(w, '"') |
            has_byte(w, '\n') | has_byte(w, '\r')) != 0;
}

/// True when a byte of `w` must be escaped in a JSON string.
inline bool needs_escape(std::uint64_t w) {
    return (has_control(w) | has_byte(w, '"') | has_byte(w, '\\')) != 0;
}

/// How many bytes at the start of a CSV or TSV field need no quoting: up to the first separator,
/// double quote, CR or LF. Eight bytes at a time, then byte by byte from the word that has one.
inline std::size_t plain_field_bytes(std::string_view field, char separator) {
    const char* s = field.data();
    const std::size_t n = field.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t w = word_at(s + i);
        if (needs_quote(w, separator)) break;
    }
    for (; i < n; ++i) {
        const char c = s[i];
        if (c == separator || c == '"' || c == '\n' || c == '\r') break;
    }
    return i;
}

/// How many bytes at the start of `text` go into a JSON string as they are: up to the first
/// control character, double quote or backslash.
inline std::size_t plain_json_bytes(std::string_view text) {
    const char* s = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t w = word_at(s + i);
        if (needs_escape(w)) break;
    }
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == '"' || c == '\\') break;
    }
    return i;
}

/// A field of 1 to 16 bytes with 16 bytes readable from its start, as two words whose bytes past
/// the field are 'a' (a byte no format escapes or quotes).
struct short_field {
    static constexpr std::size_t most = 16;

    short_field(const char* s, std::size_t n)
        : first(keep(word_at(s), n)), second(keep(word_at(s + 8), n < 8 ? 0 : n - 8)) {}

    /// `word` with its first `n` bytes in memory order kept and the others 'a'.
    static std::uint64_t keep(std::uint64_t word, std::size_t n) {
        if (n >= 8) return word;
        const std::uint64_t kept = std::endian::native == std::endian::little
                                       ? (std::uint64_t{1} << (8 * n)) - 1
                                       : ~(~std::uint64_t{0} >> (8 * n));
        return (word & kept) | (ones * 'a' & ~kept);
    }

    std::uint64_t first;
    std::uint64_t second;
};

/// True when a field of at most 16 bytes starting at `s` can be read as a short_field: the bytes
/// up to `readable_end` (the end of the searched text) cover 16.
inline bool fits_short(std::string_view field, const char* readable_end) {
    return field.size() - 1 < short_field::most &&
           static_cast<std::size_t>(readable_end - field.data()) >= short_field::most;
}

inline char* put(char* at, std::string_view piece) {
    if (!piece.empty()) std::memcpy(at, piece.data(), piece.size());
    return at + piece.size();
}

/// A number that is mostly below 100 (a match's byte length), written at `at`.
inline char* put_small_number(char* at, std::uint64_t value) {
    if (value < 10) {
        *at = static_cast<char>('0' + value);
        return at + 1;
    }
    if (value < 100) {
        at[0] = static_cast<char>('0' + value / 10);
        at[1] = static_cast<char>('0' + value % 10);
        return at + 2;
    }
    return std::to_chars(at, at + 20, value).ptr;
}

/// A field of CSV or TSV (at most 2n + 2 bytes, and up to 16 bytes from `at` overwritten): quoted,
/// its quotes doubled, when it holds the separator, a quote or a line break; an empty text is
/// quoted so that it differs from a group that took no part. A short field that needs no quotes
/// is checked and copied as whole words when `readable_end` lets it be read so.
inline char* put_field(char* at, std::string_view field, char separator,
                       const char* readable_end = nullptr) {
    if (readable_end && fits_short(field, readable_end)) {
        const short_field words(field.data(), field.size());
        if (!needs_quote(words.first, separator) && !needs_quote(words.second, separator)) {
            std::memcpy(at, field.data(), short_field::most);
            return at + field.size();
        }
    }
    if (field.empty()) return put(at, "\"\"");
    if (plain_field_bytes(field, separator) == field.size()) return put(at, field);
    *at++ = '"';
    while (!field.empty()) {
        const auto quote = field.find('"');
        const std::size_t run = quote == std::string_view::npos ? field.size() : quote + 1;
        at = put(at, field.substr(0, run));
        if (quote != std::string_view::npos) *at++ = '"';
        field.remove_prefix(run);
    }
    *at++ = '"';
    return at;
}

/// A JSON string (at most 6n + 2 bytes, and up to 17 bytes from `at` overwritten); a short
/// text is checked and copied as whole words when `readable_end` lets it be read so.
inline char* put_json_string(char* at, std::string_view text, const char* readable_end = nullptr) {
    static constexpr char hex[] = "0123456789abcdef";
    *at++ = '"';
    if (readable_end && fits_short(text, readable_end)) {
        const short_field words(text.data(), text.size());
        if (!needs_escape(words.first) && !needs_escape(words.second)) {
            std::memcpy(at, text.data(), short_field::most);
            at += text.size();
            *at++ = '"';
            return at;
        }
    }
    for (;;) {
        const std::size_t plain = plain_json_bytes(text);
        at = put(at, text.substr(0, plain));
        if (plain == text.size()) break;
        const auto c = static_cast<unsigned char>(text[plain]);
        text.remove_prefix(plain + 1);
        *at++ = '\\';
        switch (c) {
            case '"':
                *at++ = '"';
                break;
            case '\\':
                *at++ = '\\';
                break;
            case '\n':
                *at++ = 'n';
                break;
            case '\r':
                *at++ = 'r';
                break;
            case '\t':
                *at++ = 't';
                break;
            case '\b':
                *at++ = 'b';
                break;
            case '\f':
                *at++ = 'f';
                break;
            default:
                at = put(at, "u00");
                *at++ = hex[c >> 4];
                *at++ = hex[c & 0xF];
        }
    }
    *at++ = '"';
    return at;
}

}  // namespace kestrune::exporting::detail
