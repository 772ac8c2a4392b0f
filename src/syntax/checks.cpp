// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// What the matcher checks once the whole pattern is read.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "parser.h"

namespace kestrune::syntax::detail {

namespace {

bool is_single_state(const std::vector<node>& nodes, const node& n);

// Whether a set holds a two-character element, which makes its length vary.
bool has_digraph(const std::vector<node>& nodes, const node& set) {
    for (const std::uint32_t child : set.children) {
        const node& item = nodes[child];
        if ((item.kind == node_kind::collating || item.kind == node_kind::equivalence) &&
            item.value2)
            return true;
        if (item.kind == node_kind::set_range)
            for (const std::uint32_t end : item.children)
                if (nodes[end].value2) return true;
    }
    return false;
}

bool is_single_state(const std::vector<node>& nodes, const node& n) {
    switch (n.kind) {
        case node_kind::literal:
        case node_kind::any_char:
        case node_kind::char_class:
        case node_kind::property:
            return true;
        case node_kind::set:
            return !has_digraph(nodes, n);
        default:
            return false;
    }
}

// The fixed length in characters the matcher steps back for a lookbehind body; -1 when it
// varies or the matcher cannot tell.
std::int64_t fixed_length(const std::vector<node>& nodes, std::uint32_t index) {
    const node& n = nodes[index];
    constexpr std::int64_t limit = std::numeric_limits<int>::max();
    switch (n.kind) {
        case node_kind::sequence: {
            std::int64_t total = 0;
            for (const std::uint32_t child : n.children) {
                const std::int64_t length = fixed_length(nodes, child);
                if (length < 0) return -1;
                total += length;
                if (total > limit) return -1;
            }
            return total;
        }
        case node_kind::alternation: {
            std::int64_t first = -2;
            for (const std::uint32_t branch : n.children) {
                const std::int64_t length = fixed_length(nodes, branch);
                if (length < 0 || (first != -2 && length != first)) return -1;
                first = length;
            }
            return first;
        }
        case node_kind::literal:
        case node_kind::any_char:
        case node_kind::char_class:
        case node_kind::property:
            return 1;
        case node_kind::set:
            return has_digraph(nodes, n) ? -1 : 1;
        case node_kind::grapheme:
        case node_kind::newline:
        case node_kind::backreference:
            return -1;
        case node_kind::capture:
        case node_kind::non_capture:
        case node_kind::branch_reset:
        case node_kind::atomic:
        case node_kind::option_group:
            return fixed_length(nodes, n.children.front());
        case node_kind::conditional: {
            // The condition opens the first branch: zero-width, unless a quantifier repeats it.
            const std::int64_t condition = fixed_length(nodes, n.children[0]);
            const std::int64_t branch = fixed_length(nodes, n.children[1]);
            const std::int64_t yes = condition < 0 || branch < 0 ? -1 : condition + branch;
            const std::int64_t no = n.children.size() > 2 ? fixed_length(nodes, n.children[2]) : 0;
            return yes >= 0 && yes == no ? yes : -1;
        }
        case node_kind::quantifier: {
            const node& repeated = nodes[n.children.front()];
            if (!is_single_state(nodes, repeated) || n.min != n.max) return -1;
            return n.min;
        }
        default:
            return 0;  // assertions, anchors, options, comments, recursion, verbs
    }
}

// Looks for a recursion the matcher would enter again before reading a character. The matcher
// finds this while it works out where matches can start: for each alternation and repeat, last
// first, then for the whole pattern, it walks on from there until something reads a character,
// following recursions into their groups, and stops at an alternation or repeat it has already
// worked out.
class recursion_walk {
public:
    recursion_walk(const std::vector<node>& nodes, const parser& p, const tree& t)
        : m_nodes(nodes), m_parser(p), m_tree(t) {
        m_parent.assign(nodes.size(), none);
        for (std::uint32_t i = 0; i < nodes.size(); ++i)
            for (const std::uint32_t child : nodes[i].children) m_parent[child] = i;
        for (std::uint32_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].kind == node_kind::capture) m_groups.push_back(i);
        m_done.assign(nodes.size(), false);
    }

    void run() {
        // Alternations and repeats reachable from the root, in the matcher's order of states.
        std::vector<std::uint32_t> choices;
        collect(0, choices);
        for (auto it = choices.rbegin(); it != choices.rend(); ++it) {
            // Each part is walked afresh: the first branch (or the repeated item), then the rest
            // (the other branches, or what follows the repeat).
            start(*it);
            const node& n = m_nodes[*it];
            if (n.kind == node_kind::alternation) {
                walk_on(n.children.front());
                restart();
                for (auto branch = n.children.begin() + 1; branch != n.children.end(); ++branch)
                    walk_on(*branch);
            } else {
                walk_on(n.children.front());
                restart();
                follow(*it);
            }
            m_done[*it] = true;
        }
        start(none);
        walk_on(0);
    }

private:
    static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

    void collect(std::uint32_t index, std::vector<std::uint32_t>& out) {
        const node& n = m_nodes[index];
        if (n.kind == node_kind::alternation || n.kind == node_kind::quantifier)
            out.push_back(index);
        for (const std::uint32_t child : n.children) collect(child, out);
    }

    // Recursions entered and repeats tried are forgotten; what was learnt of the choice is kept.
    void restart() {
        m_entered.clear();
        m_entered_back.clear();
        m_active.clear();
        m_returns.clear();
    }

    void start(std::uint32_t choice) {
        m_current = choice;
        m_current_known = false;
        m_entered.clear();
        m_active.clear();
    }

    // Walks `index` and, when it reads nothing, what follows it.
    void walk_on(std::uint32_t index) {
        if (walk(index)) follow(index);
    }

    // What comes after `index`, up to the end of a group the walk stops at.
    void follow(std::uint32_t index) {
        std::uint32_t at = index;
        while (++m_steps < step_limit) {
            const std::uint32_t parent = m_parent[at];
            if (parent == none) {
                m_current_known = true;  // the end of the pattern: a match
                return;
            }
            const node& p = m_nodes[parent];
            if (p.kind == node_kind::sequence) {
                const auto it = std::find(p.children.begin(), p.children.end(), at);
                for (auto next = it + 1; next != p.children.end(); ++next)
                    if (!walk(*next)) return;
            } else if (p.kind == node_kind::lookahead || p.kind == node_kind::lookbehind ||
                       p.kind == node_kind::atomic ||
                       (p.kind == node_kind::quantifier && p.possessive)) {
                return;
            } else if (p.kind == node_kind::quantifier && !m_entered_back.empty() &&
                       m_entered_back.back() == parent) {
                m_current_known = true;  // back to the repeat, which the matcher then gives up on
                return;
            } else if (p.kind == node_kind::capture && !m_returns.empty() &&
                       m_returns.back().first == parent) {
                // The end of a group entered by a recursion: on after the recursion.
                const std::uint32_t call = m_returns.back().second;
                m_returns.pop_back();
                follow(call);
                return;
            }
            at = parent;
        }
    }

    // True when `index` reads nothing, so the walk goes on after it.
    bool walk(std::uint32_t index) {
        if (++m_steps > step_limit) return false;
        const node& n = m_nodes[index];
        switch (n.kind) {
            case node_kind::sequence:
                for (const std::uint32_t child : n.children)
                    if (!walk(child)) return false;
                return true;
            case node_kind::alternation:
            case node_kind::quantifier: {
                if (m_done[index] || (index == m_current && m_current_known)) return false;
                if (n.kind == node_kind::quantifier) {
                    if (std::find(m_entered.begin(), m_entered.end(), index) != m_entered.end()) {
                        m_current_known = true;
                        return false;
                    }
                    m_entered.push_back(index);
                }
                const auto saved = m_active;
                if (n.kind == node_kind::alternation) {
                    for (const std::uint32_t branch : n.children) {
                        walk_on(branch);
                        m_active = saved;
                    }
                } else {
                    if (n.possessive) {
                        walk(n.children.front());
                    } else {
                        m_entered_back.push_back(index);
                        walk_on(n.children.front());
                        m_entered_back.pop_back();
                    }
                    m_active = saved;
                    if (n.min == 0) follow(index);
                    m_active = saved;
                }
                return false;
            }
            case node_kind::capture:
            case node_kind::non_capture:
            case node_kind::branch_reset:
            case node_kind::option_group:
            case node_kind::pattern:
                return walk(n.children.front());
            case node_kind::atomic:
                walk(n.children.front());
                return false;
            case node_kind::lookahead:
            case node_kind::lookbehind:
            case node_kind::text_end:
                return false;
            case node_kind::conditional: {
                const node& condition = m_nodes[n.children[0]];
                const auto saved = m_active;
                if (condition.kind != node_kind::lookahead &&
                    condition.kind != node_kind::lookbehind)
                    walk_on(n.children[1]);
                m_active = saved;
                if (n.children.size() > 2)
                    walk_on(n.children[2]);
                else
                    follow(index);
                m_active = saved;
                return false;
            }
            case node_kind::recursion: {
                const std::int32_t target = n.name.empty() ? n.number : m_tree.number_of(n.name);
                if (std::find(m_active.begin(), m_active.end(), target) != m_active.end())
                    m_parser.fail(error_kind::endless_recursion, n.where.char_begin,
                                  n.where.char_end);
                const std::uint32_t group = group_of(target);
                if (group == none) return false;
                m_active.push_back(target);
                if (target == 0) {
                    walk(0);
                    return false;
                }
                m_returns.emplace_back(group, index);
                const std::size_t depth = m_returns.size();
                if (walk(m_nodes[group].children.front())) {
                    if (m_returns.size() == depth) {
                        m_returns.pop_back();
                        return true;
                    }
                }
                if (m_returns.size() == depth) m_returns.pop_back();
                return false;
            }
            case node_kind::literal:
            case node_kind::any_char:
            case node_kind::char_class:
            case node_kind::property:
            case node_kind::set:
            case node_kind::newline:
            case node_kind::backreference:
            case node_kind::text_end_newline:
                m_current_known = true;
                return false;
            case node_kind::verb:
                if (n.name == "ACCEPT") return false;
                if (n.name != "FAIL" && n.name != "THEN") m_current_known = true;
                return true;
            default:
                return true;
        }
    }

    std::uint32_t group_of(std::int32_t number) const {
        if (number == 0) return 0;
        for (const std::uint32_t g : m_groups)
            if (m_nodes[g].number == number) return g;
        return none;
    }

    static constexpr std::size_t step_limit = 20000;
    const std::vector<node>& m_nodes;
    const parser& m_parser;
    const tree& m_tree;
    std::vector<std::uint32_t> m_parent;
    std::vector<std::uint32_t> m_groups;
    std::vector<bool> m_done;
    std::uint32_t m_current = none;
    bool m_current_known = false;
    std::vector<std::uint32_t> m_entered;
    std::vector<std::uint32_t> m_entered_back;
    std::vector<std::int32_t> m_active;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_returns;
    std::size_t m_steps = 0;
};

}  // namespace

void check_tree(const parser& p, const tree& t) {
    const std::vector<node>& nodes = t.nodes;
    bool has_recursion = false;
    for (const node& n : nodes) {
        if (n.kind == node_kind::recursion) {
            has_recursion = true;
            const bool exists =
                n.name.empty()
                    ? n.number >= 0 && static_cast<std::size_t>(n.number) <= t.group_count
                    : t.number_of(n.name) > 0;
            if (!exists)
                p.fail(error_kind::missing_recursion_target, n.where.char_begin, n.where.char_end,
                       n.name.empty() ? std::to_string(n.number) : n.name);
        }
    }
    // "(R&name)" must name a group, but the matcher checks it only in a pattern with recursion.
    for (const node& n : nodes)
        if (has_recursion && n.kind == node_kind::condition_recursion && !n.name.empty() &&
            t.number_of(n.name) == 0)
            p.fail(error_kind::missing_name, n.where.char_begin, n.where.char_end, n.name);
    for (const node& n : nodes)
        if (n.kind == node_kind::lookbehind && fixed_length(nodes, n.children.front()) < 0)
            p.fail(error_kind::variable_lookbehind, n.where.char_begin, n.where.char_end);
    if (!has_recursion) return;
    recursion_walk walk(nodes, p, t);
    walk.run();
}

}  // namespace kestrune::syntax::detail
