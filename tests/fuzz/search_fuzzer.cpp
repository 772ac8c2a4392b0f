// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: compile a pattern and search all over a text, then check that every
// record the result set holds is consistent with the text that was searched.
//
// Input: one flag byte (bit 0: ignore case, bit 1: single-line, bit 2: let bytes that are not
// UTF-8 through), the pattern up to the first NUL byte, then the text. Without bit 2 both must
// be UTF-8, as they are in the program; with it, the core must turn them away cleanly.

#include <search/pattern.h>
#include <text/text_positions.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

namespace search = kestrune::search;
namespace text = kestrune::text;

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "search_fuzzer: %s\n", what);
    std::abort();
}

void check_results(const search::result_set& results, std::string_view text, bool utf8) {
    const std::size_t stride = results.records_per_match();
    require(stride >= 1, "a match has no records");
    const auto size = static_cast<std::int64_t>(text.size());
    std::int64_t previous_end = -1;
    std::int64_t previous_empty_at = -1;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto records = results.match(i);
        require(records.size() == stride, "a match with the wrong number of records");
        require(records[0].matched(), "a whole match that did not take part");
        for (const search::match_record& r : records) {
            if (!r.matched()) {
                require(r.offset == -1 && r.length == 0, "an unmatched group with a span");
                continue;
            }
            require(r.length >= 0 && r.offset + std::int64_t{r.length} <= size,
                    "a record outside the text");
            require(!utf8 || text::is_valid_utf8(text.substr(r.offset, r.length)),
                    "a record that splits a character");
        }
        const std::int64_t start = records[0].offset;
        const std::int64_t end = start + records[0].length;
        require(start >= previous_end, "matches that overlap or go backwards");
        if (records[0].length == 0) {
            require(start != previous_empty_at, "two empty matches at one place");
            previous_empty_at = start;
        }
        previous_end = end;

        std::int32_t offset = -2;
        const std::string_view matched = search::matched_text(results, i, text, &offset);
        require(offset == records[0].offset, "matched text gives another offset");
        require(matched == text.substr(records[0].offset, records[0].length),
                "matched text gives other bytes");
    }
    require(results.cut_short() == !results.stop_reason().empty(), "stop reason out of step");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return -1;
    const std::uint8_t flags = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t separator = rest.find('\0');
    if (separator == std::string_view::npos) return -1;
    const std::string_view text = rest.substr(separator + 1);
    const bool utf8 = text::is_valid_utf8(rest.substr(0, separator)) && text::is_valid_utf8(text);
    if (!utf8 && (flags & 4) == 0) return -1;

    // The pattern in a buffer of its own exact size, so that reading past its end is caught.
    const auto pattern_bytes = std::make_unique<char[]>(separator);
    std::memcpy(pattern_bytes.get(), rest.data(), separator);
    const std::string_view pattern_text(pattern_bytes.get(), separator);

    const search::compile_result compiled =
        search::pattern::compile(pattern_text, (flags & 1) == 0);
    require(!compiled == !compiled.message.empty() || !compiled,
            "a compiled pattern with an error message");
    if (!compiled) {
        require(!compiled.message.empty(), "a failed compile without a message");
        require(compiled.position >= -1 &&
                    compiled.position <= static_cast<std::ptrdiff_t>(pattern_text.size()),
                "an error position outside the pattern");
        return 0;
    }
    check_results(compiled.compiled->search_all(text, (flags & 2) == 0), search::until_nul(text),
                  utf8);
    return 0;
}
