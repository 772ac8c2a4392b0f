// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "class_table_traits.h"

#include <algorithm>

namespace kestrune::search::detail {

namespace {

using mask_type = class_table_traits::char_class_type;
constexpr int mask_bits = 64;
static_assert(sizeof(mask_type) * 8 == mask_bits);

class_table_traits::table make_table() {
    class_table_traits::table table;
    const boost::icu_regex_traits base;
    for (UChar32 c = 0; c < class_table_traits::table_end; ++c) {
        // The bits below U_CHAR_CATEGORY_COUNT are the general categories, one per code point;
        // Boost's own check says which of the other bits hold.
        const int category = u_charType(c);
        mask_type bits = 0;
        for (int bit = 0; bit < mask_bits; ++bit) {
            const mask_type one = mask_type{1} << bit;
            if (bit < U_CHAR_CATEGORY_COUNT && bit != category) continue;
            if (base.isctype(c, one)) bits |= one;
        }
        auto at = std::find(table.sets.begin(), table.sets.end(), bits);
        if (at == table.sets.end()) at = table.sets.insert(at, bits);
        table.index[static_cast<std::size_t>(c)] =
            static_cast<std::uint16_t>(at - table.sets.begin());
    }
    return table;
}

}  // namespace

const class_table_traits::table& class_table_traits::the_table() {
    static const table made = make_table();
    return made;
}

}  // namespace kestrune::search::detail
