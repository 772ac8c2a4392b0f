// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// A small JSON reader and writer: just what the cases file needs, strict (RFC 8259), with a
// Chinese message and a line number for anything it cannot read.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kestrune::cases::json {

struct value;
struct member;
using array = std::vector<value>;
using object = std::vector<member>;  ///< in the file's order

/// A JSON value; numbers keep their digits as written.
struct value {
    struct number {
        std::string digits;
    };
    std::variant<std::nullptr_t, bool, number, std::string, array, object> data;

    /// The member `key` of an object, or null when this is no object or has no such member.
    [[nodiscard]] const value* member(std::string_view key) const;
    [[nodiscard]] const std::string* string() const { return std::get_if<std::string>(&data); }
    [[nodiscard]] const array* items() const { return std::get_if<array>(&data); }
    [[nodiscard]] bool is_object() const { return std::holds_alternative<object>(data); }
    /// The value as a whole number of at most 9 digits, or -1.
    [[nodiscard]] long small_integer() const;
};

/// One member of an object. Not a std::pair: a pair of a type still being defined is not
/// complete, and clang refuses the variant above with one.
struct member {
    std::string first;  ///< the key
    value second;
};

/// The outcome of reading: the value, or why not (Chinese) and the line (from 1) of the fault.
struct read_result {
    value parsed;
    std::string error;
    std::size_t line = 0;

    explicit operator bool() const { return error.empty(); }
};

/// Reads one JSON text (UTF-8, optionally after a byte order mark); nesting is limited.
[[nodiscard]] read_result read(std::string_view bytes);

/// `text` (valid UTF-8) as a JSON string literal, quotes included; control characters escaped.
[[nodiscard]] std::string quote(std::string_view text);

}  // namespace kestrune::cases::json
