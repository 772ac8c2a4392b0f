// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Groups, `(?…)` extensions and `(*…)` verbs, as the matcher reads them.
#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "parser.h"

namespace kestrune::syntax::detail {

namespace {

// Parses everything that starts with "(": plain captures, the (?…) forms and the (*…) verbs. The
// (?…) forms cover comments, named captures, lookarounds, atomic and branch-reset groups, options,
// recursion and conditionals. parse_open_paren dispatches on the character after "(".
// parse_extension adds one node and rewrites its kind for the form it finds; finish_group, or
// parse_condition for conditionals, then parses the body, requires the ")" and restores parser
// state. Groups save m_flags and m_mark_reset around their body, so option changes stay inside,
// except that a bare setting such as (?i) leaves its flags in force. The (?…) forms also save
// m_max_mark and afterward raise m_mark_count to it when it is higher.
bool is_ascii_digit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// Whether a body holds anything the matcher keeps (comments and skipped space leave no trace).
bool holds_something(const std::vector<node>& nodes, std::uint32_t body) {
    // An alternation always counts, even "(?=|)" with empty branches. Otherwise at least one child
    // must be something other than a comment.
    const node& b = nodes[body];
    if (b.kind == node_kind::alternation) return true;
    return std::any_of(b.children.begin(), b.children.end(),
                       [&](std::uint32_t c) { return nodes[c].kind != node_kind::comment; });
}

}  // namespace

// The end of a faulty group's opening for the error mark: through the next ")", or the end.
std::size_t parser::through_close(std::size_t open) const {
    // Marks from the opening through the next ")", clamped to the end of the pattern. For "(?Q)x"
    // with the "(" at 0, the mark is [0,4).
    std::size_t at = open + 1;
    while (at < m_end && m_points[at] != U')') ++at;
    return std::min(at + 1, m_end);
}

std::uint32_t parser::parse_open_paren() {
    const std::size_t open = m_pos;
    ++m_pos;
    if (at_end()) fail(error_kind::unclosed_group, open, open + 1);
    if (at(m_pos) == U'?') return parse_extension(open);
    if (at(m_pos) == U'*') return parse_verb(open);
    // The node is added before the body, so its number from ++m_mark_count comes before that of
    // any nested group. In "((a))" the outer group is 1 and the inner one is 2.
    const std::uint32_t group = add(node_kind::capture, open, open + 1);
    m_nodes[group].number = ++m_mark_count;
    const std::uint32_t saved_flags = m_flags;
    const int mark_reset = m_mark_reset;
    // A plain group is not itself a branch reset, so its body starts with m_mark_reset at -1. The
    // enclosing value comes back afterward.
    m_mark_reset = -1;
    const std::uint32_t body = parse_body(open);
    // Restoring the flags ends any inline option setting made inside the group at its ")".
    m_flags = saved_flags;
    m_mark_reset = mark_reset;
    // If parse_body returned at the end of the pattern, the ")" is missing.
    if (at_end()) fail(error_kind::unclosed_group, open, open + 1);
    ++m_pos;
    m_nodes[group].children = {body};
    // The span grows from the "(" alone to cover the whole group.
    set_span(group, open, m_pos);
    return group;
}

void parser::parse_options_letters(std::uint32_t& flags) {
    const auto letter = [&](bool off) {
        switch (at(m_pos)) {
            case U's':
                // s switches the two dot flags together, so exactly one of them is set. m on
                // clears single_line_anchors, and m off sets it.
                flags = off ? (flags & ~dot_matches_newline) | dot_skips_newline
                            : (flags | dot_matches_newline) & ~dot_skips_newline;
                return true;
            case U'm':
                flags = off ? flags | single_line_anchors : flags & ~single_line_anchors;
                return true;
            case U'i':
                flags = off ? flags & ~ignore_case : flags | ignore_case;
                return true;
            case U'x':
                flags = off ? flags & ~extended : flags | extended;
                return true;
            default:
                return false;
        }
    };
    // Running off the end is caught by the caller.
    while (letter(false))
        if (++m_pos == m_end) return;
    // After the on-letters, an optional "-" introduces off-letters: "i-s" sets ignore_case and
    // then dot_skips_newline. Reading stops at the first other character, which the caller checks.
    if (at(m_pos) == U'-') {
        if (++m_pos == m_end) return;
        while (letter(true))
            if (++m_pos == m_end) return;
    }
}

std::uint32_t parser::parse_extension(std::size_t open) {
    ++m_pos;  // the "?"
    if (at_end()) fail(error_kind::bad_group_syntax, open, m_pos);
    // A comment runs through the first ")", with no nesting or escapes, or to the end of the
    // pattern when no ")" follows.
    if (at(m_pos) == U'#') {
        while (!at_end() && at(m_pos++) != U')') {
        }
        return add(node_kind::comment, open, m_pos);
    }
    // One node serves every form. Its kind starts as non_capture, which is the (?: case, and the
    // branch taken below rewrites it.
    const std::uint32_t group = add(node_kind::non_capture, open, open + 1);
    const std::uint32_t saved_flags = m_flags;
    bool restore_flags = true;
    const int mark_reset = m_mark_reset;
    const int max_mark = m_max_mark;
    m_mark_reset = -1;
    // m_max_mark starts at the current count so the body can raise it, and finish_group then lifts
    // m_mark_count to it.
    m_max_mark = m_mark_count;
    const auto bad = [&] { fail(error_kind::bad_group_syntax, open, through_close(open)); };
    const auto recursion = [&](std::intmax_t target) {
        // Targets past the int32 range are clamped to its maximum.
        if (target > std::numeric_limits<std::int32_t>::max())
            target = std::numeric_limits<std::int32_t>::max();
        m_nodes[group].kind = node_kind::recursion;
        m_nodes[group].number = static_cast<std::int32_t>(target);
    };
    const auto named_capture = [&](char32_t delimiter) {
        const int number = ++m_mark_count;
        m_nodes[group].kind = node_kind::capture;
        m_nodes[group].number = number;
        // Steps past the opening < or ' to the name's first character. The name runs to the
        // closing delimiter.
        const std::size_t name_first = ++m_pos;
        if (at_end()) bad();
        while (!at_end() && at(m_pos) != delimiter) ++m_pos;
        if (at_end()) bad();
        m_nodes[group].name = utf8(name_first, m_pos);
        // The name is recorded as soon as the group opens, so references later in the pattern,
        // even inside this group, can find it.
        m_names.push_back({m_nodes[group].name, number});
        ++m_pos;
    };
    const auto name_until_close = [&] {
        const std::size_t first = m_pos;
        while (!at_end() && at(m_pos) != U')') ++m_pos;
        if (at_end()) bad();
        return utf8(first, m_pos);
    };
    const auto options = [&] {
        std::uint32_t flags = m_flags;
        parse_options_letters(flags);
        if (at_end()) bad();
        if (at(m_pos) == U')') {
            m_nodes[group].kind = node_kind::option_setting;
            restore_flags = false;
        } else if (at(m_pos) == U':') {
            m_nodes[group].kind = node_kind::option_group;
            ++m_pos;
        } else {
            bad();
        }
        // The name keeps the option text after "(?" with the colon dropped, so "(?i-s:" gives
        // "i-s".
        m_nodes[group].name = utf8(open + 2, m_pos);
        if (!m_nodes[group].name.empty() && m_nodes[group].name.back() == ':')
            m_nodes[group].name.pop_back();
        // m_flags takes the new options for the body. A bare setting keeps them after its ")"
        // because restore_flags is off, until the enclosing group restores its own.
        m_nodes[group].flags = flags;
        m_flags = flags;
    };

    const char32_t c = at(m_pos);
    if (c == U'|') {
        // m_mark_reset holds the count at the group's start, the number each branch restarts from.
        m_mark_reset = m_mark_count;
        m_nodes[group].kind = node_kind::branch_reset;
        ++m_pos;
    } else if (c == U':') {
        ++m_pos;
    } else if (is_ascii_digit(c)) {
        // "(?2)" recurses into group 2, and the digits must be followed directly by ")". "(?0)"
        // means the whole pattern.
        const std::intmax_t v = read_number(m_pos, m_end, 10);
        if (v < 0 || at(m_pos) != U')') bad();
        recursion(v);
    } else if (c == U'+') {
        ++m_pos;
        const std::intmax_t v = read_number(m_pos, m_end, 10);
        if (v <= 0 || at(m_pos) != U')') bad();
        // Counts forward from the groups opened so far: with one group open, "(?+1)" targets group
        // 2.
        recursion(v + m_mark_count);
        m_nodes[group].relative = true;
    } else if (c == U'-') {
        ++m_pos;
        const std::intmax_t v = read_number(m_pos, m_end, 10);
        // No digits after "-" means option letters to turn off, as in "(?-i)". Stepping back lets
        // options() see the "-".
        if (v <= 0) {
            --m_pos;  // not a relative recursion but options to turn off
            options();
        } else {
            // Counts backward: with two groups open, "(?-1)" targets 2 + 1 - 1 = 2. A target of 0
            // or less is an error.
            const std::intmax_t target = static_cast<std::intmax_t>(m_mark_count) + 1 - v;
            if (target <= 0) bad();
            recursion(target);
            m_nodes[group].relative = true;
        }
    } else if (c == U'=' || c == U'!') {
        m_nodes[group].kind = node_kind::lookahead;
        m_nodes[group].negated = c == U'!';
        ++m_pos;
    } else if (c == U'<') {
        ++m_pos;
        if (at_end()) bad();
        const char32_t t = at(m_pos);
        if (t == U'=' || t == U'!') {
            m_nodes[group].kind = node_kind::lookbehind;
            m_nodes[group].negated = t == U'!';
            ++m_pos;
        } else {
            // This is not a lookbehind but a named capture such as "(?<name>". Stepping back lets
            // named_capture skip the "<" itself.
            --m_pos;
            named_capture(U'>');
        }
    } else if (c == U'>') {
        m_nodes[group].kind = node_kind::atomic;
        ++m_pos;
    } else if (c == U'(') {
        // Conditionals parse their own body and restore state themselves, so they bypass
        // finish_group.
        return parse_condition(open, group, saved_flags, mark_reset, max_mark);
    } else if (c == U')') {
        bad();
    } else if (c == U'\'') {
        named_capture(U'\'');
    } else if (c == U'R') {
        ++m_pos;
        if (at(m_pos) != U')') bad();
        // (?R) recurses into the whole pattern, number 0.
        recursion(0);
    } else if (c == U'&') {
        ++m_pos;
        // Named recursion keeps number -1 and stores the name read up to ")".
        recursion(-1);
        m_nodes[group].name = name_until_close();
    } else if (c == U'P' && m_pos + 1 < m_end && at(m_pos + 1) == U'>') {
        m_pos += 2;
        recursion(-1);
        m_nodes[group].name = name_until_close();
    } else {
        // A P not followed by ">" is skipped, and what follows is read as option letters.
        if (c == U'P') {
            ++m_pos;
            if (at_end()) bad();
        }
        options();
    }
    return finish_group(group, open, restore_flags, saved_flags, mark_reset, max_mark);
}

std::uint32_t parser::finish_group(std::uint32_t group, std::size_t open, bool restore_flags,
                                   std::uint32_t saved_flags, int mark_reset, int max_mark) {
    const std::uint32_t body = parse_body(open);
    if (at_end()) fail(error_kind::unclosed_group, open, open + 1);
    ++m_pos;
    if (restore_flags) m_flags = saved_flags;
    node_kind kind = m_nodes[group].kind;
    // A positive lookahead or an atomic group with an empty body fails, as in "(?=)" or
    // "(?>(?#x))". A negative lookahead such as "(?!)" is allowed.
    if ((kind == node_kind::lookahead && !m_nodes[group].negated) || kind == node_kind::atomic) {
        if (!holds_something(m_nodes, body)) fail(error_kind::empty_assertion, open, m_pos);
    }
    // Recursion and option-setting nodes keep no children, so any body parsed for them is not
    // attached.
    if (kind != node_kind::recursion && kind != node_kind::option_setting)
        m_nodes[group].children = {body};
    set_span(group, open, m_pos);
    // If the body raised m_max_mark above the count, the count takes that value, so groups after a
    // branch reset are numbered past every branch's groups.
    if (m_max_mark > m_mark_count) m_mark_count = m_max_mark;
    m_mark_reset = mark_reset;
    m_max_mark = max_mark;
    return group;
}

std::uint32_t parser::parse_condition(std::size_t open, std::uint32_t group,
                                      std::uint32_t saved_flags, int mark_reset, int max_mark) {
    m_nodes[group].kind = node_kind::conditional;
    // cond_open is the inner "(", where the condition node's span starts.
    const std::size_t cond_open = m_pos;
    const auto bad = [&] { fail(error_kind::bad_group_syntax, open, through_close(open)); };
    ++m_pos;
    if (at_end()) bad();
    // A leading number is read first, but it is used only when no other condition form matches.
    std::intmax_t v = read_number(m_pos, m_end, 10);
    if (at_end()) bad();
    std::uint32_t condition = 0;
    bool assertion = false;
    const auto close_condition = [&](node_kind kind) {
        if (at(m_pos) != U')') bad();
        ++m_pos;
        if (at_end()) bad();
        condition = add(kind, cond_open, m_pos);
    };
    const char32_t c = at(m_pos);
    // (?(R)…) gets number 0, (?(R2)…) number 2, and (?(R&name)…) a name. A missing number becomes
    // 0.
    if (c == U'R') {
        ++m_pos;
        if (at_end()) bad();
        std::string name;
        std::intmax_t number = 0;
        if (at(m_pos) == U'&') {
            const std::size_t first = ++m_pos;
            while (!at_end() && at(m_pos) != U')') ++m_pos;
            if (at_end()) bad();
            name = utf8(first, m_pos);
        } else {
            number = std::max<std::intmax_t>(read_number(m_pos, m_end, 10), 0);
        }
        close_condition(node_kind::condition_recursion);
        m_nodes[condition].name = name;
        m_nodes[condition].number = static_cast<std::int32_t>(
            std::min<std::intmax_t>(number, std::numeric_limits<std::int32_t>::max()));
    } else if (c == U'\'' || c == U'<') {
        // The name runs to the first > or ', and a ")" must then follow.
        const std::size_t first = ++m_pos;
        while (!at_end() && at(m_pos) != U'>' && at(m_pos) != U'\'') ++m_pos;
        if (at_end()) bad();
        const std::string name = utf8(first, m_pos);
        if (++m_pos == m_end) bad();
        close_condition(node_kind::condition_name);
        m_nodes[condition].name = name;
    } else if (c == U'D') {
        constexpr std::u32string_view define = U"DEFINE";
        std::size_t matched = 0;
        // Every letter of DEFINE must match in order. A shorter prefix or any other letter fails.
        while (matched < define.size() && !at_end() && at(m_pos) == define[matched]) {
            ++m_pos;
            ++matched;
        }
        if (at_end() || matched < define.size()) bad();
        close_condition(node_kind::condition_define);
    } else if (v > 0) {
        // "(?(1)a|b)" tests whether group 1 has matched.
        close_condition(node_kind::condition_group);
        m_nodes[condition].number = static_cast<std::int32_t>(
            std::min<std::intmax_t>(v, std::numeric_limits<std::int32_t>::max()));
    } else {
        // An assertion: read as the first item of the body.
        if (c != U'?') bad();
        ++m_pos;
        if (at_end()) bad();
        if (at(m_pos) == U'<') {
            ++m_pos;
            if (at_end()) bad();
            if (at(m_pos) != U'=' && at(m_pos) != U'!') bad();
            // m_pos returns to the inner "(", so parse_body reads the whole "(?<=" or "(?<!"
            // lookbehind as the first item. The lookahead case below steps back two characters
            // instead of three.
            m_pos -= 3;
        } else {
            if (at(m_pos) != U'=' && at(m_pos) != U'!') bad();
            m_pos -= 2;
        }
        assertion = true;
    }

    // A non-assertion condition node is handed to parse_body to open the first branch. An
    // assertion condition is parsed there from the source, so 0 is passed instead.
    const std::uint32_t body = parse_body(open, assertion ? 0 : condition);
    if (at_end()) fail(error_kind::unclosed_group, open, open + 1);
    ++m_pos;
    m_flags = saved_flags;
    // A body that is not an alternation counts as a single branch, and more than two branches are
    // an error.
    std::vector<std::uint32_t> branches = m_nodes[body].kind == node_kind::alternation
                                              ? m_nodes[body].children
                                              : std::vector<std::uint32_t>{body};
    if (branches.size() > 2) fail(error_kind::conditional_branches, open, m_pos);
    // Boost looks for "|" under DEFINE only when the condition stands bare (a possessive
    // quantifier wraps it in an atomic group, which hides it from that check).
    if (branches.size() == 2 &&
        m_nodes[m_nodes[branches[0]].children.front()].kind == node_kind::condition_define)
        fail(error_kind::define_branches, open, m_pos);
    {
        // The condition opens the first branch. The matcher takes a quantifier right after it
        // only when possessive (it then stands in an atomic group).
        auto& first = m_nodes[branches[0]].children;
        // head is either the condition or a quantifier wrapping it, and only a possessive
        // quantifier is allowed.
        const node& head = m_nodes[first.front()];
        if (head.kind == node_kind::quantifier && !head.possessive)
            fail(error_kind::repeated_condition, head.where.char_begin, head.where.char_end);
        // The condition moves out of the first branch to become the group's first child, and the
        // branch's span then starts where the condition ends.
        condition = first.front();
        first.erase(first.begin());
        const span after = m_nodes[condition].where;
        set_span(branches[0], after.char_end, m_nodes[branches[0]].where.char_end);
    }
    // The children are the condition, the yes-branch and, when present, the no-branch, which is
    // the layout fixed_length reads by index.
    m_nodes[group].children = {condition};
    m_nodes[group].children.insert(m_nodes[group].children.end(), branches.begin(), branches.end());
    set_span(group, open, m_pos);
    // Same mark-count bookkeeping as in finish_group.
    if (m_max_mark > m_mark_count) m_mark_count = m_max_mark;
    m_mark_reset = mark_reset;
    m_max_mark = max_mark;
    return group;
}

std::uint32_t parser::parse_verb(std::size_t open) {
    const auto bad = [&] { fail(error_kind::bad_verb, open, through_close(open)); };
    ++m_pos;  // the "*"
    if (at_end()) bad();
    static constexpr std::array<std::u32string_view, 6> verbs = {U"FAIL",  U"ACCEPT", U"COMMIT",
                                                                 U"PRUNE", U"SKIP",   U"THEN"};
    // The six verbs have different first letters, so that letter alone picks the candidate.
    const char32_t first = at(m_pos);
    const auto verb = std::find_if(verbs.begin(), verbs.end(),
                                   [&](std::u32string_view v) { return v.front() == first; });
    if (verb == verbs.end()) bad();
    ++m_pos;
    if (at_end()) bad();
    // "(*F)" is short for "(*FAIL)"; the others are written out.
    if (!(first == U'F' && at(m_pos) == U')')) {
        for (const char32_t letter : verb->substr(1)) {
            if (at(m_pos) != letter) bad();
            if (++m_pos == m_end) bad();
        }
    }
    // No argument is read, so a ":" or anything else before ")" fails.
    if (at(m_pos) != U')') bad();
    ++m_pos;
    const std::uint32_t node = add(node_kind::verb, open, m_pos);
    // The name is the full verb, so "(*F)" is stored as FAIL.
    m_nodes[node].name = std::string(verb->begin(), verb->end());
    return node;
}

}  // namespace kestrune::syntax::detail
