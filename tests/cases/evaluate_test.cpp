// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cases/evaluate.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kestrune::cases {
namespace {

std::shared_ptr<const search::pattern> compiled(const std::string& text,
                                                bool case_sensitive = true) {
    search::compile_result result = search::pattern::compile(text, case_sensitive);
    EXPECT_TRUE(result) << text;
    return result.compiled;
}

struct judge_row {
    std::string pattern;
    test_case one;
    bool passed;
    std::string failure;  ///< the start of the failure's words
    std::optional<found_part> found;
    bool case_sensitive = true;
    bool multi_line = true;
};

TEST(Judge, EachExpectationPassesOrFailsWithTheFailingPart) {
    using enum expectation;
    const std::vector<judge_row> rows = {
        {"\\d+", {"ab12", matches, {}, {}}, true, "", std::nullopt},
        {"\\d+", {"abc", matches, {}, {}}, false, "没有匹配", std::nullopt},
        {"\\d+", {"abc", no_match, {}, {}}, true, "", std::nullopt},
        {"\\d+", {"年份2026年", no_match, {}, {}}, false, "找到了匹配", found_part{6, 4, "2026"}},
        {"\\d+", {"2026", whole_text, {}, {}}, true, "", std::nullopt},
        {"\\d+",
         {"2026年", whole_text, {}, {}},
         false,
         "没有一处匹配是整段文本",
         found_part{0, 4, "2026"}},
        {"\\d+", {"x", whole_text, {}, {}}, false, "没有匹配", std::nullopt},
        // A later match may be the whole text: after an empty match at 0 comes "a" at 0.
        {"a*?", {"a", whole_text, {}, {}}, true, "", std::nullopt},
        {"(?<y>\\d{4})-(\\d\\d)",
         {"on 2026-12", group_equals, "y", "2026"},
         true,
         "",
         std::nullopt},
        {"(?<y>\\d{4})-(\\d\\d)",
         {"on 2026-12", group_equals, "2", "11"},
         false,
         "分组 “2” 是 “12”",
         found_part{8, 2, "12"}},
        {"(?<y>\\d{4})-(\\d\\d)",
         {"on 2026-12", group_equals, "m", "12"},
         false,
         "表达式没有分组 “m”",
         std::nullopt},
        {"(?<y>\\d{4})-(\\d\\d)",
         {"on 2026-12", group_equals, "3", "12"},
         false,
         "表达式没有分组 “3”",
         std::nullopt},
        {"(a)|b",
         {"b", group_equals, "1", ""},
         false,
         "分组 “1” 没有参与匹配",
         found_part{0, 1, "b"}},
        {"(\\d+)", {"x", group_equals, "1", "1"}, false, "没有匹配", std::nullopt},
        {"(x*)", {"", group_equals, "0", ""}, false, "没有匹配", std::nullopt},  // empty text
        {"a(x*)", {"ba", group_equals, "0", "a"}, true, "", std::nullopt},
        // The program's options decide, as in the window.
        {"abc", {"ABC", matches, {}, {}}, false, "没有匹配", std::nullopt},
        {"abc", {"ABC", matches, {}, {}}, true, "", std::nullopt, false},
        {"^b$", {"a\nb\nc", matches, {}, {}}, true, "", std::nullopt},
        {"^b$", {"a\nb\nc", matches, {}, {}}, false, "没有匹配", std::nullopt, true, false},
    };
    for (const judge_row& row : rows) {
        SCOPED_TRACE(row.pattern + " over " + row.one.text);
        const auto pattern = compiled(row.pattern, row.case_sensitive);
        const case_result result = judge(*pattern, row.one, row.multi_line);
        EXPECT_EQ(result.passed, row.passed);
        EXPECT_TRUE(result.failure.starts_with(row.failure)) << result.failure;
        EXPECT_EQ(result.passed, result.failure.empty());
        EXPECT_EQ(result.found, row.found);
    }
}

TEST(Evaluate, EachCaseIsSearchedAloneNotAsOneText) {
    // Anchors and lookarounds see only the case's own text: the second case holds no line that
    // is "ab", though "ab" stands in the first one.
    const auto pattern = compiled("^ab$");
    const std::vector<test_case> list = {{"ab", expectation::matches, {}, {}},
                                         {"xab", expectation::matches, {}, {}},
                                         {"ab", expectation::whole_text, {}, {}},
                                         {"abab", expectation::no_match, {}, {}}};
    const evaluation judged = evaluate(*pattern, list, true);
    ASSERT_EQ(judged.results.size(), 4U);
    EXPECT_TRUE(judged.results[0].passed);
    EXPECT_FALSE(judged.results[1].passed);
    EXPECT_TRUE(judged.results[2].passed);
    EXPECT_TRUE(judged.results[3].passed);
    EXPECT_EQ(judged.failures(), 1U);
    EXPECT_EQ(failures_first(judged), (std::vector<std::size_t>{1, 0, 2, 3}));
}

// A long list is judged on two threads: each verdict is still its own case's, in the list's
// order. Also with a back-reference, which the two threads search with the pattern's automata
// and its groups automaton, made once for both.
TEST(Evaluate, ALongListGetsEachCasesOwnVerdictInOrder) {
    for (const char* text : {"(\\d+)", "(\\d+)(?:-\\1)?"}) {
        const auto pattern = compiled(text);
        std::vector<test_case> list;
        for (int i = 0; i < 1000; ++i) {
            const std::string number = std::to_string(i);
            const expectation kind = static_cast<expectation>(i % 4);
            // Every seventh case expects another number of its group: it fails.
            list.push_back(
                {"case " + number + (i % 3 ? "" : "-" + number), kind, "1", i % 7 ? number : "x"});
        }
        std::atomic<std::size_t> done{0};
        const evaluation judged = evaluate(*pattern, list, true, {}, &done);
        EXPECT_FALSE(judged.stopped);
        EXPECT_EQ(done.load(), list.size());
        ASSERT_EQ(judged.results.size(), list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(judged.results[i], judge(*pattern, list[i], true)) << text << ' ' << i;
        EXPECT_GT(judged.failures(), 250U) << text;
    }
}

TEST(Evaluate, AStopRequestEndsItAndSaysSo) {
    const auto pattern = compiled("a+");
    std::vector<test_case> list(50, test_case{"baaa", expectation::matches, {}, {}});
    std::stop_source stop;
    std::atomic<std::size_t> done{0};
    stop.request_stop();
    const evaluation judged = evaluate(*pattern, list, true, stop.get_token(), &done);
    EXPECT_TRUE(judged.stopped);
    EXPECT_TRUE(judged.results.empty());
    EXPECT_EQ(done.load(), 0U);

    const evaluation whole = evaluate(*pattern, std::span(list).first(1), true, {}, &done);
    EXPECT_FALSE(whole.stopped);
    ASSERT_EQ(whole.results.size(), 1U);
    EXPECT_EQ(done.load(), 1U);
}

// The window's worker is stopped from the window's thread while it judges.
TEST(Evaluate, AStopFromAnotherThreadEndsItMidway) {
    const auto pattern = compiled("\\w+");
    const std::vector<test_case> list(
        50000, test_case{std::string(200, 'a'), expectation::matches, {}, {}});
    std::stop_source stop;
    std::atomic<std::size_t> done{0};
    std::jthread stopper([&] {
        while (done.load() < 10) std::this_thread::yield();
        stop.request_stop();
    });
    const evaluation judged = evaluate(*pattern, list, true, stop.get_token(), &done);
    stopper.join();
    EXPECT_TRUE(judged.stopped);
    EXPECT_GE(done.load(), 10U);
    // The verdicts up to the first case not judged (two threads judge at once).
    EXPECT_LT(judged.results.size(), list.size());
    EXPECT_LE(judged.results.size(), done.load());
    for (const case_result& result : judged.results) EXPECT_TRUE(result.passed);
}

TEST(Expectation, KeysAndLabelsRoundTrip) {
    for (const expectation kind : {expectation::matches, expectation::no_match,
                                   expectation::whole_text, expectation::group_equals}) {
        EXPECT_EQ(expectation_named(expectation_key(kind)), kind);
        EXPECT_FALSE(expectation_label(kind).empty());
    }
    EXPECT_FALSE(expectation_named("match"));
}

}  // namespace
}  // namespace kestrune::cases
