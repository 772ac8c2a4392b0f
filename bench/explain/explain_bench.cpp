// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later

// Explanation benchmark: the time to read a 300-character pattern, explain it and lay out its
// diagram (with a fixed-width font: the painter's own measuring is in the window's bench), and
// the time "where it stops" takes over 10 MB of text against one search of the whole pattern.
// Prints medians in microseconds and milliseconds.
//
// usage: explain_bench [RUNS]   (default 500)

#include <common/median_time.h>
#include <explain/diagram_layout.h>
#include <explain/explanation.h>
#include <explain/where_it_stops.h>
#include <search/pattern.h>
#include <syntax/parse.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// About 300 characters of the constructs users write.
std::string pattern_300() {
    const std::string piece =
        R"((?<year>\d{4})-(\d{2})|[A-Za-z_][\w.-]*@(?:[\w-]+\.)+[a-z]{2,}|中文\s+\p{Lu}?(?=x)|)";
    std::string pattern;
    while (pattern.size() < 300) pattern += piece;
    return pattern + "end";
}

// 10 MB of log-like lines with dates, none of them a valid month 13 date.
std::string text_10mb() {
    const std::string line = "2024-05-17 12:34:56 INFO user=alice@example.org took 13 ms\n";
    std::string text;
    text.reserve(10u << 20);
    while (text.size() < (10u << 20)) text += line;
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kestrune;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const std::string pattern = pattern_300();
    const explain::metrics fixed{
        [](std::string_view s) { return 7.0 * static_cast<double>(s.size()); }, 16};
    const double build = kestrune::bench::median_time(runs, [&] {
        const auto parsed = syntax::parse(pattern);
        const auto lines = explain::explain(*parsed.tree);
        const auto d = explain::lay_out(*parsed.tree, fixed);
        if (lines.empty() || d.boxes.empty()) std::abort();
    });
    std::printf("explanation and diagram layout, %zu-byte pattern: %.1f µs (median of %d)\n",
                pattern.size(), build, runs);

    const std::string text = text_10mb();
    const std::string failing = R"((?<y>\d{4})-(?<m>\d{2})-\d{2} \d{2}:\d{2}:\d{2} ERROR)";
    const auto compiled = search::pattern::compile(failing);
    const auto parsed = syntax::parse(failing);
    const int slow_runs = 3;
    const double one_search = kestrune::bench::median_time(slow_runs, [&] {
        if (!compiled.compiled->search_all(text).empty()) std::abort();
    });
    explain::stop_point stop;
    const double stops = kestrune::bench::median_time(
        slow_runs, [&] { stop = explain::where_it_stops(*parsed.tree, text, {}); });
    std::printf("one search, 10 MB, no match: %.1f ms\n", one_search / 1000);
    std::printf("where it stops, 10 MB: %.1f ms (%.2f× one search), %zu of %zu parts match\n",
                stops / 1000, stops / one_search, stop.matched_parts, stop.parts);
    return 0;
}
