// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "run_cases.h"

#include <cases/cases_file.h>
#include <cases/evaluate.h>
#include <cases/json.h>
#include <files/file_reading.h>

#include <cstdio>
#include <string>

namespace kestrune::tools {

// Both an unreadable file and a file that read_cases rejects return 2, with the reason printed to
// stderr and nothing written to stdout.
int run_cases(const char* path, const search::pattern& pattern, bool multi_line) {
    constexpr int exit_bad_file = 2;
    const files::file_bytes file = files::read_file_bytes(path);
    if (!file) {
        std::fprintf(stderr, "regex-findall: cannot read %s: %s\n", path,
                     file.error.message().c_str());
        return exit_bad_file;
    }
    const cases::read_cases_result read = cases::read_cases(file.bytes);
    if (!read) {
        std::fprintf(stderr, "regex-findall: %s: %s\n", path, read.error.c_str());
        return exit_bad_file;
    }
    const cases::evaluation judged = cases::evaluate(pattern, *read.cases, multi_line);
    std::string out;
    // Only failing cases add a line; passing ones are skipped.
    for (std::size_t i = 0; i < judged.results.size(); ++i) {
        const cases::case_result& result = judged.results[i];
        if (result.passed) continue;
        // Results are matched to cases by index, so this relies on evaluate returning one result
        // per case in the same order.
        const cases::test_case& one = (*read.cases)[i];
        // Case numbers are 1-based, so index 0 prints as "case 1".
        out += "FAIL case " + std::to_string(i + 1) + " " +
               std::string(cases::expectation_key(one.kind));
        // Only group_equals cases print the group name and expected value.
        if (one.kind == cases::expectation::group_equals)
            out += " " + cases::json::quote(one.group) + " " + cases::json::quote(one.expected);
        out += " text " + cases::json::quote(one.text) + ": " + result.failure;
        if (result.found) {
            out += " (found " + std::to_string(result.found->offset) + " " +
                   std::to_string(result.found->length) + " " +
                   cases::json::quote(result.found->text) + ")";
        }
        out += '\n';
    }
    const std::size_t failures = judged.failures();
    // For example, 5 cases with 2 failures prints "cases 5, passed 3, failed 2" and returns 1.
    out += "cases " + std::to_string(judged.results.size()) + ", passed " +
           std::to_string(judged.results.size() - failures) + ", failed " +
           std::to_string(failures) + "\n";
    // The whole report goes to stdout in one write, after every case is judged.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return failures == 0 ? 0 : 1;
}

}  // namespace kestrune::tools
