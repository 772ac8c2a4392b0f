// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Differential target: patterns built from grammar choices, read by the parser and compiled by
// Boost; any disagreement on what compiles, the group count or a group's number stops the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../syntax/boost_judge.h"
#include "../syntax/pattern_grammar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64) return -1;
    bool case_sensitive = true;
    const std::string pattern = kestrune::syntax::testing::pattern_from(data, size, case_sensitive);
    const std::string differs = kestrune::syntax::testing::disagreement(pattern, case_sensitive);
    if (differs.empty()) return 0;
    std::fprintf(stderr, "parser and Boost disagree: %s%s => %s\n", pattern.c_str(),
                 case_sensitive ? "" : " (ignoring case)", differs.c_str());
    std::abort();
}
