// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <boost/regex/icu.hpp>
#include <cstdint>
#include <vector>

namespace kestrune::search::detail {

/// Boost's ICU traits, with the class check of a code point below 0x10000 read from a table.
/// Boost's own check asks ICU for the character's category and then several properties, once
/// per character a set or a repeat of a class looks at; that was most of a search's time for
/// patterns such as `(\w+)\s+\1`. Each of Boost's class masks is a union of single bits, and its
/// check is true when any one bit's check is: the table holds, per code point, the bits whose
/// check is true. Made once per process, on first use, and read-only after.
class class_table_traits : public boost::icu_regex_traits {
public:
    /// The code points the table answers for.
    static constexpr UChar32 table_end = 0x10000;

    /// Per code point below table_end, the bits whose single-bit check is true, as an index
    /// into the few different sets of bits that occur (some dozens): 128 KB, not 512 KB.
    struct table {
        std::vector<char_class_type> sets;
        std::array<std::uint16_t, table_end> index{};
    };
    /// The table, made on first use (thread-safe).
    [[nodiscard]] static const table& the_table();
    /// The bits of the first 256 code points: all that compiling a pattern asks (its start
    /// map), so the whole table is made only once a search meets a character beyond them.
    [[nodiscard]] static const std::array<char_class_type, 256>& the_first_bits();

    [[nodiscard, gnu::always_inline]] bool isctype(char_type c, char_class_type mask) const {
        if (c >= 0 && c < 256) {
            static const std::array<char_class_type, 256>& first = the_first_bits();
            return (first[static_cast<std::size_t>(c)] & mask) != 0;
        }
        if (c >= 0 && c < table_end) {
            static const table& bits = the_table();
            return (bits.sets[bits.index[static_cast<std::size_t>(c)]] & mask) != 0;
        }
        return icu_regex_traits::isctype(c, mask);
    }
};

/// Boost's regex over code points with the table's class checks: the engine's own matcher.
using engine_regex = boost::basic_regex<UChar32, class_table_traits>;

/// Boost's check of one character against a set, for the engine's matcher (found by
/// argument-dependent lookup, and chosen over Boost's own as the more specialised). A set made
/// of classes alone (`\w`, `\s`, `[^\d\W]`) is answered here inline, as Boost's own check
/// ends for it: that check is out of line and walks the set's lists first, and a repeat of a
/// class (`\w+`) makes it once per character. Any other set goes to Boost's check.
template <typename Iterator>
[[gnu::always_inline]] inline Iterator re_is_set_member(
    Iterator next, Iterator last,
    const boost::re_detail_500::re_set_long<class_table_traits::char_class_type>* set,
    const boost::re_detail_500::regex_data<UChar32, class_table_traits>& e, bool icase) {
    if (set->csingles != 0 || set->cranges != 0 || set->cequivalents != 0)
        return boost::re_detail_500::re_is_set_member(next, last, set, e, icase);
    if (next == last) return next;
    const class_table_traits& traits = *e.m_ptraits;
    const UChar32 c = traits.translate(*next, icase);
    const bool in = traits.isctype(c, set->cclasses) ||
                    (set->cnclasses != 0 && !traits.isctype(c, set->cnclasses));
    if (in == set->isnot) return next;
    return ++next;
}

}  // namespace kestrune::search::detail
