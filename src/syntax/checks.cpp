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

// Checks, once the whole tree is built, the rules that need every node in view. Each recursion
// target must exist, each named recursion condition must name a group, and each lookbehind body
// must have one fixed length. fixed_length walks a body recursively: it sums sequences and
// requires equal branches, and it uses is_single_state and has_digraph to decide when a set or a
// repeated item has a known width. check_tree scans the node list in three passes and calls
// check_endless_recursion last, and only when some recursion node exists.
bool is_single_state(const std::vector<node>& nodes, const node& n);

// Whether a set holds a two-character element, which makes its length vary.
bool has_digraph(const std::vector<node>& nodes, const node& set) {
    // Only collating and equivalence elements and range endpoints can carry a second character in
    // value2. For a range, both endpoint children are checked.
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
            // Each child adds its length. One variable child, or a sum above the int range, makes
            // the whole sequence -1. For example "ab\d" gives 1 + 1 + 1 = 3.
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
            // -2 marks that no branch has been seen yet, and every branch must give the same
            // length: "ab|cd" gives 2 and "a|bc" gives -1. With no branches the -2 comes back, and
            // the caller's < 0 test reads it as variable.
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
            // A missing no-branch counts as empty, so "(?(1)a)" sets a yes length of 1 against a
            // no length of 0 and is variable.
            const std::int64_t no = n.children.size() > 2 ? fixed_length(nodes, n.children[2]) : 0;
            return yes >= 0 && yes == no ? yes : -1;
        }
        case node_kind::quantifier: {
            const node& repeated = nodes[n.children.front()];
            // Only an exact count over a one-character item has a fixed width. "a{3}" gives 3,
            // while "(ab){2}" and "a{1,2}" give -1.
            if (!is_single_state(nodes, repeated) || n.min != n.max) return -1;
            return n.min;
        }
        default:
            return 0;  // assertions, anchors, options, comments, recursion, verbs
    }
}

}  // namespace

void check_tree(const parser& p, const tree& t) {
    const std::vector<node>& nodes = t.nodes;
    bool has_recursion = false;
    // This first pass validates recursion targets and also records whether any exist. The
    // condition check and the final endless-recursion check both depend on that flag, so this pass
    // must run before them.
    for (const node& n : nodes) {
        if (n.kind == node_kind::recursion) {
            has_recursion = true;
            // A numbered target may run from 0 (the whole pattern) up to the group count. A named
            // target must resolve to a group number above 0.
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
    // Each lookbehind's first child is its body, and any body that fixed_length cannot size is an
    // error.
    for (const node& n : nodes)
        if (n.kind == node_kind::lookbehind && fixed_length(nodes, n.children.front()) < 0)
            p.fail(error_kind::variable_lookbehind, n.where.char_begin, n.where.char_end);
    if (!has_recursion) return;
    check_endless_recursion(p, t);
}

}  // namespace kestrune::syntax::detail
