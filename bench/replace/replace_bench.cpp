// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later

// Prints, for two rows, the time of replace all over a generated text: in the process, the
// search all, the replacement and one pass writing the result to a file, beside the bound
// 1.5 × search all + writing; then as whole processes (best of the runs) regex-findall
// --replace beside perl -pe and sed -E on the same file, each writing to /dev/null.
//
// usage: replace_bench [MEGABYTES] [RUNS] [--in-process]

#include <replace/replace.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "generated_text.h"

namespace {

namespace search = kestrune::search;
namespace replace = kestrune::replace;
using clock_type = std::chrono::steady_clock;

// One replacement is written in the syntax of each tool: the in-process format uses `$n` and `$&`,
// while sed uses `\n` and `&`, so all three produce the same output.
struct row {
    const char* pattern;
    const char* format;
    const char* perl;  ///< perl -pe's program
    const char* sed;   ///< sed -E's program
};

// The sed program for dates uses `[0-9]` because POSIX extended regular expressions have no `\d`.
// The second row wraps every word, which gives far more matches than the date row.
constexpr row rows[] = {
    {R"((\d{4})-(\d{2})-(\d{2}))", "$3/$2/$1", R"(s/(\d{4})-(\d{2})-(\d{2})/$3\/$2\/$1/g)",
     R"(s/([0-9]{4})-([0-9]{2})-([0-9]{2})/\3\/\2\/\1/g)"},
    {R"(\w+)", "<$&>", R"(s/\w+/<$&>/g)", R"(s/\w+/<&>/g)"},
};

// Keeps the shortest wall time over all runs. With `runs` of 0 or less, `f` is never called and
// the result is 1e300.
template <class F>
double best_seconds(int runs, F&& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = clock_type::now();
        f();
        best = std::min(best, std::chrono::duration<double>(clock_type::now() - start).count());
    }
    return best;
}

// Wraps `s` in single quotes for sh. Each quote inside becomes `'\''`, which closes the quoting,
// adds an escaped quote and reopens it: `it's` becomes `'it'\''s'`.
std::string quoted(std::string_view s) {
    std::string out = "'";
    for (const char c : s) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// A nonzero exit status is reported, but the time of that run still competes for the best.
double best_process(int runs, const std::string& command) {
    return best_seconds(runs, [&] {
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "replace_bench: failed: %s\n", command.c_str());
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    // `atoi` yields 0 for a non-number, and then every timing prints 1e300.
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    // A third argument "--in-process" leaves out the whole processes (Perl and sed are slow).
    const bool processes = !(argc > 3 && std::string_view(argv[3]) == "--in-process");
    // 0.2 asks for a fifth of the characters to be Chinese.
    const std::string text = kestrune::bench::generated_text(megabytes << 20, 0.2);
    // `mkstemp` replaces the XXXXXX with a unique name and creates the file, so parallel runs do
    // not overwrite each other's text.
    char path[] = "/tmp/replace_bench_XXXXXX";
    const int fd = mkstemp(path);
    // The text goes out in a single write, and anything short of the full size counts as failure.
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        std::perror("replace_bench: cannot write the text");
        return 1;
    }
    close(fd);
    const std::string out_path = std::string(path) + ".out";
    std::printf("text: %.1f MB, best of %d runs\n", static_cast<double>(text.size()) / 1e6, runs);

    for (const row& r : rows) {
        const auto compiled = search::pattern::compile(r.pattern);
        // The text is prepared once, outside the timing, so the search figure covers only the
        // search; `results` keeps the matches from the last run.
        const search::prepared_text prepared(text);
        search::result_set results;
        const double find =
            best_seconds(runs, [&] { results = compiled.compiled->search_all(prepared); });
        // The format is parsed against the groups of the results, so references such as `$3` are
        // checked against groups the pattern has.
        const auto parsed = replace::parse_format(r.format, replace::groups_of(results));
        std::size_t result_bytes = 0;
        const double format = best_seconds(runs, [&] {
            // A sink that accepts and drops every piece measures building the result without any
            // output cost; it also records the result size used by the write-only pass.
            const auto outcome = replace::replace_all(*parsed.format, text, results,
                                                      [](std::string_view) { return true; });
            result_bytes = outcome.result_bytes;
        });
        const double replace_and_write = best_seconds(runs, [&] {
            std::FILE* out = std::fopen(out_path.c_str(), "wb");
            replace::replace_all(*parsed.format, text, results, [out](std::string_view piece) {
                return std::fwrite(piece.data(), 1, piece.size(), out) == piece.size();
            });
            std::fclose(out);
        });
        const double write_only = best_seconds(runs, [&] {
            std::FILE* out = std::fopen(out_path.c_str(), "wb");
            // This writes `result_bytes` bytes in 1 MiB blocks copied from the text, matching the
            // size of the real output. The offset wraps: with a 10 MiB text, the block at 12 MiB
            // is read from 12582912 % 9437185 = 3145727.
            for (std::size_t at = 0; at < result_bytes; at += 1 << 20) {
                const std::size_t n = std::min<std::size_t>(1 << 20, result_bytes - at);
                std::fwrite(text.data() + (at % (text.size() - n + 1)), 1, n, out);
            }
            std::fclose(out);
        });
        std::printf("\n%s -> %s: %zu matches, result %.1f MB\n", r.pattern, r.format,
                    results.size(), static_cast<double>(result_bytes) / 1e6);
        std::printf(
            "  in process: search all %.3f s, replacement %.3f s, replacement + writing "
            "%.3f s, writing alone %.3f s\n",
            find, format, replace_and_write, write_only);
        // A ratio below 1 means replace all, search included, costs less than 1.5 × search all
        // plus writing alone.
        std::printf(
            "  search all + replacement + writing %.3f s against 1.5 x search all + "
            "writing %.3f s (%.2f of it)\n",
            find + replace_and_write, 1.5 * find + write_only,
            (find + replace_and_write) / (1.5 * find + write_only));

        if (!processes) continue;
        // The file path is quoted for the shell in the same way as the programs.
        const std::string file = quoted(path);
        // `KESTRUNE_BENCH_FINDALL` is a string macro pasted in at compile time. `--` ends the
        // options, so a pattern that starts with "-" is not read as an option.
        const double ours = best_process(runs, std::string(KESTRUNE_BENCH_FINDALL) + " --replace " +
                                                   quoted(r.format) + " -- " + quoted(r.pattern) +
                                                   " " + file + " > /dev/null");
        const double perl =
            best_process(runs, "perl -CSD -pe " + quoted(r.perl) + " " + file + " > /dev/null");
        const double sed = best_process(
            runs, "LC_ALL=C.UTF-8 sed -E " + quoted(r.sed) + " " + file + " > /dev/null");
        std::printf(
            "  whole process: regex-findall --replace %.3f s, perl -pe %.3f s, sed -E "
            "%.3f s\n",
            ours, perl, sed);
    }
    // Both temporary files are removed, the generated text and the written result.
    std::remove(path);
    std::remove(out_path.c_str());
    return 0;
}
