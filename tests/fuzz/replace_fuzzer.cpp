// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: replace the matches of a pattern in a text by a format, and hold the result
// to the plain reference: Boost searches all, formats each match and the pieces are appended.
// Handed over in small pieces, the result must be the same, and every recorded place must hold
// its replacement. A format with a fault must point inside the format.
//
// Input: one flag byte (bit 0: ignore case, bit 1: single-line, bit 2: the first match only),
// the pattern up to the first NUL byte, the format up to the next, then the text (without a
// NUL); all UTF-8.

#include <replace/replace.h>
#include <replace/result_map.h>
#include <text/text_positions.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "boost_reference.h"

namespace {

namespace search = kestrune::search;
namespace text = kestrune::text;
namespace replace = kestrune::replace;

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "replace_fuzzer: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return -1;
    const std::uint8_t flags = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t first_nul = rest.find('\0');
    if (first_nul == std::string_view::npos) return -1;
    const std::string_view pattern_text = rest.substr(0, first_nul);
    rest.remove_prefix(first_nul + 1);
    const std::size_t second_nul = rest.find('\0');
    if (second_nul == std::string_view::npos) return -1;
    const std::string_view format_text = rest.substr(0, second_nul);
    // The program stops searching at a NUL in the text, Boost's iterator does not: the text
    // holds none.
    const std::string text(rest.substr(second_nul + 1));
    if (text.find('\0') != std::string::npos) return -1;
    if (!text::is_valid_utf8(pattern_text) || !text::is_valid_utf8(format_text) ||
        !text::is_valid_utf8(text)) {
        return -1;
    }
    const bool case_sensitive = (flags & 1) == 0;
    const bool multi_line = (flags & 2) == 0;
    const bool first_only = (flags & 4) != 0;

    const auto compiled = search::pattern::compile(pattern_text, case_sensitive);
    if (!compiled) return 0;
    const search::result_set results = compiled.compiled->search_all(text, multi_line);
    const auto parsed = replace::parse_format(format_text, replace::groups_of(results));
    if (!parsed) {
        const auto& place = parsed.fault.place;
        require(!parsed.fault.message.empty(), "a fault without words");
        require(place.offset + place.length <= format_text.size(), "a fault outside the format");
        return 0;
    }
    std::string pieces;
    const auto outcome =
        replace::replace_all(*parsed.format, text, results,
                             [&pieces](std::string_view piece) {
                                 pieces.append(piece);
                                 return true;
                             },
                             {.first_only = first_only, .record_places = true, .chunk_bytes = 3});
    require(outcome.complete(), "a replacement that did not end");
    const auto whole =
        replace::replaced_text(*parsed.format, text, results, {.first_only = first_only});
    require(whole && *whole == pieces, "small pieces give another result");
    const replace::result_map map(*parsed.format, text, results, outcome.places);
    std::uint64_t previous_end = 0;
    for (std::size_t i = 0; i < map.size(); ++i) {
        const auto at = map.replacement(i);
        require(previous_end <= at.start && at.start <= at.end && at.end <= pieces.size(),
                "a place outside the result or out of order");
        // (Before an empty match stands the byte after it, which maps to its copy.)
        require(results.whole(i).length == 0 || map.result_position(static_cast<std::size_t>(
                                                    results.whole(i).offset)) == at.start,
                "a match's start maps elsewhere than its replacement");
        previous_end = at.end;
    }

    // The reference searches again; where the search was cut short, or Boost gives up, the two
    // need not agree.
    // An empty text gives no matches without searching; Boost finds an empty match in it.
    if (results.cut_short() || text.empty()) return 0;
    const auto reference = replace::testing::boost_replace(pattern_text, text, format_text,
                                                           first_only, multi_line, case_sensitive);
    if (!reference) return 0;
    require(*reference == pieces, "the result differs from Boost's");
    return 0;
}
