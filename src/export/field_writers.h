// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts of a table row, written straight into an output buffer that has room for them.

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

/// Nonzero when a byte of `word` is below 0x20.
constexpr std::uint64_t has_control(std::uint64_t word) {
    return (word - ones * 0x20) & ~word & highs;
}

/// How many bytes at the start of a CSV or TSV field need no quoting: up to the first separator,
/// double quote, CR or LF. Eight bytes at a time, then byte by byte from the word that has one.
inline std::size_t plain_field_bytes(std::string_view field, char separator) {
    const char* s = field.data();
    const std::size_t n = field.size();
    std::size_t i = 0;
    const auto sep = static_cast<unsigned char>(separator);
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t w = word_at(s + i);
        if (has_byte(w, sep) | has_byte(w, '"') | has_byte(w, '\n') | has_byte(w, '\r')) break;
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
        if (has_control(w) | has_byte(w, '"') | has_byte(w, '\\')) break;
    }
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == '"' || c == '\\') break;
    }
    return i;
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

/// A field of CSV or TSV (at most 2n + 2 bytes): quoted, its quotes doubled, when it holds the
/// separator, a quote or a line break; an empty text is quoted so that it differs from a group
/// that took no part.
inline char* put_field(char* at, std::string_view field, char separator) {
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

/// A JSON string (at most 6n + 2 bytes).
inline char* put_json_string(char* at, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    *at++ = '"';
    for (;;) {
        const std::size_t plain = plain_json_bytes(text);
        at = put(at, text.substr(0, plain));
        if (plain == text.size()) break;
        const auto c = static_cast<unsigned char>(text[plain]);
        text.remove_prefix(plain + 1);
        *at++ = '\\';
        switch (c) {
            case '"': *at++ = '"'; break;
            case '\\': *at++ = '\\'; break;
            case '\n': *at++ = 'n'; break;
            case '\r': *at++ = 'r'; break;
            case '\t': *at++ = 't'; break;
            case '\b': *at++ = 'b'; break;
            case '\f': *at++ = 'f'; break;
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
