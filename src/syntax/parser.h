// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The parser's inner workings, shared by its source files. It follows the matcher's own reading
// step by step, so that it accepts exactly what the matcher compiles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "parse.h"

namespace kestrune::syntax::detail {

/// Thrown inside the parser at the first fault; parse() turns it into a syntax_error.
struct parse_failure {
    error_kind kind;
    std::size_t from;  ///< code point index of the construct at fault
    std::size_t to;
    std::string detail;  ///< words for the message (a name, a range)
};

/// What a quantifier at this point would repeat, as the matcher sees its last state.
struct repeat_target {
    bool possible = false;
    std::uint32_t child = 0;  ///< index in the current sequence's children
};

class parser {
public:
    parser(std::u32string points, std::vector<std::uint32_t> byte_offsets, options root);
    tree run(std::string text);

    // Shared with the post-parse checks.
    std::vector<node> m_nodes;

    // Bodies, atoms and quantifiers (parser.cpp).
    std::uint32_t parse_body(std::size_t opened_at, std::uint32_t seed = 0);
    void parse_atom(std::uint32_t sequence, repeat_target& target);
    void parse_quantifier(std::uint32_t sequence, repeat_target& target, std::size_t from,
                          std::uint32_t min, std::uint32_t max);
    bool parse_braces(std::uint32_t sequence, repeat_target& target);
    void skip_space_under_x();

    // Escapes (escapes.cpp).
    std::uint32_t parse_escape();
    char32_t unescape(std::size_t backslash);
    std::uint32_t parse_backref_digit(std::size_t backslash);
    std::uint32_t parse_named_backref(std::size_t backslash);
    std::uint32_t parse_property(std::size_t backslash, bool negated);
    std::uint32_t parse_quote(std::size_t backslash, std::uint32_t sequence, repeat_target& target);

    // Sets (sets.cpp).
    std::uint32_t parse_set();

    // Groups (groups.cpp).
    std::uint32_t parse_open_paren();
    std::uint32_t parse_extension(std::size_t open);
    std::uint32_t parse_verb(std::size_t open);
    std::uint32_t parse_condition(std::size_t open, std::uint32_t group, std::uint32_t saved_flags,
                                  int mark_reset, int max_mark);
    std::uint32_t finish_group(std::uint32_t group, std::size_t open, bool restore_flags,
                               std::uint32_t saved_flags, int mark_reset, int max_mark);
    void parse_options_letters(std::uint32_t& flags);
    std::size_t through_close(std::size_t open) const;

public:
    // Helpers.
    std::uint32_t add(node_kind kind, std::size_t from, std::size_t to);
    void set_span(std::uint32_t index, std::size_t from, std::size_t to);
    [[noreturn]] void fail(error_kind kind, std::size_t from, std::size_t to,
                           std::string detail = {}) const;
    std::string utf8(std::size_t from, std::size_t to) const;
    [[nodiscard]] char32_t at(std::size_t i) const { return m_points[i]; }
    [[nodiscard]] bool at_end() const { return m_pos == m_end; }
    std::intmax_t read_number(std::size_t& pos, std::size_t end, int radix) const;
    [[nodiscard]] std::size_t char_length() const { return m_end; }
    [[nodiscard]] std::uint32_t byte_at(std::size_t i) const { return m_bytes[i]; }

    std::u32string m_points;  ///< the pattern and one 0 after it
    std::vector<std::uint32_t> m_bytes;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    std::uint32_t m_flags = 0;
    options m_root;
    int m_mark_count = 0;
    int m_mark_reset = -1;
    int m_max_mark = 0;
    std::intmax_t m_max_backref = 0;
    std::size_t m_max_backref_at = 0;
    unsigned m_depth = 0;
    std::vector<named_group> m_names;  ///< every named group, in order, repeats included
};

/// The checks the matcher makes after reading: recursion targets, names in conditions,
/// lookbehind lengths, endless recursion (checks.cpp).
void check_tree(const parser& p, const tree& t);

/// The matcher's check for a recursion entered again before a character is read
/// (recursion_check.cpp).
void check_endless_recursion(const parser& p, const tree& t);

/// The Chinese message for a fault (messages.cpp).
std::string message_for(error_kind kind, const std::string& detail);

}  // namespace kestrune::syntax::detail
