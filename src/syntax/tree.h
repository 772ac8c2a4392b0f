// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::syntax {

/// Where a construct stands in the pattern: UTF-8 bytes and characters (code points), both
/// half-open and counted from 0.
struct span {
    std::uint32_t byte_begin = 0;
    std::uint32_t byte_end = 0;
    std::uint32_t char_begin = 0;
    std::uint32_t char_end = 0;

    friend bool operator==(const span&, const span&) = default;
};

/// The options in force where a node stands, as the matcher reads them.
enum option_flag : std::uint32_t {
    ignore_case = 1u << 0,          ///< `i`, or the program's case option off
    single_line_anchors = 1u << 1,  ///< `(?-m)`: "^" and "$" only at the ends of the text
    dot_matches_newline = 1u << 2,  ///< `(?s)`
    dot_skips_newline = 1u << 3,    ///< `(?-s)`
    extended = 1u << 4,             ///< `(?x)`: white space and `#` comments are skipped
};

enum class node_kind : std::uint8_t {
    pattern,              ///< the root: one child, the body
    alternation,          ///< branches separated by "|", each a sequence
    sequence,             ///< items one after the other
    literal,              ///< one code point (`value`), written plainly or as an escape
    any_char,             ///< "." (or `\C`)
    char_class,           ///< `\d \w \s \h \v \l \u` (`name`), negated for the capitals
    property,             ///< `\p{name}`, `\P{name}`
    set,                  ///< `[…]`, children are its items
    set_range,            ///< `a-z` inside a set: two children, the ends
    posix_class,          ///< `[:name:]` inside a set
    equivalence,          ///< `[=a=]` inside a set
    collating,            ///< `[.name.]` inside a set: `value`, and `value2` for two characters
    grapheme,             ///< `\X`
    newline,              ///< `\R`
    keep_out,             ///< `\K`
    line_start,           ///< "^"
    line_end,             ///< "$"
    text_start,           ///< `\A`, "\`"
    text_end,             ///< `\z`, `\'`
    text_end_newline,     ///< `\Z`
    search_start,         ///< `\G`
    word_boundary,        ///< `\b`
    not_word_boundary,    ///< `\B`
    word_start,           ///< `\<`
    word_end,             ///< `\>`
    capture,              ///< `(…)`, `(?<name>…)`, `(?'name'…)`: `number`, `name`
    non_capture,          ///< `(?:…)`
    branch_reset,         ///< `(?|…)`
    atomic,               ///< `(?>…)`
    lookahead,            ///< `(?=…)`, `(?!…)` when negated
    lookbehind,           ///< `(?<=…)`, `(?<!…)` when negated
    option_group,         ///< `(?i-s:…)`: `name` holds the letters
    option_setting,       ///< `(?i-s)`, in force to the end of the enclosing group
    comment,              ///< `(?#…)`, or `# …` under `x`
    conditional,          ///< `(?(cond)yes|no)`: children condition, yes, and no when written
    condition_group,      ///< `(1)`: `number`
    condition_name,       ///< `(<name>)`, `('name')`
    condition_recursion,  ///< `(R)`, `(R1)`, `(R&name)`: `number` (-1 for any), `name`
    condition_define,     ///< `(DEFINE)`
    recursion,            ///< `(?R) (?1) (?-1) (?+1) (?&name) (?P>name)`: `number` or `name`
    backreference,        ///< `\1 \g1 \g{-1} \k<n> \k'n' \g{n}`: `number` or `name`
    quantifier,           ///< one child repeated `min`..`max` times, greedy, lazy or possessive
    verb,                 ///< `(*FAIL) (*ACCEPT) (*COMMIT) (*PRUNE) (*SKIP) (*THEN)`: `name`
};

inline constexpr std::uint32_t unbounded = std::numeric_limits<std::uint32_t>::max();

/// The zero-width assertions ("^", "$", `\A \z \Z \G \b \B \< \>`) and `\K`: they match
/// no character, so nothing may repeat them.
constexpr bool is_assertion(node_kind kind) {
    switch (kind) {
        case node_kind::keep_out:
        case node_kind::line_start:
        case node_kind::line_end:
        case node_kind::text_start:
        case node_kind::text_end:
        case node_kind::text_end_newline:
        case node_kind::search_start:
        case node_kind::word_boundary:
        case node_kind::not_word_boundary:
        case node_kind::word_start:
        case node_kind::word_end:
            return true;
        default:
            return false;
    }
}

struct node {
    node_kind kind = node_kind::sequence;
    span where;
    std::uint32_t flags = 0;  ///< option_flag bits in force here
    std::vector<std::uint32_t> children;
    char32_t value = 0;   ///< literal, collating element, equivalence: the code point
    char32_t value2 = 0;  ///< the second code point of a two-character collating element
    std::uint32_t min = 0;
    std::uint32_t max = 0;
    std::int32_t number = 0;  ///< group, backreference, recursion or condition number
    bool negated = false;
    bool lazy = false;
    bool possessive = false;
    bool relative = false;  ///< a backreference or recursion counted from where it stands
    std::string name;       ///< group, class, property, verb or option letters
};

/// A named capture group: its name as written and the number the matcher gives it.
struct named_group {
    std::string name;
    std::int32_t number = 0;
};

/// The program's own options for a pattern.
struct options {
    bool case_sensitive = true;
    bool multi_line = true;  ///< "^" and "$" at line breaks inside the text
};

/// A pattern read into a tree. nodes[0] is the root; every node carries its place.
struct tree {
    std::string text;
    std::vector<node> nodes;
    std::size_t group_count = 0;
    std::vector<named_group> names;  ///< in order of appearance; a repeated name once, first number
    options root_options;

    [[nodiscard]] const node& root() const { return nodes.front(); }
    [[nodiscard]] const node& at(std::uint32_t index) const { return nodes[index]; }
    /// The number the matcher gives the group named `name`; 0 when there is none.
    [[nodiscard]] std::int32_t number_of(std::string_view name) const;
};

}  // namespace kestrune::syntax
