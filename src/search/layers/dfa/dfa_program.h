// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <text/utf8_steps.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "code_point_set.h"

namespace kestrune::syntax {
struct tree;
}

namespace kestrune::search::detail {

/// What the automaton knows of the character on one side of a place: bits of a char_info.
enum char_info_bit : std::uint8_t {
    info_word = 1,       ///< a word character, as `\b` reads it
    info_separator = 2,  ///< a line separator, as "^" and "$" read it
    info_cr = 4,         ///< '\r'
    info_lf = 8,         ///< '\n'
    info_edge = 16,      ///< no character: the start or the end of the text
};

/// A zero-width assertion the automaton decides from the characters on both sides of a place.
enum class dfa_assertion : std::uint8_t {
    word_boundary,
    not_word_boundary,
    line_start,
    line_end,
    text_start,
    text_end,
};

/// Whether `what` holds between a character described by `left` and one described by `right`,
/// as the matcher decides it; `multi_line` is the search's line mode.
[[nodiscard]] bool assertion_holds(dfa_assertion what, std::uint8_t left, std::uint8_t right,
                                   bool multi_line);

/// One instruction of a Thompson automaton.
struct dfa_instruction {
    /// backref (groups automaton only): the text group `set` matched, compared as it stands.
    enum class op : std::uint8_t { consume, split, assert, match, save, backref };
    op kind = op::match;
    dfa_assertion assertion = dfa_assertion::text_start;
    std::uint32_t set = 0;   ///< consume: index of its set among the program's sets; save: slot
    std::uint32_t next = 0;  ///< consume, assert, save: where it goes on; split: the preferred way
    std::uint32_t alt = 0;   ///< split: the other way
};

/// A pattern as two automata over the characters of a UTF-8 text, read as classes: characters no
/// part of the pattern tells apart share a class. The forward one finds where the leftmost match
/// ends, trying ways in the matcher's order (Perl's: leftmost first); the reverse one, run back
/// from that end, finds where it starts.
class dfa_program {
public:
    /// The program for the pattern `t`, when every part of it is one the automata read exactly:
    /// characters, sets matched with case, classes (the matcher's own; ignoring case, folded), ".",
    /// groups, alternation, greedy and lazy counts (no endless count of something that may match
    /// nothing, none inside another endless one), `\b`, `\B`, `\A`, `\z`, and "^" and "$" of
    /// the line mode. Patterns that may match nothing, and anything else, give none.
    ///
    /// A back-reference to one group, with case, is read as that group's own pattern (without
    /// its assertions): a program that is not exact, whose matches include every match of the
    /// pattern and more.
    [[nodiscard]] static std::optional<dfa_program> build(const syntax::tree& t);

    /// Whether the automata match exactly what the pattern matches; else where they find a match
    /// the pattern may match, and nowhere else.
    [[nodiscard]] bool exact() const { return m_exact; }

    struct automaton {
        std::vector<dfa_instruction> code;
        std::uint32_t start = 0;
    };
    [[nodiscard]] const automaton& forward() const { return m_forward; }
    [[nodiscard]] const automaton& reverse() const { return m_reverse; }
    /// The pattern anchored at a match's start, with a save of the place into slot 2n where
    /// group n starts and into 2n + 1 where it ends, for filling in the groups of a match the
    /// automata found. Empty when the pattern has no groups, or where the matcher's groups
    /// might differ from what this path gives (a group inside a count of what may match
    /// nothing). In a program that is not exact it compares each back-reference with its
    /// group's text: run without noting the places tried, it finds the pattern's own match.
    [[nodiscard]] const automaton& groups() const { return m_groups; }
    /// Slots the groups automaton saves into: twice the highest group number, plus 2.
    [[nodiscard]] std::size_t group_slots() const { return m_group_slots; }

    /// Classes of characters; the class `edge_class()` stands for no character (the text's ends).
    [[nodiscard]] std::size_t class_count() const { return m_info.size() - 1; }
    [[nodiscard]] std::uint16_t edge_class() const {
        return static_cast<std::uint16_t>(class_count());
    }
    /// The class of the character starting at `at` (well-formed UTF-8), and its length.
    [[gnu::always_inline]] std::uint16_t class_at(const char* at, std::size_t& length) const {
        const auto lead = static_cast<std::uint8_t>(*at);
        if (lead < 0x80) {
            length = 1;
            return m_ascii[lead];
        }
        length = text::utf8_length(*at);
        const auto c = static_cast<char32_t>(text::decode_utf8(at));
        return c < 0x10000 ? m_bmp[c] : class_beyond_bmp(c);
    }
    [[nodiscard]] std::uint16_t class_of(char32_t c) const {
        return c < 0x10000 ? m_bmp[c] : class_beyond_bmp(c);
    }
    /// The char_info bits of class `c`.
    [[nodiscard]] std::uint8_t info(std::uint16_t c) const { return m_info[c]; }
    /// The char_info bits of the character before `at` in the text starting at `first`
    /// (info_edge at the start), as the assertions see it.
    [[nodiscard]] std::uint8_t info_before(const char* first, const char* at) const {
        if (at == first) return info_edge;
        const char* before = at - 1;
        while (text::is_utf8_continuation(*before)) --before;
        std::size_t length = 0;
        return info(class_at(before, length));
    }
    /// The char_info bits the assertions look at (a state keeps only these of its character).
    [[nodiscard]] std::uint8_t info_used() const { return m_info_used; }
    /// The classes of the characters whose UTF-8 starts with byte `lead` (none for a byte no
    /// character starts with).
    [[nodiscard]] const std::vector<std::uint16_t>& lead_classes(std::uint8_t lead) const {
        return m_lead_classes[lead];
    }
    /// Whether consume instruction set `set` takes class `c`.
    [[nodiscard]] bool takes(std::uint32_t set, std::uint16_t c) const {
        return m_takes[set * class_count() + c] != 0;
    }

private:
    [[nodiscard]] std::uint16_t class_beyond_bmp(char32_t c) const;

    automaton m_forward;
    automaton m_reverse;
    automaton m_groups;
    bool m_exact = true;
    std::size_t m_group_slots = 0;
    std::vector<std::uint8_t> m_takes;  ///< [set * class_count() + class]
    std::vector<std::uint8_t> m_info;   ///< per class, the edge class last
    std::uint8_t m_info_used = 0;
    std::uint16_t m_ascii[128] = {};
    std::vector<std::uint16_t> m_bmp;  ///< classes of U+0080–U+FFFF, from U+0000
    std::vector<std::pair<char32_t, std::uint16_t>>
        m_beyond_bmp;  ///< runs: first code point, class
    std::array<std::vector<std::uint16_t>, 256> m_lead_classes;

    friend class dfa_builder;
};

}  // namespace kestrune::search::detail
