// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cancel_latency.h"

#include <search/request_runner.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sample_text.h"

namespace kestrune::bench {

namespace {

using Clock = std::chrono::steady_clock;

/// Records the generation and time of each outcome the runner delivers.
class DeliveryLog {
public:
    void record(std::uint64_t generation) {
        const auto now = Clock::now();
        {
            const std::lock_guard lock(m_mutex);
            m_generation = generation;
            m_time = now;
        }
        m_delivered.notify_all();
    }

    /// Waits for the outcome of `generation`; returns when it came.
    Clock::time_point waitFor(std::uint64_t generation) {
        std::unique_lock lock(m_mutex);
        m_delivered.wait(lock, [&] { return m_generation >= generation; });
        return m_time;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_delivered;
    std::uint64_t m_generation = 0;
    Clock::time_point m_time;
};

search::search_request requestFor(std::uint64_t generation, std::string pattern,
                                  std::shared_ptr<const std::string> text) {
    return {generation,
            std::move(pattern),
            {},
            document::text_snapshot::from_text(std::move(text)),
            {}};
}

/// Times, `trials` times, a tiny request that supersedes `slow` once the worker has been inside
/// it for `headStart`; returns the latencies in ms.
std::vector<double> supersede(search::request_runner& runner, DeliveryLog& log,
                              std::uint64_t& generation, const std::string& slowPattern,
                              const std::shared_ptr<const std::string>& slowText,
                              std::chrono::milliseconds headStart, int trials) {
    const auto tiny = std::make_shared<const std::string>("a");
    std::vector<double> latencies;
    for (int i = 0; i < trials; ++i) {
        const std::uint64_t slow = ++generation;
        runner.submit(requestFor(slow, slowPattern, slowText));
        while (runner.progress().generation != slow) std::this_thread::yield();
        std::this_thread::sleep_for(headStart);
        const std::uint64_t fast = ++generation;
        const auto start = Clock::now();
        runner.submit(requestFor(fast, "a", tiny));
        const auto delivered = log.waitFor(fast);
        latencies.push_back(std::chrono::duration<double, std::milli>(delivered - start).count());
    }
    std::sort(latencies.begin(), latencies.end());
    return latencies;
}

}  // namespace

void printCancelLatency(double targetMs) {
    DeliveryLog log;
    search::request_runner runner(
        [&log](search::search_outcome&& outcome) { log.record(outcome.generation); });
    std::uint64_t generation = 0;

    struct Case {
        const char* name;
        std::string pattern;
        std::shared_ptr<const std::string> text;
    };
    const auto catastrophic = std::make_shared<const std::string>(std::string(30000, 'a'));
    const auto text = std::make_shared<const std::string>(sampleText(10u << 20));
    const Case cases[] = {
        {"(a+)+\\d over 30 000 \"a\" (in one attempt)", "(a+)+\\d", catastrophic},
        {"(\\w+\\s?)+$ over 30 000 \"a\" (in one attempt)", "(\\w+\\s?)+$", catastrophic},
        {". over 10 MB (between matches)", ".", text},
        {"(\\d{4})-(\\d{2})-(\\d{2}) over 10 MB", "(\\d{4})-(\\d{2})-(\\d{2})", text},
    };

    constexpr int trials = 15;
    std::printf(
        "cancel latency: a superseding request to its outcome delivered, while the worker\n"
        "is 50 ms into a slow one; %d trials (target <= %.0f ms)\n",
        trials, targetMs);
    std::printf("%-48s %9s %9s %9s\n", "slow request", "median", "max", "");
    for (const Case& c : cases) {
        const std::vector<double> ms = supersede(runner, log, generation, c.pattern, c.text,
                                                 std::chrono::milliseconds(50), trials);
        std::printf("%-48s %9.2f %9.2f %9s\n", c.name, ms[ms.size() / 2], ms.back(),
                    ms.back() <= targetMs ? "met" : "MISSED");
    }
}

}  // namespace kestrune::bench
