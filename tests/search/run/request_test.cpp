// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Runs as requests: stopping a search from outside, and the cache shared by runs on workers that
// overlap.
#include <gtest/gtest.h>
#include <search/run/search_request.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <vector>

namespace kestrune::search {
namespace {

using namespace std::chrono_literals;

search_request request_for(std::uint64_t generation, std::string pattern, std::string text) {
    return {generation,
            std::move(pattern),
            {},
            document::text_snapshot::from_text(std::move(text)),
            {}};
}

// A text on which `pattern` backtracks for seconds inside one attempt before the matcher's own
// guard would give up.
std::string catastrophic_text() {
    return std::string(30000, 'a');
}

struct stop_case {
    const char* name;
    const char* pattern;
    std::size_t length;  ///< the text: this many times `fill`, made when the case runs
    char fill;
    bool stop_before_start;
};

class StopRequest : public testing::TestWithParam<stop_case> {};

// The search is stopped once it is under way (or before it starts) and must end with a
// cancelled outcome carrying no lines: not run on to the end or to the matcher's guard.
TEST_P(StopRequest, EndsTheSearchWithACancelledOutcome) {
    const stop_case& c = GetParam();
    const search_request request = request_for(7, c.pattern, std::string(c.length, c.fill));
    std::stop_source stop;
    search_progress progress;
    if (c.stop_before_start) stop.request_stop();

    auto running = std::async(std::launch::async, [&] {
        return run_search(request, {stop.get_token(), &progress, {}});
    });
    if (!c.stop_before_start) {
        // Wait until the search has visibly got going, then stop it.
        while (progress.bytes_done.load() == 0 &&
               running.wait_for(1ms) == std::future_status::timeout) {
            progress.ask();
        }
        stop.request_stop();
    }
    ASSERT_EQ(running.wait_for(10s), std::future_status::ready);
    const search_outcome outcome = running.get();
    EXPECT_TRUE(outcome.cancelled());
    EXPECT_EQ(outcome.generation, 7u);
    EXPECT_EQ(outcome.lines.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, StopRequest,
                         testing::Values(
                             // Between matches: millions of one-character matches.
                             stop_case{"BetweenMatches", ".", 50u << 20, 'x', false},
                             stop_case{"BetweenMatchesWithBoost", "(.)", 50u << 20, 'x', false},
                             stop_case{"BetweenLiteralMatches", "x", 50u << 20, 'x', false},
                             stop_case{"WhileScanningForALiteral", "xy", 200u << 20, 'x', false},
                             // The prefilter: between its attempts, and between occurrences.
                             stop_case{"BetweenPrefilterMatches", "(x)", 50u << 20, 'x', false},
                             stop_case{"WhilePrefilterScans", "\\d-", 200u << 20, 'x', false},
                             // Inside one attempt that would backtrack for seconds.
                             stop_case{"InsideOneAttempt", "(a+)+\\d", 30000, 'a', false},
                             stop_case{"BeforeTheStart", "a", 3, 'a', true}),
                         [](const testing::TestParamInfo<stop_case>& info) {
                             return info.param.name;
                         });

TEST(RunSearch, ProgressFollowsTheSearch) {
    // One match per byte: the bytes reported done can run ahead of the matches only by the
    // stretch between two progress reports. "(.)" goes through Boost, "." does not, "(x)"
    // through Boost after the prefilter.
    for (const char* pattern : {".", "(.)", "(x)"}) {
        const search_request request = request_for(3, pattern, std::string(4u << 20, 'x'));
        search_progress progress;
        auto running = std::async(std::launch::async, [&] {
            return run_search(request, {{}, &progress, {}});
        });
        int samples = 0;
        std::size_t furthest = 0;
        while (running.wait_for(2ms) == std::future_status::timeout) {
            const std::size_t done = progress.bytes_done.load();
            const std::size_t matches = progress.matches.load();
            progress.ask();
            EXPECT_LE(done, matches + 65536) << pattern << ", sample " << samples;
            furthest = std::max(furthest, done);
            ++samples;
        }
        EXPECT_EQ(running.get().status.match_count, 4u << 20) << pattern;
        if (samples > 2) {
            EXPECT_GT(furthest, 0u) << pattern << ": progress never reported";
        }
    }
}

TEST(RunSearch, OutcomeCarriesLinesOrTheCompileError) {
    const search_outcome found = run_search(request_for(1, "\\d+", "a1b22"));
    EXPECT_EQ(found.status, (run_status{run_status::kind::matches, 2, {}, -1, {}, -1, {}, 0}));
    ASSERT_EQ(found.lines.size(), 2u);
    EXPECT_EQ(found.lines.line(1), "22");

    const search_outcome broken = run_search(request_for(2, "中(", "x"));
    EXPECT_TRUE(broken.keeps_list());
    EXPECT_EQ(broken.status.what, run_status::kind::compile_error);
    EXPECT_EQ(broken.status.error_position, 3);  // the "(" left open
    EXPECT_EQ(broken.status.error_length, 1);
    EXPECT_EQ(broken.status.explanation, "左括号缺少对应的右括号");
    EXPECT_FALSE(broken.status.message.empty());
}

TEST(RunSearch, CacheCompilesAgainOnlyWhenPatternOrCaseChange) {
    search_cache cache;
    const auto* first = &cache.compile("a", true);
    const auto compiled = first->compiled;
    EXPECT_EQ(cache.compile("a", true).compiled, compiled);
    EXPECT_NE(cache.compile("a", false).compiled, compiled);
    EXPECT_NE(cache.compile("b", false).compiled, nullptr);
}

// The text's preparation is reused only for the same text while it lives, and never keeps it
// alive: a text nobody holds any more is freed.
TEST(RunSearch, CachePreparesEachTextOnceWithoutHoldingIt) {
    search_cache cache;
    const auto well_formed = std::make_shared<const std::string>("aé");
    const prepared_text* first = &cache.prepare(well_formed);
    EXPECT_TRUE(first->is_utf8());
    EXPECT_EQ(&cache.prepare(well_formed), first);
    EXPECT_EQ(well_formed.use_count(), 1);

    search_request request = request_for(1, ".", "ab\xff");
    const search_outcome broken = run_search(request, {}, &cache);
    EXPECT_EQ(broken.status.what, run_status::kind::cut_short);
    EXPECT_NE(broken.status.message.find("UTF-8"), std::string::npos) << broken.status.message;
}

// Runs on workers of their own, as the window's job helper starts them: a new run starts while
// the one it superseded is still stopping. The two take turns with the cache; the stopped one
// ends cancelled and each other run gets the outcome of its own request.
TEST(SharedSearchCache, OverlappingRunsTakeTurnsWithTheCache) {
    shared_search_cache cache;
    search_progress progress;
    std::stop_source slow_stop;
    auto slow = std::async(std::launch::async, [&] {
        return cache.run(request_for(1, "(a+)+\\d", catastrophic_text()),
                         {slow_stop.get_token(), &progress, {}});
    });
    // Wait until the slow one is under way, so the next ones really wait for it.
    while (progress.bytes_done.load() == 0 && slow.wait_for(1ms) == std::future_status::timeout)
        progress.ask();

    std::vector<std::future<search_outcome>> fast;
    const std::string texts[] = {"abc", "bb", "xbxbxb"};
    for (std::uint64_t g = 2; g <= 4; ++g) {
        fast.push_back(std::async(std::launch::async, [&cache, &texts, g] {
            return cache.run(request_for(g, "b", texts[g - 2]), {});
        }));
    }
    slow_stop.request_stop();

    ASSERT_EQ(slow.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(slow.get().cancelled());
    for (std::uint64_t g = 2; g <= 4; ++g) {
        ASSERT_EQ(fast[g - 2].wait_for(10s), std::future_status::ready);
        const search_outcome outcome = fast[g - 2].get();
        EXPECT_EQ(outcome.generation, g);
        EXPECT_EQ(outcome.status.match_count, g - 1);
        ASSERT_TRUE(outcome.text);
        EXPECT_EQ(*outcome.text, texts[g - 2]);
    }
}

}  // namespace
}  // namespace kestrune::search
