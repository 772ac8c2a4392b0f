// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shape.h"

#include "pattern_reader.h"

namespace kestrune::search::detail {

std::optional<shape> recognise_shape(std::string_view pattern, bool case_sensitive) {
    pattern_reader r(pattern);
    shape found;
    found.ignore_case = !case_sensitive;
    if (r.take("(?i)")) found.ignore_case = true;
    if (r.at_end()) return std::nullopt;

    // A literal of one or more characters.
    const std::size_t body = r.position();
    while (r.literal_char(found.bytes)) {
    }
    if (r.at_end()) {
        bool fits = true;
        if (found.ignore_case) {
            for (const char c : found.bytes) {
                const auto u = static_cast<unsigned char>(c);
                if (u >= 0x80 ||
                    folds_from_beyond_ascii(static_cast<char>(u | (is_ascii_letter(c) ? 0x20 : 0))))
                    fits = false;
            }
        }
        if (fits) {
            found.what = shape::kind::literal;
            return found;
        }
    }

    // One code point of a set, alone or as the longest run.
    found.bytes.clear();
    r.rewind(body);
    if (!r.set_atom()) return std::nullopt;
    found.what = shape::kind::one_char;
    if (r.take("+")) found.what = shape::kind::char_run;
    if (!r.at_end()) return std::nullopt;
    return found;
}

}  // namespace kestrune::search::detail
