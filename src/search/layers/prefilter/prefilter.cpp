// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefilter.h"

#include <syntax/parse.h>

#include <boost/regex/icu.hpp>
#include <span>
#include <string>
#include <vector>

#include "tree_atoms.h"

namespace kestrune::search::detail {
namespace {

// Groups nested deeper than this are left to the plain path.
constexpr int max_depth = 32;
// A fixed width beyond this many code points counts as variable: the figures stay small and a
// prefix that long gains nothing from a fixed restart.
constexpr std::size_t max_fixed_width = std::size_t{1} << 20;

/// One ASCII character every match of a part holds.
struct required_literal {
    char c = 0;
    bool fixed = false;        ///< it stands a known number of code points after the part's start
    std::size_t distance = 0;  ///< that number, when fixed
};

/// What the analyser knows of an item, a group or a whole pattern.
struct part {
    bool fixed = true;  ///< every match of it is `width` code points long
    std::size_t width = 0;
    bool may_hold_break = false;  ///< some match of it may hold a '\n'
    std::vector<required_literal> literals;

    // `next` follows this part.
    void append(const part& next) {
        for (required_literal l : next.literals) {
            l.fixed = l.fixed && fixed;
            if (l.fixed) l.distance += width;
            literals.push_back(l);
        }
        may_hold_break = may_hold_break || next.may_hold_break;
        fixed = fixed && next.fixed && width + next.width <= max_fixed_width;
        width = fixed ? width + next.width : 0;
    }
};

// How rare a character is in text, as a guess: a rarer literal gives fewer attempts.
int rarity(char c) {
    if (is_ascii_letter(c) || c == ' ') return 0;
    if (c >= '0' && c <= '9') return 1;
    if (std::string_view(".,'\"\n\t\r").find(c) != std::string_view::npos) return 2;
    return 3;
}

namespace sx = syntax;

// Reads the pattern's tree for the prefilter: every node either is understood, or the whole
// pattern is refused.
class analyser {
public:
    explicit analyser(const sx::tree& t) : m_tree(t) {}

    std::optional<part> whole() {
        const sx::node& body = m_tree.at(m_tree.root().children.front());
        if (body.kind != sx::node_kind::sequence) return std::nullopt;
        std::span<const std::uint32_t> items = body.children;
        // A leading "(?i)" is the one option setting understood.
        if (!items.empty() && m_tree.at(items.front()).kind == sx::node_kind::option_setting &&
            written(m_tree, m_tree.at(items.front())) == "(?i)")
            items = items.subspan(1);
        part all;
        if (!sequence(items, all, 0)) return std::nullopt;
        return all;
    }

private:
    bool sequence(std::span<const std::uint32_t> items, part& out, int depth) {
        for (const std::uint32_t index : items) {
            part next;
            if (!item(m_tree.at(index), next, depth)) return false;
            out.append(next);
        }
        return true;
    }

    // One atom and its quantifier: a greedy one, whose bounds are written with nine digits at
    // most, or none.
    bool item(const sx::node& n, part& out, int depth) {
        std::size_t least = 1;
        std::size_t most = 1;
        const sx::node* atom_node = &n;
        if (n.kind == sx::node_kind::quantifier) {
            constexpr std::uint32_t largest = 999'999'999;
            if (n.lazy || n.possessive || n.min > largest ||
                (n.max != sx::unbounded && n.max > largest))
                return false;
            least = n.min;
            most = n.max == sx::unbounded ? SIZE_MAX : n.max;
            atom_node = &m_tree.at(n.children.front());
        }
        part one;
        if (!atom(*atom_node, one, depth)) return false;
        out.may_hold_break = one.may_hold_break;
        out.fixed =
            one.fixed && least == most && (one.width == 0 || least <= max_fixed_width / one.width);
        out.width = out.fixed ? one.width * least : 0;
        // The first repetition starts where the item starts.
        if (least > 0) out.literals = std::move(one.literals);
        return true;
    }

    bool atom(const sx::node& n, part& out, int depth) {
        if ((n.kind == sx::node_kind::capture && n.name.empty()) ||
            n.kind == sx::node_kind::non_capture) {
            const sx::node& body = m_tree.at(n.children.front());
            if (depth >= max_depth || body.kind != sx::node_kind::sequence) return false;
            return sequence(body.children, out, depth + 1);
        }
        out.width = 1;
        const bool ignore_case = (n.flags & sx::ignore_case) != 0;
        if (n.kind == sx::node_kind::literal && plainly_written(written(m_tree, n)) &&
            n.value < 0x80) {
            const auto c = static_cast<char>(n.value);
            // Ignoring case, an ASCII character matches only what folds as it does, never a line
            // break unless it is one.
            out.may_hold_break = c == '\n';
            if (!ignore_case || (!is_ascii_letter(c) && !folds_from_beyond_ascii(c)))
                out.literals.push_back({c, true, 0});
            return true;
        }
        if (!simple_atom(m_tree, n)) return false;
        out.may_hold_break = matches_break(written(m_tree, n), ignore_case);
        return true;
    }

    // Whether the atom `text`, compiled alone as the pattern is, matches a line break: the
    // regex itself says what a set holds. In doubt, it does.
    [[nodiscard]] static bool matches_break(std::string_view text, bool ignore_case) {
        try {
            boost::regex_constants::syntax_option_type flags = boost::regex_constants::perl;
            if (ignore_case) flags |= boost::regex_constants::icase;
            const boost::u32regex regex = boost::make_u32regex(std::string(text), flags);
            const UChar32 line_break = '\n';
            return boost::u32regex_match(&line_break, &line_break + 1, regex);
        } catch (...) {
            return true;
        }
    }

    const sx::tree& m_tree;
};

}  // namespace

std::optional<prefilter_plan> plan_prefilter(const syntax::tree& t) {
    const std::optional<part> all = analyser(t).whole();
    if (!all) return std::nullopt;

    // The rarest literal, at a fixed distance from the match start when that is as rare.
    const required_literal* fixed = nullptr;
    const required_literal* any = nullptr;
    for (const required_literal& l : all->literals) {
        if (l.fixed && (!fixed || rarity(l.c) > rarity(fixed->c))) fixed = &l;
        if (!any || rarity(l.c) > rarity(any->c)) any = &l;
    }
    if (fixed && rarity(fixed->c) >= rarity(any->c))
        return prefilter_plan{fixed->c, prefilter_plan::restart::fixed_distance, fixed->distance};
    if (any && !all->may_hold_break)
        return prefilter_plan{any->c, prefilter_plan::restart::line_start, 0};
    if (fixed)
        return prefilter_plan{fixed->c, prefilter_plan::restart::fixed_distance, fixed->distance};
    return std::nullopt;
}

}  // namespace kestrune::search::detail

namespace kestrune::search::detail {

std::optional<prefilter_plan> plan_prefilter(std::string_view pattern, bool case_sensitive) {
    const syntax::parse_result parsed = syntax::parse(pattern, {.case_sensitive = case_sensitive});
    if (!parsed) return std::nullopt;
    return plan_prefilter(*parsed.tree);
}

}  // namespace kestrune::search::detail
