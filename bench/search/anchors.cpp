// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "anchors.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#if KESTRUNE_BENCH_PCRE2
// This must be defined before `pcre2.h` is included; it selects the 8-bit code-unit API.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif

namespace kestrune::bench {

#if KESTRUNE_BENCH_PCRE2
namespace {

// These deleters let `unique_ptr` free the compiled code and the match data on every return path.
struct code_deleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct match_data_deleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// Perl's //g: after an empty match, first try a non-empty one at the same place, else move on
// by one character.
std::size_t count_matches(pcre2_code* code, pcre2_match_data* data, std::string_view text) {
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    const PCRE2_SIZE length = text.size();
    std::size_t matches = 0;
    PCRE2_SIZE at = 0;
    uint32_t options = 0;
    // `<=` lets an empty match at the very end of the text still be tried.
    while (at <= length) {
        const int rc = pcre2_jit_match(code, subject, length, at, options, data, nullptr);
        if (rc == PCRE2_ERROR_NOMATCH) {
            // Without options, no match means there is nothing more to find. After an empty match
            // it only means no non-empty match starts here, so the search moves on by one
            // character.
            if (options == 0) break;
            options = 0;
            ++at;
            while (at < length && (subject[at] & 0xC0) == 0x80) ++at;
            continue;
        }
        // Any other negative code is an error and ends the count with the matches found so far.
        if (rc < 0) break;
        ++matches;
        const PCRE2_SIZE* spans = pcre2_get_ovector_pointer(data);
        at = spans[1];
        // For example, an empty match at 5 makes the next call at 5 accept only a non-empty match
        // anchored there. If none is found, `at` moves on to 6.
        options = spans[0] == spans[1] ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
    }
    return matches;
}

}  // namespace

std::optional<anchor_figures> pcre2_jit_figures(std::string_view pattern, std::string_view text,
                                                int runs) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    const std::unique_ptr<pcre2_code, code_deleter> code(pcre2_compile(
        reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
        PCRE2_UTF | PCRE2_UCP | PCRE2_DOTALL | PCRE2_MULTILINE, &error, &offset, nullptr));
    // Nothing is returned when compiling or JIT compiling fails; the error code and offset are not
    // reported.
    if (!code || pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE) != 0) return std::nullopt;
    const std::unique_ptr<pcre2_match_data, match_data_deleter> data(
        pcre2_match_data_create_from_pattern(code.get(), nullptr));
    // The time starts at 1e300 so the first run always replaces it; the match count comes from the
    // last run.
    anchor_figures best{0, 1e300};
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        best.matches = count_matches(code.get(), data.get(), text);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best.milliseconds = std::min(best.milliseconds, took.count());
    }
    return best;
}
#else
std::optional<anchor_figures> pcre2_jit_figures(std::string_view, std::string_view, int) {
    return std::nullopt;
}
#endif

std::optional<anchor_figures> perl_figures(std::string_view pattern, const std::string& text_file,
                                           int runs) {
    // The pattern goes through the environment, untouched by any shell.
    if (setenv("KESTRUNE_BENCH_PATTERN", std::string(pattern).c_str(), 1) != 0) return std::nullopt;
    // The script path is a string literal macro pasted between single quotes; `text_file` is
    // placed between single quotes as given.
    const std::string command =
        "perl '" KESTRUNE_BENCH_PERL_SCRIPT "' '" + text_file + "' " + std::to_string(runs);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    anchor_figures figures;
    // The script must print the match count and then the milliseconds. Fewer than two values read,
    // or a nonzero exit status, gives nothing.
    const int read = std::fscanf(pipe, "%zu %lf", &figures.matches, &figures.milliseconds);
    if (pclose(pipe) != 0 || read != 2) return std::nullopt;
    return figures;
}

}  // namespace kestrune::bench
