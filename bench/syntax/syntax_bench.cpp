// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later

// Parse benchmark: the time to read a pattern into its tree, for typical patterns and one of
// 1000 characters, beside Boost's own compile of the same pattern (the floor the program pays
// anyway). Prints the median of many runs in microseconds.
//
// usage: syntax_bench [RUNS]   (default 2000)

#include <common/median_time.h>
#include <syntax/parse.h>

#include <algorithm>
#include <boost/regex/icu.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::size_t characters(const std::string& s) {
    std::size_t count = 0;
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

// About 1000 characters of the constructs users write: groups, classes, sets, alternation,
// quantifiers, names, Chinese text.
std::string long_pattern() {
    const std::string piece =
        R"((?<year>\d{4})-(\d{2})|[A-Za-z_][\w.-]*@(?:[\w-]+\.)+[a-z]{2,}|中文\s+\p{Lu}?(?=x)|)";
    std::string pattern;
    while (characters(pattern) + characters(piece) <= 1000) pattern += piece;
    while (characters(pattern) < 1000) pattern += 'x';
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const std::vector<std::string> patterns = {R"(\d+)", R"((?<y>\d{4})-(\d{2})-(\d{2}))",
                                               R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])",
                                               R"([\w.+-]+@[\w-]+\.[\w.-]+)", long_pattern()};
    std::printf("%-44s %6s %12s %12s\n", "pattern", "chars", "parse us", "boost us");
    for (const std::string& pattern : patterns) {
        std::size_t nodes = 0;
        const double parse_time = kestrune::bench::median_time(runs, [&] {
            const auto parsed = kestrune::syntax::parse(pattern);
            nodes = parsed ? parsed.tree->nodes.size() : 0;
        });
        const double boost_time = kestrune::bench::median_time(runs, [&] {
            const auto regex = boost::make_u32regex(pattern, boost::regex_constants::perl);
            (void)regex;
        });
        const std::size_t chars = characters(pattern);
        std::string shown = pattern.size() > 40 ? pattern.substr(0, 37) + "..." : pattern;
        std::printf("%-44s %6zu %12.2f %12.2f  (%zu nodes)\n", shown.c_str(), chars, parse_time,
                    boost_time, nodes);
    }
    return 0;
}
