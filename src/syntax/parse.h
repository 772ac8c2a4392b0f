// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tree.h"

namespace kestrune::syntax {

/// What is wrong with a pattern that does not compile.
enum class error_kind : std::uint8_t {
    invalid_utf8,
    unclosed_group,          ///< a "(" without its ")"
    unmatched_close,         ///< a ")" without its "("
    unclosed_set,            ///< a "[" without its "]"
    reversed_range,          ///< `z-a`
    class_in_range,          ///< `[\w-z]`: a range from a class, or a "-" that ends no range
    unknown_class,           ///< `\p{Foo}`, `[[:foo:]]`
    unknown_character_name,  ///< `[[.zz.]]`, `\N{…}`
    nothing_to_repeat,       ///< a quantifier after nothing, an anchor or another quantifier
    bad_repeat_bounds,       ///< `a{2,1}`
    trailing_backslash,      ///< a lone "\" at the end
    bad_escape,              ///< `\x{zz}`, `\xg`, `\c` at the end, `\8` in a set…
    missing_group,           ///< a backreference to a group that does not exist
    missing_name,            ///< a name no group has
    bad_group_syntax,        ///< an unknown or unfinished `(?…)`
    bad_verb,                ///< an unknown `(*…)`
    empty_assertion,         ///< `(?=)`, `(?>)`
    variable_lookbehind,
    conditional_branches,  ///< more than two branches in a conditional
    define_branches,       ///< "|" inside `(?(DEFINE)…)`
    repeated_condition,    ///< a quantifier on a conditional's condition
    missing_recursion_target,
    endless_recursion,
    too_deep,
    unterminated_quote,  ///< `\Q…` ending in a lone "\"
};

/// Why a pattern does not compile and the construct at fault (never past the pattern's end).
struct syntax_error {
    error_kind kind = error_kind::bad_group_syntax;
    span where;
    std::string message;  ///< Chinese, naming the fault, e.g. "范围 z-a 的起点大于终点"
};

struct parse_result {
    std::optional<syntax::tree> tree;
    std::optional<syntax_error> error;

    explicit operator bool() const { return tree.has_value(); }
};

/// Reads `pattern` (UTF-8, up to its first NUL) as Boost.Regex 1.81 reads it in Perl syntax over
/// code points, with the program's options at the root.
[[nodiscard]] parse_result parse(std::string_view pattern, options root = {});

}  // namespace kestrune::syntax
