// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefilter.h"

#include <boost/regex/icu.hpp>
#include <string>
#include <vector>

#include "pattern_reader.h"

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

class analyser {
public:
    analyser(std::string_view pattern, bool case_sensitive)
        : m_reader(pattern), m_text(pattern), m_ignore_case(!case_sensitive) {}

    std::optional<part> whole() {
        if (m_reader.take("(?i)")) m_ignore_case = true;
        part all;
        if (!sequence(all, 0) || !m_reader.at_end()) return std::nullopt;
        return all;
    }

    [[nodiscard]] bool ignore_case() const { return m_ignore_case; }

private:
    // Items up to the end of the pattern or of the group.
    bool sequence(part& out, int depth) {
        while (!m_reader.at_end() && m_reader.peek() != ')') {
            part next;
            if (!item(next, depth)) return false;
            out.append(next);
        }
        return true;
    }

    // One atom and its quantifier.
    bool item(part& out, int depth) {
        part one;
        if (!atom(one, depth)) return false;
        std::size_t least = 1;
        std::size_t most = 1;
        if (!quantifier(least, most)) return false;
        out.may_hold_break = one.may_hold_break;
        out.fixed =
            one.fixed && least == most && (one.width == 0 || least <= max_fixed_width / one.width);
        out.width = out.fixed ? one.width * least : 0;
        // The first repetition starts where the item starts.
        if (least > 0) out.literals = std::move(one.literals);
        return true;
    }

    bool atom(part& out, int depth) {
        const std::size_t start = m_reader.position();
        if (m_reader.peek() == '(') {
            if (depth >= max_depth) return false;
            if (!m_reader.take("(?:")) {
                if (!m_reader.take("(") || m_reader.peek() == '?') return false;
            }
            return sequence(out, depth + 1) && m_reader.take(")");
        }
        out.width = 1;
        std::string bytes;
        if (m_reader.literal_char(bytes)) {
            if (bytes.size() == 1) {
                const char c = bytes[0];
                // Ignoring case, an ASCII character matches only what folds as it does, never
                // a line break unless it is one.
                out.may_hold_break = c == '\n';
                if (!m_ignore_case || (!is_ascii_letter(c) && !folds_from_beyond_ascii(c)))
                    out.literals.push_back({c, true, 0});
                return true;
            }
        } else if (!m_reader.set_atom()) {
            return false;
        }
        out.may_hold_break = matches_break(m_text.substr(start, m_reader.position() - start));
        return true;
    }

    // A greedy quantifier or none; lazy and possessive ones are refused.
    bool quantifier(std::size_t& least, std::size_t& most) {
        constexpr std::size_t unbounded = SIZE_MAX;
        if (m_reader.take("*")) {
            least = 0, most = unbounded;
        } else if (m_reader.take("+")) {
            least = 1, most = unbounded;
        } else if (m_reader.take("?")) {
            least = 0, most = 1;
        } else if (m_reader.take("{")) {
            if (!number(least)) return false;
            most = least;
            if (m_reader.take(",")) {
                most = unbounded;
                if (m_reader.peek() != '}' && (!number(most) || most < least)) return false;
            }
            if (!m_reader.take("}")) return false;
        } else {
            return true;
        }
        return m_reader.peek() != '?' && m_reader.peek() != '+';
    }

    bool number(std::size_t& out) {
        std::size_t digits = 0;
        out = 0;
        for (char c = m_reader.peek(); c >= '0' && c <= '9'; c = m_reader.peek()) {
            if (++digits > 9) return false;
            out = out * 10 + static_cast<std::size_t>(c - '0');
            m_reader.rewind(m_reader.position() + 1);
        }
        return digits > 0;
    }

    // Whether the atom `text`, compiled alone as the pattern is, matches a line break: the
    // regex itself says what a set holds. In doubt, it does.
    [[nodiscard]] bool matches_break(std::string_view text) const {
        try {
            boost::regex_constants::syntax_option_type flags = boost::regex_constants::perl;
            if (m_ignore_case) flags |= boost::regex_constants::icase;
            const boost::u32regex regex = boost::make_u32regex(std::string(text), flags);
            const UChar32 line_break = '\n';
            return boost::u32regex_match(&line_break, &line_break + 1, regex);
        } catch (...) {
            return true;
        }
    }

    pattern_reader m_reader;
    std::string_view m_text;
    bool m_ignore_case;
};

}  // namespace

std::optional<prefilter_plan> plan_prefilter(std::string_view pattern, bool case_sensitive) {
    analyser reading(pattern, case_sensitive);
    const std::optional<part> all = reading.whole();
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
