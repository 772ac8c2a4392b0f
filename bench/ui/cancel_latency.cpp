// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cancel_latency.h"

#include <QEventLoop>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sample_text.h"
#include "search_runner.h"

namespace kestrune::bench {

namespace {

using Clock = std::chrono::steady_clock;

search::search_request requestFor(std::uint64_t generation, std::string pattern,
                                  std::shared_ptr<const std::string> text) {
    return {generation,
            std::move(pattern),
            {},
            document::text_snapshot::from_text(std::move(text)),
            {}};
}

/// Times, `trials` times, a tiny request that supersedes `slow` once the worker has been inside
/// it for `headStart`, until its outcome is on this (the window's) thread; returns the
/// latencies in ms.
std::vector<double> supersede(ui::SearchRunner& runner, std::uint64_t& generation,
                              const std::string& slowPattern,
                              const std::shared_ptr<const std::string>& slowText,
                              std::chrono::milliseconds headStart, int trials) {
    // The superseding request searches one character, so its own search costs almost nothing and
    // the latency mostly shows how soon the worker leaves the slow request.
    const auto tiny = std::make_shared<const std::string>("a");
    std::vector<double> latencies;
    for (int i = 0; i < trials; ++i) {
        // Each trial submits a fresh slow request under a new generation, so every superseding
        // request finds the worker busy rather than idle.
        runner.submit(requestFor(++generation, slowPattern, slowText));
        std::this_thread::sleep_for(headStart);
        // Generations only increase, so an outcome of the older slow request that still arrives
        // fails the check in the handler below and is ignored.
        const std::uint64_t fast = ++generation;
        QEventLoop loop;
        Clock::time_point delivered;
        // The connection is dropped after each trial, so a handler from an earlier trial, with its
        // references to that trial's locals, never runs on a later outcome.
        const auto connection = QObject::connect(&runner, &ui::SearchRunner::finished, &loop,
                                                 [&](const search::search_outcome& outcome) {
                                                     if (outcome.generation != fast) return;
                                                     delivered = Clock::now();
                                                     loop.quit();
                                                 });
        // The clock starts after the connection is made, so only submission and delivery are
        // timed.
        const auto start = Clock::now();
        runner.submit(requestFor(fast, "a", tiny));
        // Runs this thread's event loop until the handler sees the fast outcome; `delivered` is
        // set just before `quit`.
        loop.exec();
        QObject::disconnect(connection);
        latencies.push_back(std::chrono::duration<double, std::milli>(delivered - start).count());
    }
    // Sorted so the caller reads the median at index size/2 (index 7 of 15) and the worst latency
    // at the back.
    std::sort(latencies.begin(), latencies.end());
    return latencies;
}

}  // namespace

void printCancelLatency(double targetMs) {
    ui::SearchRunner runner;
    std::uint64_t generation = 0;

    struct Case {
        const char* name;
        std::string pattern;
        std::shared_ptr<const std::string> text;
    };
    // A run of 'a' with no digit: the nested quantifiers give one attempt many ways to split the
    // run before it fails, so the worker is still inside that attempt when superseded.
    const auto catastrophic = std::make_shared<const std::string>(std::string(30000, 'a'));
    // 10u << 20 is 10 485 760 bytes of sample text.
    const auto text = std::make_shared<const std::string>(sampleText(10u << 20));
    const Case cases[] = {
        {"(a+)+\\d over 30 000 \"a\" (in one attempt)", "(a+)+\\d", catastrophic},
        {"(\\w+\\s?)+$ over 30 000 \"a\" (in one attempt)", "(\\w+\\s?)+$", catastrophic},
        {". over 10 MB (between matches)", ".", text},
        {"(\\d{4})-(\\d{2})-(\\d{2}) over 10 MB", "(\\d{4})-(\\d{2})-(\\d{2})", text},
    };

    constexpr int trials = 15;
    std::printf(
        "cancel latency: a superseding request to its outcome on the window's thread, while the\n"
        "worker is 50 ms into a slow one; %d trials (target <= %.0f ms)\n",
        trials, targetMs);
    std::printf("%-48s %9s %9s %9s\n", "slow request", "median", "max", "");
    for (const Case& c : cases) {
        const std::vector<double> ms =
            supersede(runner, generation, c.pattern, c.text, std::chrono::milliseconds(50), trials);
        // The target is judged on the worst trial, not the median.
        std::printf("%-48s %9.2f %9.2f %9s\n", c.name, ms[ms.size() / 2], ms.back(),
                    ms.back() <= targetMs ? "met" : "MISSED");
    }
}

}  // namespace kestrune::bench
