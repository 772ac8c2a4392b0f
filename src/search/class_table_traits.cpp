// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "class_table_traits.h"

#include <algorithm>

namespace kestrune::search::detail {

namespace {

using mask_type = class_table_traits::char_class_type;
constexpr int mask_bits = 64;
static_assert(sizeof(mask_type) * 8 == mask_bits);
// Boost's ICU traits add nine bits of their own (blank, space, xdigit, underscore, unicode,
// any, ascii, horizontal, vertical) above the general categories.
constexpr int extra_bits = 9;
static_assert(U_CHAR_CATEGORY_COUNT + extra_bits <= mask_bits);

// The bits below U_CHAR_CATEGORY_COUNT are the general categories, one per code point;
// Boost's own check says which of its extra bits above them hold. No bit beyond those is ever
// asked (the test checks all 64).
mask_type bits_of(UChar32 c) {
    static const boost::icu_regex_traits base;
    mask_type bits = mask_type{1} << u_charType(c);
    for (int bit = U_CHAR_CATEGORY_COUNT; bit < U_CHAR_CATEGORY_COUNT + extra_bits; ++bit) {
        const mask_type one = mask_type{1} << bit;
        if (base.isctype(c, one)) bits |= one;
    }
    return bits;
}

class_table_traits::table make_table() {
    class_table_traits::table table;
    for (UChar32 c = 0; c < class_table_traits::table_end; ++c) {
        const mask_type bits = bits_of(c);
        auto at = std::find(table.sets.begin(), table.sets.end(), bits);
        if (at == table.sets.end()) at = table.sets.insert(at, bits);
        table.index[static_cast<std::size_t>(c)] =
            static_cast<std::uint16_t>(at - table.sets.begin());
    }
    return table;
}

}  // namespace

const std::array<mask_type, 256>& class_table_traits::the_first_bits() {
    static const std::array<mask_type, 256> made = [] {
        std::array<mask_type, 256> bits{};
        for (UChar32 c = 0; c < 256; ++c) bits[static_cast<std::size_t>(c)] = bits_of(c);
        return bits;
    }();
    return made;
}

const class_table_traits::table& class_table_traits::the_table() {
    static const table made = make_table();
    return made;
}

}  // namespace kestrune::search::detail
