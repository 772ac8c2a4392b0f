// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later

// Test cases benchmark: the time to judge 5000 cases of 1 KB each (the whole re-check after the
// last key) for typical patterns, and how soon a stop request ends a check that runs (what a
// key typed during a check waits for on the worker). Prints milliseconds.
//
// usage: cases_bench [CASES] [BYTES] [PATTERN]   (default 5000 1024, six typical patterns)

#include <cases/evaluate.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "case_texts.h"

namespace {

namespace cases = kestrune::cases;
using clock_type = std::chrono::steady_clock;

// The CPU time of the whole process (every thread), in milliseconds: beside the wall time, what
// a loaded machine does not change.
double cpu_milliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double milliseconds_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 5000;
    const std::size_t bytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1024;
    const std::vector<cases::test_case> list = kestrune::bench::case_list(count, bytes);
    std::set<std::string_view> texts;
    for (const cases::test_case& one : list) texts.insert(one.text);
    std::printf("%zu cases of %zu bytes, %zu different texts\n", count, bytes, texts.size());
    std::vector<const char*> patterns = {R"((\d{4})-\d\d-\d\d)", R"(\b\w+@\w+\.\w+\b)",
                                         R"(^(\S+)$)", R"([\p{Han}]+)", R"((\w+)\s+\1)",
                                         // Beside it one that matches almost nowhere: every text
                                         // read to its end.
                                         R"((\w+)\s+\1\b)"};
    if (argc > 3) patterns.assign(argv + 3, argv + argc);
    for (const char* text : patterns) {
        const auto compiled = kestrune::search::pattern::compile(text);
        if (!compiled) continue;
        const double cpu_start = cpu_milliseconds();
        const auto start = clock_type::now();
        const cases::evaluation judged = cases::evaluate(*compiled.compiled, list, true);
        const double whole = milliseconds_since(start);
        const double cpu = cpu_milliseconds() - cpu_start;
        // Beside it, every match of every case: what the verdicts would cost if each case found
        // all its matches.
        const auto find_all_start = clock_type::now();
        std::size_t matches = 0;
        for (const cases::test_case& one : list)
            matches += compiled.compiled->search_all(one.text, true).size();
        const double find_all = milliseconds_since(find_all_start);

        std::stop_source stop;
        std::chrono::steady_clock::time_point asked;
        std::jthread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            asked = clock_type::now();
            stop.request_stop();
        });
        const cases::evaluation stopped =
            cases::evaluate(*compiled.compiled, list, true, stop.get_token());
        const auto returned = clock_type::now();
        stopper.join();
        const double after_stop =
            std::chrono::duration<double, std::milli>(returned - asked).count();
        std::printf(
            "%-24s all judged %7.1f ms, CPU %7.1f ms (%zu failed; every match of every case %7.1f "
            "ms, %zu "
            "matches); stopped %s %.3f ms after the request\n",
            text, whole, cpu, judged.failures(), find_all, matches,
            stopped.stopped ? "" : "(ran out)", after_stop);
    }
    return 0;
}
