// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::replace {

/// A place in the format text: bytes of its UTF-8 and characters (code points).
struct format_place {
    std::size_t offset = 0;            ///< bytes before the place
    std::size_t length = 0;            ///< bytes of the construct at fault
    std::size_t character = 0;         ///< code points before the place
    std::size_t character_length = 0;  ///< code points of the construct at fault

    friend bool operator==(const format_place&, const format_place&) = default;
};

/// Why a format cannot be used: a Chinese message and the construct at fault.
struct format_fault {
    std::string message;
    format_place place;
};

/// One step of a parsed format, applied in order for every match.
struct format_item {
    enum class kind : std::uint8_t {
        literal,     ///< bytes [first, first + count) of the literal store
        group,       ///< capture group `first` (0: the whole match)
        named,       ///< the first group that took part among the names' list `first`
        prefix,      ///< the text between the previous match (or the start) and this one
        suffix,      ///< the text after this match to the end
        next_lower,  ///< \l: the next character in lower case
        next_upper,  ///< \u: the next character in upper case
        lower,       ///< \L: lower case until \E
        upper,       ///< \U: upper case until \E
        end_case,    ///< \E
    };
    kind what = kind::literal;
    std::uint32_t first = 0;
    std::uint32_t count = 0;

    friend bool operator==(const format_item&, const format_item&) = default;
};

/// A replacement format read once, in Boost's Perl format syntax, against the groups of one
/// pattern: "$&", "$0", "$1"…, "${12}", "$+{name}", "$+", "$`", "$'", "$$", "$MATCH",
/// "${^MATCH}", "$PREMATCH", "$POSTMATCH", "$LAST_PAREN_MATCH", the escapes "\a \e \f \n \r
/// \t \v \xHH \x{H…} \cX \0ooo", "\1"–"\9", and the case changes "\l \u \L \U \E".
struct parsed_format {
    std::vector<format_item> items;
    std::string literals;  ///< the literal bytes the items point into
    /// For each `named` item, the groups of that name in the pattern's order.
    std::vector<std::vector<std::uint32_t>> names;
    /// True when the format changes case anywhere (the output then goes character by
    /// character).
    bool changes_case = false;
};

/// The groups of one pattern the format may name: `names[g]` is the name of group g (from 1;
/// empty for a group without one); names.size() - 1 groups.
struct format_groups {
    std::vector<std::string> names{std::string()};

    [[nodiscard]] std::size_t group_count() const { return names.size() - 1; }
};

/// The outcome of reading a format: the parsed format or the fault at its first place.
struct format_result {
    std::optional<parsed_format> format;
    format_fault fault;

    explicit operator bool() const { return format.has_value(); }
};

/// Reads `text` as Boost's regex_replace reads a format with format_perl over the matches of a
/// pattern with `groups`. Where Boost silently gives nothing or keeps a "$" that starts no
/// reference, this reports a fault instead: a group or name the pattern lacks, a "$" that
/// starts no reference, an unclosed "$+{", "$^N" (which the result does not know), a "\x{…}"
/// that is no Unicode character, and a format that is not UTF-8.
[[nodiscard]] format_result parse_format(std::string_view text, const format_groups& groups);

}  // namespace kestrune::replace
