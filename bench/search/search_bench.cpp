// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later

// Search-all benchmark: for each pattern over a generated mixed Chinese/English text and a pure
// ASCII one, prints the matches, the time of search all, the time of a bare Boost iterator loop
// over the same text (the engine's own floor), their ratio and the bytes the result set takes;
// then what storing the largest result's records in fresh memory costs on its own.
//
// usage: search_bench [MEGABYTES [RUNS]]   (defaults: 10 MB, best of 3 runs)

#include <algorithm>
#include <array>
#include <boost/regex/icu.hpp>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "generated_text.h"
#include <search/pattern.h>

namespace {

namespace search = kestrune::search;
using clock_type = std::chrono::steady_clock;

constexpr std::array<std::string_view, 8> patterns = {"the",
                                                      R"(\d+)",
                                                      R"(\w+)",
                                                      ".",
                                                      R"([\w.+-]+@[\w-]+\.[\w.]+)",
                                                      R"((\d{4})-(\d{2})-(\d{2}))",
                                                      "(?i)error",
                                                      R"([\x{4e00}-\x{9fa5}]+)"};

constexpr double ratio_target = 1.25;
constexpr double bytes_per_record_target = 12.0;

struct bare_result {
    std::size_t matches = 0;
    std::uint64_t checksum = 0;
};

// The floor: Boost's own iterator over the same text with the same flags, doing nothing with a
// match but reading where it lies.
bare_result bare_loop(const boost::u32regex& regex, std::string_view text) {
    bare_result result;
    const char* const first = text.data();
    boost::u32regex_iterator<const char*> it(first, first + text.size(), regex,
                                             boost::match_default);
    for (const boost::u32regex_iterator<const char*> end; it != end; ++it) {
        ++result.matches;
        result.checksum += static_cast<std::uint64_t>((*it)[0].first - first);
    }
    return result;
}

template <typename Work>
double seconds_of(Work&& work) {
    const auto start = clock_type::now();
    work();
    const std::chrono::duration<double> elapsed = clock_type::now() - start;
    return elapsed.count();
}

// What storing `records` records in fresh memory costs alone, the way a result set grows (a
// reserved range filled in pre-faulted steps, then trimmed) beside a plain std::vector: on
// machines where page faults are dear the difference is most of the gap for patterns with many
// matches.
struct fresh_memory_figures {
    double store_seconds = 1e300;
    double vector_seconds = 1e300;
};

fresh_memory_figures fresh_memory_seconds(std::size_t records, int runs) {
    fresh_memory_figures best;
    for (int run = 0; run < runs; ++run) {
        search::record_store store;
        best.store_seconds = std::min(best.store_seconds, seconds_of([&] {
                                          store.reserve_up_to(2 * records + 1);
                                          for (std::size_t i = 0; i < records; ++i)
                                              store.push_back({static_cast<std::int32_t>(i), 1});
                                          store.trim();
                                      }));
        std::vector<search::match_record> vector;
        best.vector_seconds = std::min(best.vector_seconds, seconds_of([&] {
                                           for (std::size_t i = 0; i < records; ++i)
                                               vector.push_back({static_cast<std::int32_t>(i), 1});
                                           vector.shrink_to_fit();
                                       }));
    }
    return best;
}

// Prints one row per pattern; returns false when a target was missed or the counts disagree.
bool bench_text(const char* name, const std::string& text, int runs) {
    std::printf("\n%s: %.1f MB, %.1f%% Chinese characters\n", name,
                static_cast<double>(text.size()) / 1e6,
                100.0 * kestrune::bench::chinese_share_of(text));
    std::printf("%-30s %9s %11s %11s %7s %9s %9s\n", "pattern", "matches", "search ms", "bare ms",
                "ratio", "B/match", "B/record");
    bool all_met = true;
    std::size_t most_records = 0;
    for (const std::string_view source : patterns) {
        const search::compile_result compiled = search::pattern::compile(source);
        if (!compiled) {
            std::printf("%-30.*s does not compile\n", static_cast<int>(source.size()),
                        source.data());
            all_met = false;
            continue;
        }
        const auto regex = boost::make_u32regex(source.data(), source.data() + source.size(),
                                                boost::regex_constants::perl);

        // Best of the runs, the two loops taking turns so that both see the same machine.
        search::result_set results;
        bare_result bare;
        double search_seconds = 1e300;
        double bare_seconds = 1e300;
        for (int run = 0; run < runs; ++run) {
            results = search::result_set{};  // the previous records are freed outside the timing
            search_seconds =
                std::min(search_seconds, seconds_of([&] { results = compiled.compiled->search_all(text); }));
            bare_seconds =
                std::min(bare_seconds, seconds_of([&] { bare = bare_loop(regex, text); }));
        }

        const std::size_t matches = results.size();
        most_records = std::max(most_records, matches * results.records_per_match());
        const double ratio = search_seconds / bare_seconds;
        const double per_match =
            matches ? static_cast<double>(results.record_bytes()) / static_cast<double>(matches)
                    : 0.0;
        const double per_record = per_match / static_cast<double>(results.records_per_match());
        const bool counts_agree = matches == bare.matches && !results.cut_short();
        const bool met =
            counts_agree && ratio <= ratio_target && per_record <= bytes_per_record_target;
        all_met = all_met && met;
        std::printf(
            "%-30.*s %9zu %11.1f %11.1f %7.3f %9.1f %9.1f%s\n", static_cast<int>(source.size()),
            source.data(), matches, search_seconds * 1e3, bare_seconds * 1e3, ratio, per_match,
            per_record,
            counts_agree ? (met ? "" : "  target missed") : "  counts differ from the bare loop");
    }
    const fresh_memory_figures fresh = fresh_memory_seconds(most_records, runs);
    std::printf("storing %zu records in fresh memory alone: %.1f ms (std::vector: %.1f ms)\n",
                most_records, fresh.store_seconds * 1e3, fresh.vector_seconds * 1e3);
    return all_met;
}

}  // namespace

int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    if (megabytes <= 0 || runs <= 0) {
        std::fputs("usage: search_bench [MEGABYTES [RUNS]]\n", stderr);
        return 1;
    }
    const auto bytes = static_cast<std::size_t>(megabytes * 1e6);

    std::printf("search all against a bare Boost iterator loop, best of %d runs, multi-line\n",
                runs);
    std::printf("targets: ratio <= %.2f, <= %.0f bytes per record (whole match or group)\n",
                ratio_target, bytes_per_record_target);
    const bool mixed = bench_text("mixed text", kestrune::bench::generated_text(bytes, 0.30), runs);
    const bool ascii = bench_text("ASCII text", kestrune::bench::generated_text(bytes, 0.0), runs);
    std::printf("\n%s\n", mixed && ascii ? "all targets met" : "some targets missed");
    return 0;
}
