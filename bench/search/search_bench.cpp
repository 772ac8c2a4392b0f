// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later

// Search-all benchmark: for each pattern over a generated mixed Chinese/English text and a pure
// ASCII one, prints the matches, which layer of search all ran and its time beside the plain Boost
// path's (the ratio shows what the layer gains; patterns no layer takes show what the dispatch
// costs), a bare Boost iterator loop over the same text (the plain path's floor), PCRE2-JIT and
// Perl's //g as anchors, and the bytes a record takes; then what storing the largest result's
// records in fresh memory costs on its own. Every layer's spans are compared with the plain
// path's, and a difference is printed.
//
// usage: search_bench [MEGABYTES [RUNS]]   (defaults: 10 MB, best of 3 runs)
//        search_bench --write-text|--write-dashes FILE MEGABYTES
//        (writes the mixed text, or the pathological shape's text, for whole_process.sh)

#include <search/pattern.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <boost/regex/icu.hpp>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anchors.h"
#include "generated_text.h"

namespace {

namespace search = kestrune::search;
using clock_type = std::chrono::steady_clock;

constexpr std::array<std::string_view, 15> patterns = {
    "the", R"(\d+)", R"(\w+)", ".", R"([\w.+-]+@[\w-]+\.[\w.]+)", R"((\d{4})-(\d{2})-(\d{2}))",
    "(?i)error", R"([\x{4e00}-\x{9fa5}]+)", "(?m)^.*$", R"(\b\w+\b\s+\b\w+\b)",
    R"((?i)(fox|dog|cat)\s+\w+)", R"(a\sb)", R"(\d+\n@)",
    // Back-references: a word and its double, and a place at every character.
    R"((\w+)\s+\1\b)", R"((.)\1)"};

constexpr double ratio_target = 1.25;
constexpr double bytes_per_record_target = 12.0;
constexpr std::size_t records_for_target = 10'000;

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

/// The thread's own processor time, for ratios that must not depend on what else the machine
/// runs (another build takes turns on the same cores).
double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// Keeps the best wall time and the best processor time of `work` in one run.
template <typename Work>
void time_both(Work&& work, double& best_seconds, double& best_cpu) {
    const double cpu_start = thread_cpu_seconds();
    const auto start = clock_type::now();
    work();
    const std::chrono::duration<double> elapsed = clock_type::now() - start;
    best_seconds = std::min(best_seconds, elapsed.count());
    best_cpu = std::min(best_cpu, thread_cpu_seconds() - cpu_start);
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

bool same_spans(const search::result_set& a, const search::result_set& b) {
    if (a.size() != b.size() || a.records_per_match() != b.records_per_match()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = a.match(i);
        const auto y = b.match(i);
        if (!std::equal(x.begin(), x.end(), y.begin())) return false;
    }
    return a.stop_reason() == b.stop_reason();
}

std::string figure(const kestrune::bench::anchor_figures* anchor) {
    if (!anchor) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", anchor->milliseconds);
    return text;
}

std::string ratio_to(double ms, const kestrune::bench::anchor_figures* anchor) {
    if (!anchor || anchor->milliseconds <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ms / anchor->milliseconds);
    return text;
}

// Prints one row per pattern; returns false when a target was missed, the counts disagree or
// a layer's spans differ from the plain path's.
bool bench_text(const char* name, const std::string& text, int runs) {
    std::printf("\n%s: %.1f MB, %.1f%% Chinese characters\n", name,
                static_cast<double>(text.size()) / 1e6,
                100.0 * kestrune::bench::chinese_share_of(text));
    std::printf("%-28s %8s %9s %8s %8s %8s %6s %8s %6s %8s %7s %8s %6s %6s\n", "pattern", "matches",
                "layer", "ms", "cpu ms", "plain ms", "xplain", "bare ms", "p/bare", "PCRE2 ms",
                "xPCRE2", "Perl ms", "xPerl", "B/rec");
    // Perl reads the text from a file, decoded once before its loop.
    char text_file[] = "/tmp/kestrune-search-bench-XXXXXX";
    const int fd = mkstemp(text_file);
    if (fd >= 0) {
        close(fd);
        std::ofstream(text_file, std::ios::binary) << text;
    }
    // The program prepares each text once (the UTF-8 check) and keeps it for every search of
    // that text; so do the timed runs here.
    const search::prepared_text prepared(text);
    const double check_ms = seconds_of([&] { (void)prepared.is_utf8(); }) * 1e3;
    const double copy_ms = seconds_of([&] { (void)prepared.utf32(); }) * 1e3;
    const double copy_mb =
        prepared.utf32() ? static_cast<double>(prepared.utf32()->memory_bytes()) / 1e6 : 0.0;
    std::printf(
        "preparing the text, once per text: UTF-8 check %.1f ms, UTF-32 copy %.1f ms and "
        "%.1f MB (%.2f bytes per byte of text)\n",
        check_ms, copy_ms, copy_mb, copy_mb * 1e6 / static_cast<double>(text.size()));
    bool all_met = true;
    std::size_t most_records = 0;
    for (const std::string_view source : patterns) {
        const search::compile_result compiled = search::pattern::compile(source);
        if (!compiled) {
            std::printf("%-28.*s does not compile\n", static_cast<int>(source.size()),
                        source.data());
            all_met = false;
            continue;
        }
        const auto regex = boost::make_u32regex(source.data(), source.data() + source.size(),
                                                boost::regex_constants::perl);

        // Best of the runs, the loops taking turns so that all see the same machine.
        search::result_set results;
        search::result_set plain;
        bare_result bare;
        double search_seconds = 1e300;
        double search_cpu = 1e300;
        double plain_seconds = 1e300;
        double bare_seconds = 1e300;
        double plain_cpu = 1e300;
        double bare_cpu = 1e300;
        for (int run = 0; run < runs; ++run) {
            results = search::result_set{};  // the previous records are freed outside the timing
            plain = search::result_set{};
            time_both([&] { results = compiled.compiled->search_all(prepared); }, search_seconds,
                      search_cpu);
            // The plain path's ratio to the bare loop is judged on processor time: wall times
            // swing with the load.
            time_both(
                [&] {
                    plain = compiled.compiled->search_all(
                        prepared, true, {},
                        search::layer_choice::only(search::matcher_layer::plain));
                },
                plain_seconds, plain_cpu);
            time_both([&] { bare = bare_loop(regex, text); }, bare_seconds, bare_cpu);
        }
        const auto pcre2_found = kestrune::bench::pcre2_jit_figures(source, text, runs);
        const auto perl_found =
            fd >= 0 ? kestrune::bench::perl_figures(source, text_file, runs) : std::nullopt;
        const kestrune::bench::anchor_figures* pcre2 = pcre2_found ? &*pcre2_found : nullptr;
        const kestrune::bench::anchor_figures* perl = perl_found ? &*perl_found : nullptr;

        const std::size_t matches = results.size();
        most_records = std::max(most_records, matches * results.records_per_match());
        const double ms = search_seconds * 1e3;
        const double plain_ratio = plain_cpu / bare_cpu;
        const double per_record =
            matches ? static_cast<double>(results.record_bytes()) /
                          static_cast<double>(matches * results.records_per_match())
                    : 0.0;
        const bool spans_agree = same_spans(results, plain);
        const bool counts_agree = plain.size() == bare.matches && !plain.cut_short();
        // The store takes memory in steps, so a handful of records rounds up to a page: the
        // bytes-per-record target is for results of many records.
        const bool per_record_met = matches * results.records_per_match() < records_for_target ||
                                    per_record <= bytes_per_record_target;
        const bool met =
            spans_agree && counts_agree && plain_ratio <= ratio_target && per_record_met;
        all_met = all_met && met;
        std::string notes;
        if (!spans_agree) notes += "  SPANS DIFFER FROM THE PLAIN PATH";
        if (!counts_agree) notes += "  counts differ from the bare loop";
        if (pcre2 && pcre2->matches != matches)
            notes += "  PCRE2 counts " + std::to_string(pcre2->matches);
        if (perl && perl->matches != matches)
            notes += "  Perl counts " + std::to_string(perl->matches);
        if (spans_agree && counts_agree && !met) notes += "  target missed";
        std::printf(
            "%-28.*s %8zu %9s %8.1f %8.1f %8.1f %6.3f %8.1f %6.3f %8s %7s %8s %6s %6.1f%s\n",
            static_cast<int>(source.size()), source.data(), matches,
            std::string(search::layer_name(results.layer())).c_str(), ms, search_cpu * 1e3,
            plain_seconds * 1e3, search_seconds / plain_seconds, bare_seconds * 1e3, plain_ratio,
            figure(pcre2).c_str(), ratio_to(ms, pcre2).c_str(), figure(perl).c_str(),
            ratio_to(ms, perl).c_str(), per_record, notes.c_str());
        std::fflush(stdout);
    }
    if (fd >= 0) std::remove(text_file);
    const fresh_memory_figures fresh = fresh_memory_seconds(most_records, runs);
    std::printf("storing %zu records in fresh memory alone: %.1f ms (std::vector: %.1f ms)\n",
                most_records, fresh.store_seconds * 1e3, fresh.vector_seconds * 1e3);
    return all_met;
}

// The shape whose every '-' starts an attempt that runs to the end of the text: the plain path
// gives up on it after its guard's 100 million states; through the prefilter it must give up no
// later (one budget for the attempts of one match), or answer where a literal every match holds
// never follows. Prints both outcomes and times, one run each.
void bench_pathological(std::size_t bytes) {
    const std::string text = kestrune::bench::dash_text(bytes);
    std::printf("\npathological: %.1f MB of a, b, '-', space and line breaks, one run each\n",
                static_cast<double>(text.size()) / 1e6);
    std::printf("%-14s %-10s %9s %8s %s\n", "pattern", "text end", "layer", "s", "outcome");
    const search::prepared_text prepared(text);
    const search::prepared_text prepared_x(text + "x");
    for (const auto& [source, end_x] :
         {std::pair{"-[^x]*x", false}, std::pair{"-[^x]*x\\d", true}}) {
        const search::compile_result compiled = search::pattern::compile(source);
        if (!compiled) continue;
        for (const bool plain : {false, true}) {
            search::result_set results;
            const double seconds = seconds_of([&] {
                results = compiled.compiled->search_all(
                    end_x ? prepared_x : prepared, true, {},
                    plain ? search::layer_choice::only(search::matcher_layer::plain)
                          : search::layer_choice{});
            });
            const std::string outcome =
                std::to_string(results.size()) + " matches" +
                (results.cut_short() ? ", gave up: " + results.stop_reason().substr(0, 48) : "");
            std::printf("%-14s %-10s %9s %8.2f %s\n", source, end_x ? "x" : "no x",
                        std::string(search::layer_name(results.layer())).c_str(), seconds,
                        outcome.c_str());
            std::fflush(stdout);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // For the whole-process comparison: the same texts written to a file.
    if (argc == 4 && (std::string_view(argv[1]) == "--write-text" ||
                      std::string_view(argv[1]) == "--write-dashes")) {
        const auto size = static_cast<std::size_t>(std::atof(argv[3]) * 1e6);
        std::ofstream(argv[2], std::ios::binary)
            << (std::string_view(argv[1]) == "--write-text"
                    ? kestrune::bench::generated_text(size, 0.30)
                    : kestrune::bench::dash_text(size));
        return 0;
    }
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    if (megabytes <= 0 || runs <= 0) {
        std::fputs("usage: search_bench [MEGABYTES [RUNS]]\n", stderr);
        return 1;
    }
    const auto bytes = static_cast<std::size_t>(megabytes * 1e6);

    std::printf("search all by layer against the plain Boost path, best of %d runs, multi-line\n",
                runs);
    std::printf("xplain, xPCRE2, xPerl: the time of search all over theirs (below 1: faster)\n");
    std::printf(
        "p/bare: processor time of the plain path over the bare loop's, best of the runs\n");
    std::printf("cpu ms: processor time of search all, best of the runs\n");
    std::printf(
        "targets: plain path over the bare loop (p/bare) <= %.2f, <= %.0f bytes per "
        "record (whole match or group) from %zu records on, every layer's spans the "
        "plain path's\n",
        ratio_target, bytes_per_record_target, records_for_target);
    const bool mixed = bench_text("mixed text", kestrune::bench::generated_text(bytes, 0.30), runs);
    const bool ascii = bench_text("ASCII text", kestrune::bench::generated_text(bytes, 0.0), runs);
    bench_pathological(2'000'000);
    std::printf("\n%s\n", mixed && ascii ? "all targets met" : "some targets missed");
    return 0;
}
