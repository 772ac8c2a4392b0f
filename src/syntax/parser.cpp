// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "parser.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <limits>

#include "names.h"
#include "utf8.h"

namespace kestrune::syntax {

namespace detail {

namespace {
// The matcher gives up past this many nested bodies.
constexpr unsigned max_depth = 400;
}  // namespace

// Keeps the code points with one 0 after them, plus one byte offset per code point and a final one
// for the total length, so `at(m_end)` reads 0 and `byte_at(m_end)` gives the pattern's byte
// length.
parser::parser(std::u32string points, std::vector<std::uint32_t> byte_offsets, options root)
    : m_points(std::move(points)), m_bytes(std::move(byte_offsets)), m_root(root) {
    m_end = m_points.size();
    m_points.push_back(0);
    // Reserved so that, in most patterns, adding nodes moves them rarely; references into
    // `m_nodes` still must not be held across `add`.
    m_nodes.reserve(m_end + m_end / 2 + 4);  // most patterns: about a node a character
    // Case-insensitive matching at the root sets the starting flags; option groups change
    // `m_flags` later, and each node copies the flags in force when it is added.
    m_flags = root.case_sensitive ? 0u : ignore_case;
}

std::uint32_t parser::add(node_kind kind, std::size_t from, std::size_t to) {
    node n;
    n.kind = kind;
    n.flags = m_flags;
    // May move every node: any reference or children vector taken from `m_nodes` before this call
    // can no longer be used.
    m_nodes.push_back(std::move(n));
    const auto index = static_cast<std::uint32_t>(m_nodes.size() - 1);
    set_span(index, from, to);
    return index;
}

// Clamps both ends into [0, m_end] with `to` never before `from`, then pairs code point indices
// with byte offsets; for "é", span [0,1] becomes bytes [0,2].
void parser::set_span(std::uint32_t index, std::size_t from, std::size_t to) {
    from = std::min(from, m_end);
    to = std::clamp(to, from, m_end);
    m_nodes[index].where = {m_bytes[from], m_bytes[to], static_cast<std::uint32_t>(from),
                            static_cast<std::uint32_t>(to)};
}

void parser::fail(error_kind kind, std::size_t from, std::size_t to, std::string detail) const {
    // Unwinds the whole parse; `parse()` catches it and builds the `syntax_error`, so no caller
    // needs to tidy up.
    throw parse_failure{kind, from, to, std::move(detail)};
}

// Re-encodes the clamped code point range, for error details naming part of the pattern.
std::string parser::utf8(std::size_t from, std::size_t to) const {
    from = std::min(from, m_end);
    to = std::clamp(to, from, m_end);
    std::string out;
    for (std::size_t i = from; i < to; ++i) append_utf8(out, m_points[i]);
    return out;
}

std::intmax_t parser::read_number(std::size_t& pos, std::size_t end, int radix) const {
    // Stops a value from growing past what `intmax_t` can hold; a number that reaches it gives -1,
    // the same as no digits, so callers treat it as "no number". On that path `pos` has already
    // moved past the digits read.
    const std::intmax_t limit = std::numeric_limits<std::intmax_t>::max() / radix;
    if (pos == end) return -1;
    // With no digit at `pos`, -1 is returned and `pos` stays where it was.
    int next = digit_value(at(pos), radix);
    if (next < 0 || next >= radix) return -1;
    std::intmax_t result = 0;
    while (pos != end) {
        next = digit_value(at(pos), radix);
        if (next < 0 || next >= radix) break;
        result = result * radix + next;
        ++pos;
        if (result > limit) return -1;
    }
    return result;
}

void parser::skip_space_under_x() {
    // Only under `x`; inside braces `parse_braces` skips white space whatever the flags.
    if (!(m_flags & extended)) return;
    while (!at_end() && is_space(at(m_pos))) ++m_pos;
}

// `seed`, when not 0, is a node the body starts with: a conditional's condition, which a
// quantifier right after it repeats as it would any item.
std::uint32_t parser::parse_body(std::size_t opened_at, std::uint32_t seed) {
    // Counts nested bodies. The 401st nesting fails, and the error points at the character that
    // opened that body.
    if (++m_depth > max_depth) fail(error_kind::too_deep, opened_at, opened_at + 1);
    const std::size_t begin = m_pos;
    std::vector<std::uint32_t> branches;
    std::size_t branch_begin = m_pos;
    std::uint32_t sequence = add(node_kind::sequence, m_pos, m_pos);
    branches.push_back(sequence);
    // Starts with nothing to repeat, so "(*a)" or "|*" fails with `nothing_to_repeat`.
    repeat_target target;  // the start of a body holds nothing to repeat
    // A conditional's condition becomes child 0, and a quantifier right after it wraps it.
    if (seed) {
        m_nodes[sequence].children.push_back(seed);
        target = {true, 0};
    }
    // Stops at ")" without consuming it: the group reader takes it, and at the root `run()`
    // reports it as unmatched.
    while (!at_end() && at(m_pos) != U')') {
        if (at(m_pos) == U'|') {
            // Closes the branch's span at the "|"; the next sequence starts after it.
            set_span(sequence, branch_begin, m_pos);
            m_max_mark = std::max(m_max_mark, m_mark_count);
            // Under a branch reset (`m_mark_reset` not -1) each branch numbers its groups again
            // from the same count, and `m_max_mark` keeps the highest count any branch reached.
            if (m_mark_reset >= 0) m_mark_count = m_mark_reset;
            ++m_pos;
            branch_begin = m_pos;
            sequence = add(node_kind::sequence, m_pos, m_pos);
            branches.push_back(sequence);
            target = {};
            continue;
        }
        parse_atom(sequence, target);
    }
    set_span(sequence, branch_begin, m_pos);
    --m_depth;
    // A body with one branch is its sequence; only two or more branches get an alternation node,
    // which is added after its branches.
    if (branches.size() == 1) return sequence;
    const std::uint32_t alternation = add(node_kind::alternation, begin, m_pos);
    m_nodes[alternation].children = std::move(branches);
    return alternation;
}

void parser::parse_atom(std::uint32_t sequence, repeat_target& target) {
    const std::size_t start = m_pos;
    const char32_t c = at(m_pos);
    // Appends a child; a repeatable one becomes what a following quantifier wraps, and anything
    // else leaves nothing to repeat.
    const auto push = [&](std::uint32_t index, bool repeatable) {
        auto& children = m_nodes[sequence].children;
        children.push_back(index);
        if (repeatable)
            target = {true, static_cast<std::uint32_t>(children.size() - 1)};
        else
            target = {};
    };
    switch (c) {
        case U'(': {
            const std::uint32_t group = parse_open_paren();
            const node_kind kind = m_nodes[group].kind;
            if (kind == node_kind::comment) {
                // `(?#…)` is transparent: in "a(?#c)*" the "*" still repeats "a".
                m_nodes[sequence].children.push_back(group);  // leaves the target as it was
            } else {
                push(group, true);
            }
            return;
        }
        case U'\\': {
            // `\Q…\E` may add several literals, so it gets the sequence and target itself.
            if (m_pos + 1 < m_end && at(m_pos + 1) == U'Q') {
                parse_quote(m_pos, sequence, target);
                return;
            }
            const std::uint32_t escape = parse_escape();
            // Assertions such as `\b` cannot be repeated.
            push(escape, !is_assertion(m_nodes[escape].kind));
            return;
        }
        case U'.':
            ++m_pos;
            push(add(node_kind::any_char, start, m_pos), true);
            return;
        case U'^':
            ++m_pos;
            push(add(node_kind::line_start, start, m_pos), false);
            return;
        case U'$':
            ++m_pos;
            push(add(node_kind::line_end, start, m_pos), false);
            return;
        case U'*':
        case U'?':
        case U'+':
            // At the very start the error covers just this character, before any "?" or "+" after
            // it is read.
            if (m_pos == 0) fail(error_kind::nothing_to_repeat, start, start + 1);
            ++m_pos;
            // "*" is 0 to unbounded, "+" is 1 to unbounded and "?" is 0 to 1.
            parse_quantifier(sequence, target, start, c == U'+' ? 1 : 0, c == U'?' ? 1 : unbounded);
            return;
        case U'{':
            parse_braces(sequence, target);
            return;
        case U'[': {
            const std::uint32_t set = parse_set();
            // `parse_set` may yield a word boundary node, which is an assertion and so not
            // repeatable.
            push(set, m_nodes[set].kind != node_kind::word_start &&
                          m_nodes[set].kind != node_kind::word_end);
            return;
        }
        case U'#':
            if (m_flags & extended) {
                // Consumes up to and including the line break, or to the pattern's end; the target
                // stays, so a quantifier after the comment repeats the item before it.
                while (!at_end() && !is_separator(at(m_pos++))) {
                }
                // Added first: adding may move the nodes, and with them the sequence's children.
                const std::uint32_t comment = add(node_kind::comment, start, m_pos);
                m_nodes[sequence].children.push_back(comment);
                return;
            }
            break;
        default:
            break;
    }
    ++m_pos;
    // Under `x` white space adds no node and keeps the target: "a *" repeats "a".
    if ((m_flags & extended) && is_space(c)) return;
    const std::uint32_t literal = add(node_kind::literal, start, m_pos);
    m_nodes[literal].value = c;
    push(literal, true);
}

void parser::parse_quantifier(std::uint32_t sequence, repeat_target& target, std::size_t from,
                              std::uint32_t min, std::uint32_t max) {
    bool lazy = false;
    bool possessive = false;
    if (!at_end()) {
        skip_space_under_x();
        // White space under `x` may sit before the "?" or "+"; "*?+" sets both `lazy` and
        // `possessive`.
        if (!at_end() && at(m_pos) == U'?') {
            lazy = true;
            ++m_pos;
        }
        if (!at_end() && at(m_pos) == U'+') {
            possessive = true;
            ++m_pos;
        }
    }
    // The error covers the quantifier and any suffix.
    if (!target.possible) fail(error_kind::nothing_to_repeat, from, m_pos);
    auto& children = m_nodes[sequence].children;
    const std::uint32_t repeated = children[target.child];
    // In "ab+", child 1 is "b"; the quantifier spans "b+" and replaces it, leaving the children as
    // [a, quantifier].
    const std::uint32_t q = add(node_kind::quantifier, m_nodes[repeated].where.char_begin, m_pos);
    node& quantifier = m_nodes[q];
    quantifier.children = {repeated};
    quantifier.min = min;
    quantifier.max = max;
    quantifier.lazy = lazy;
    quantifier.possessive = possessive;
    // Looked up again rather than through `children`, because `add` may have moved the nodes.
    m_nodes[sequence].children[target.child] = q;
    if (!possessive) {
        // Clearing the target makes "a**" or "a*{2}" fail with `nothing_to_repeat`.
        target = {};
        return;
    }
    // A possessive repeat is a group to the matcher, so it checks here for a quantifier after it,
    // looking past white space under x and comments.
    while (!at_end()) {
        skip_space_under_x();
        if (at_end()) break;
        const char32_t c = at(m_pos);
        // Any of these fails, even a "{" that `parse_braces` would otherwise read as a literal.
        if (c == U'*' || c == U'+' || c == U'?' || c == U'{')
            fail(error_kind::nothing_to_repeat, m_pos, m_pos + 1);
        // Needs three characters for "(?#"; the loop skips such a comment through its ")" and
        // looks again.
        if (c == U'(' && m_pos + 2 < m_end && at(m_pos + 1) == U'?' && at(m_pos + 2) == U'#') {
            while (!at_end() && at(m_pos++) != U')') {
            }
            continue;
        }
        break;
    }
}

// Returns true for a quantifier. Any form it cannot read, such as "{x}", "{,3}" or a "{" at the
// end, becomes a literal "{" that later quantifiers can repeat, and parsing resumes right after
// it.
bool parser::parse_braces(std::uint32_t sequence, repeat_target& target) {
    const std::size_t open = m_pos;
    const auto brace_is_literal = [&] {
        m_pos = open + 1;
        const std::uint32_t literal = add(node_kind::literal, open, m_pos);
        m_nodes[literal].value = U'{';
        auto& children = m_nodes[sequence].children;
        children.push_back(literal);
        target = {true, static_cast<std::uint32_t>(children.size() - 1)};
        return false;
    };
    const auto skip_space = [&] {
        while (!at_end() && is_space(at(m_pos))) ++m_pos;
    };
    ++m_pos;
    skip_space();
    if (at_end()) return brace_is_literal();
    std::intmax_t low = read_number(m_pos, m_end, 10);
    if (low < 0) return brace_is_literal();
    skip_space();
    if (at_end()) return brace_is_literal();
    // "{3}" means 3 to 3.
    std::uintmax_t high = static_cast<std::uintmax_t>(low);
    bool open_ended = false;
    if (at(m_pos) == U',') {
        ++m_pos;
        skip_space();
        if (at_end()) return brace_is_literal();
        const std::intmax_t v = read_number(m_pos, m_end, 10);
        // "{2,}" has no upper number, so it is open-ended; "{2,5}" gives 5.
        if (v >= 0)
            high = static_cast<std::uintmax_t>(v);
        else
            open_ended = true;
    }
    skip_space();
    if (at_end()) return brace_is_literal();
    if (at(m_pos) != U'}') return brace_is_literal();
    ++m_pos;
    // "{3,2}" fails, and the error covers the whole braces.
    if (!open_ended && static_cast<std::uintmax_t>(low) > high)
        fail(error_kind::bad_repeat_bounds, open, m_pos);
    const auto clamp = [](std::uintmax_t v) {
        // A finite bound is capped one below `unbounded`, so it is never read as having no limit.
        return static_cast<std::uint32_t>(std::min<std::uintmax_t>(v, unbounded - 1));
    };
    parse_quantifier(sequence, target, open, clamp(static_cast<std::uintmax_t>(low)),
                     open_ended ? unbounded : clamp(high));
    return true;
}

tree parser::run(std::string text) {
    // The root is the first node added, before the body it holds.
    const std::uint32_t root = add(node_kind::pattern, 0, m_end);
    const std::uint32_t body = parse_body(0);
    m_nodes[root].children = {body};
    // `parse_body` only stops early at a ")", so this is a close with no group.
    if (!at_end()) fail(error_kind::unmatched_close, m_pos, m_pos + 1);
    // Checked after the whole pattern is read, so "\2(a)(b)" passes: the groups may come after the
    // reference.
    if (m_max_backref > m_mark_count)
        fail(error_kind::missing_group, m_max_backref_at, m_max_backref_at + 2,
             std::to_string(m_max_backref));
    tree result;
    result.text = std::move(text);
    result.nodes = std::move(m_nodes);
    result.group_count = static_cast<std::size_t>(m_mark_count);
    // Keeps only the first group with each name, so `number_of` returns that group's number.
    for (const named_group& named : m_names)
        if (std::none_of(result.names.begin(), result.names.end(),
                         [&](const named_group& seen) { return seen.name == named.name; }))
            result.names.push_back(named);
    result.root_options = m_root;
    // The checks that need the finished tree; they fail through `p.fail`, which throws out of
    // `run()`.
    check_tree(*this, result);
    return result;
}

}  // namespace detail

// Linear search; 0 when no group has the name.
std::int32_t tree::number_of(std::string_view name) const {
    for (const named_group& named : names)
        if (named.name == name) return named.number;
    return 0;
}

parse_result parse(std::string_view pattern, options root) {
    // Cut at the first NUL; with none, `find` gives `npos` and the whole view is kept.
    const std::string_view text = pattern.substr(0, std::min(pattern.find('\0'), pattern.size()));
    std::u32string points;
    std::vector<std::uint32_t> bytes;
    points.reserve(text.size());
    bytes.reserve(text.size() + 1);
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    // ICU's `U8_NEXT` takes `int32_t` offsets, so longer input is read only up to that length.
    const auto length = static_cast<std::int32_t>(
        std::min<std::size_t>(text.size(), std::numeric_limits<std::int32_t>::max()));
    std::int32_t offset = 0;
    while (offset < length) {
        const std::int32_t at = offset;
        UChar32 c = 0;
        // Advances `offset` past one sequence, giving a negative `c` when it is ill-formed.
        U8_NEXT(data, offset, length, c);
        if (c < 0) {
            // The error spans the bad bytes, at the index of the code point it would have been.
            bytes.push_back(static_cast<std::uint32_t>(at));
            const auto index = static_cast<std::uint32_t>(points.size());
            syntax_error error{error_kind::invalid_utf8,
                               {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(offset),
                                index, index + 1},
                               detail::message_for(error_kind::invalid_utf8, {})};
            return {std::nullopt, std::move(error)};
        }
        bytes.push_back(static_cast<std::uint32_t>(at));
        points.push_back(static_cast<char32_t>(c));
    }
    // The final offset lets a span end at `m_end`: "aé" gives points {a, é} and bytes {0, 1, 3}.
    bytes.push_back(static_cast<std::uint32_t>(offset));
    detail::parser p(std::move(points), bytes, root);
    try {
        return {p.run(std::string(text)), std::nullopt};
    } catch (const detail::parse_failure& failure) {
        const std::size_t last = p.char_length();
        std::size_t from = std::min(failure.from, last);
        std::size_t to = std::clamp(failure.to, from, last);
        // In a 3-character pattern, a fault at index 3 is shown as [2,3]; an empty pattern keeps
        // [0,0].
        if (from == last && last > 0) {
            // Never past the end: a fault found at the end is shown on the last character.
            from = last - 1;
            to = last;
        }
        syntax_error error{failure.kind,
                           {p.byte_at(from), p.byte_at(to), static_cast<std::uint32_t>(from),
                            static_cast<std::uint32_t>(to)},
                           detail::message_for(failure.kind, failure.detail)};
        return {std::nullopt, std::move(error)};
    }
}

}  // namespace kestrune::syntax
