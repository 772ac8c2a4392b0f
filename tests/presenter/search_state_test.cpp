// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <presenter/search_state.h>
#include <presenter/status_text.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrune::presenter {
namespace {

using search::run_status;

// A window stand-in: a list, three captions and a status line.
class fake_view : public search_view {
public:
    std::vector<std::string> list;
    std::map<option_button, std::string> captions;
    run_status status;
    int status_updates = 0;
    bool kept = false;  ///< the list shows the last pattern that compiled

    void show_lines(const search::match_lines& lines) override {
        kept = false;
        list.clear();
        for (std::size_t i = 0; i < lines.size(); ++i) list.emplace_back(lines.line(i));
    }
    void set_caption(option_button button, std::string_view caption) override {
        captions[button] = std::string(caption);
    }
    void show_kept_lines() override { kept = true; }
    void show_status(const run_status& s) override {
        status = s;
        ++status_updates;
    }
};

using lines = std::vector<std::string>;

document::text_snapshot shared(std::string text) {
    return document::text_snapshot::from_text(std::move(text));
}

// Runs computed at once on the test's thread, with one pattern cache across runs as the
// runner keeps it.
class SearchRun : public testing::Test {
protected:
    SearchRun() { state.attach_view(&view); }
    /// What the window does on Execute: a request from the boxes, computed and applied.
    void run() {
        if (auto request = state.request_run(pattern_box, shared(text_box)))
            state.apply(search::run_search(*request, {}, &cache));
    }
    /// What the window does on an edit.
    void type(std::string pattern, std::string text) {
        pattern_box = std::move(pattern);
        text_box = std::move(text);
        if (state.instant_run_on()) run();
    }
    void toggle(option_button button) {
        if (state.toggle(button)) run();
    }

    std::string pattern_box;
    std::string text_box;
    fake_view view;
    search_state state;
    search::search_cache cache;
};

// The tester starts with all three options on, and the window's buttons say so.
TEST(SearchState, StartsWithTheOptionsOnAndShowsTheirCaptions) {
    search_state state;
    EXPECT_TRUE(state.instant_run_on() && state.options().multi_line &&
                state.options().case_sensitive);

    fake_view view;
    state.attach_view(&view);
    state.show_options();
    EXPECT_EQ(view.captions, (std::map<option_button, std::string>{
                                 {option_button::instant_run, "即时执行：真"},
                                 {option_button::multi_line, "多行模式：真"},
                                 {option_button::case_sensitive, "区分大小写：真"}}));
    EXPECT_TRUE(view.list.empty());
}

TEST_F(SearchRun, ListsOneLinePerMatchAndCountsThem) {
    type("a", "aA");
    EXPECT_EQ(view.list, lines{"a"});
    EXPECT_EQ(view.status, (run_status{run_status::kind::matches, 1, {}, -1, {}, -1, {}, 0}));
    EXPECT_EQ(status_text(view.status), "共 1 处匹配");

    type("x*", "abc");  // empty matches give empty lines
    EXPECT_EQ(view.list, lines(4, ""));
    EXPECT_EQ(state.lines().size(), view.list.size());
}

// The list and its count must not describe a text or pattern that is gone.
TEST_F(SearchRun, EmptyBoxesMakeNoRequestEmptyTheListAndSayWhatIsMissing) {
    type("a", "aa");
    EXPECT_FALSE(state.request_run("", shared("aa")));
    EXPECT_TRUE(view.list.empty());
    EXPECT_EQ(state.lines().size(), 0u);
    EXPECT_EQ(view.status.what, run_status::kind::no_pattern);
    EXPECT_EQ(status_text(view.status), "请输入正则表达式");

    type("a", "aa");
    EXPECT_FALSE(state.request_run("b", shared("")));
    EXPECT_TRUE(view.list.empty());
    EXPECT_EQ(status_text(view.status), "文本为空");
    EXPECT_FALSE(state.request_run("", shared("")));  // the pattern is missed first
    EXPECT_EQ(status_text(view.status), "请输入正则表达式");
    EXPECT_FALSE(state.running());
}

TEST_F(SearchRun, InvalidPatternKeepsTheListAndReportsTheError) {
    type("a", "aA");
    // The text changes too: going on with the last pattern that compiled would list "a" twice.
    type("a(", "aAa");
    EXPECT_EQ(view.list, lines{"a"});
    EXPECT_EQ(view.status.what, run_status::kind::compile_error);
    EXPECT_NE(view.status.message.find("parenthesis"), std::string::npos);
    EXPECT_EQ(view.status.error_position, 1);  // the "(" left open
    EXPECT_EQ(status_text(view.status).rfind("表达式错误：", 0), 0u);
    EXPECT_EQ(state.lines().size(), 1u);
    // The kept list is said to belong to the last pattern that compiled, until a run replaces it.
    EXPECT_TRUE(view.kept);
    EXPECT_EQ(status_text(view.status, view.kept),
              status_text(view.status) + "；列表和标记仍属上一个编译成功的表达式");
    type("a", "aAa");
    EXPECT_FALSE(view.kept);
}

TEST_F(SearchRun, InvalidFirstPatternListsNothing) {
    type("[", "abc");
    EXPECT_TRUE(view.list.empty());
    EXPECT_FALSE(view.kept);  // nothing shown to belong to an earlier pattern
    EXPECT_EQ(view.status.what, run_status::kind::compile_error);
}

TEST_F(SearchRun, MatcherLimitListsWhatWasFoundAndSaysSo) {
    state.set_limits(
        {1'000'000});  // reached in milliseconds, where the matcher's guard takes seconds
    type("^(a+)+$", "aaa\n" + std::string(30000, 'a') + 'b');
    EXPECT_EQ(view.list, lines{"aaa"});
    EXPECT_EQ(view.status.what, run_status::kind::cut_short);
    EXPECT_EQ(view.status.match_count, 1u);
    EXPECT_EQ(view.status.code, boost::regex_constants::error_complexity);
    EXPECT_EQ(status_text(view.status), "匹配过于复杂，已在第 1 处匹配后停止");
}

TEST_F(SearchRun, CaseToggleRerunsWithTheNewCaseAndCaption) {
    type("a", "aA");
    toggle(option_button::case_sensitive);
    EXPECT_EQ(view.list, (lines{"a", "A"}));
    EXPECT_EQ(view.captions[option_button::case_sensitive], "区分大小写：假");
    toggle(option_button::case_sensitive);
    EXPECT_EQ(view.list, lines{"a"});
    EXPECT_EQ(view.captions[option_button::case_sensitive], "区分大小写：真");
}

TEST_F(SearchRun, MultiLineToggleDecidesLineAnchors) {
    type("^b", "a\nb");
    EXPECT_EQ(view.list, lines{"b"});
    toggle(option_button::multi_line);
    EXPECT_TRUE(view.list.empty());
    EXPECT_FALSE(state.options().multi_line);
    EXPECT_EQ(view.captions[option_button::multi_line], "多行模式：假");
    toggle(option_button::multi_line);
    EXPECT_EQ(view.list, lines{"b"});
    EXPECT_EQ(view.captions[option_button::multi_line], "多行模式：真");
}

TEST_F(SearchRun, InstantRunOffOnlyFlipsOptionsUntilExecute) {
    type("a", "a");
    toggle(option_button::instant_run);
    EXPECT_EQ(view.captions[option_button::instant_run], "即时执行：假");

    type("b", "bbb");  // typing does nothing
    EXPECT_EQ(view.list, lines{"a"});
    toggle(option_button::case_sensitive);  // flips flag and caption only
    EXPECT_EQ(view.captions[option_button::case_sensitive], "区分大小写：假");
    EXPECT_EQ(view.list, lines{"a"});

    pattern_box = "B";
    run();  // Execute still runs, ignoring case now
    EXPECT_EQ(view.list, (lines{"b", "b", "b"}));

    pattern_box = "bb";
    toggle(option_button::instant_run);  // turning it on runs at once
    EXPECT_EQ(view.captions[option_button::instant_run], "即时执行：真");
    EXPECT_EQ(view.list, lines{"bb"});
}

TEST_F(SearchRun, LinesKeepTheSearchedTextAndOffsets) {
    type("文", "中文中文");
    const search::match_lines& kept = state.lines();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept.whole(1).offset, 9);
    text_box = "changed";  // the box moves on; the kept lines still read right
    EXPECT_EQ(kept.line(1), "文");
}

TEST_F(SearchRun, OnlyTheNewestRequestIsShown) {
    auto older = state.request_run("a", shared("aaa"));
    auto newer = state.request_run("b", shared("abb"));
    ASSERT_TRUE(older && newer);
    EXPECT_GT(newer->generation, older->generation);
    const auto older_outcome = search::run_search(*older);
    EXPECT_TRUE(state.apply(search::run_search(*newer)));
    EXPECT_FALSE(state.apply(older_outcome));  // late: dropped
    EXPECT_EQ(view.list, (lines{"b", "b"}));
    EXPECT_EQ(view.status.match_count, 2u);

    // An emptied box after a request makes that request's outcome stale as well.
    auto dropped = state.request_run("a", shared("aaa"));
    EXPECT_FALSE(state.request_run("", shared("aaa")));
    EXPECT_FALSE(state.apply(search::run_search(*dropped)));
    EXPECT_TRUE(view.list.empty());
}

// As the window runs requests: each on a worker of its own, sharing one cache. The slow one is
// stopped when the fast one is made, while it is under way; what each worker ends with is
// applied on this thread in the order they end, and only the fast one shows.
TEST_F(SearchRun, SlowRequestSupersededByAFastOneShowsOnlyTheFastOne) {
    search::shared_search_cache shared_cache;
    std::mutex mutex;
    std::vector<search::search_outcome> ended;
    const auto start = [&](search::search_request request, std::stop_token stop,
                           search::search_progress* progress) {
        return std::jthread([&, request = std::move(request), stop, progress] {
            search::search_outcome outcome = shared_cache.run(request, {stop, progress, {}});
            const std::lock_guard lock(mutex);
            ended.push_back(std::move(outcome));
        });
    };

    search::search_progress progress;
    std::stop_source slow_stop;
    std::jthread slow = start(*state.request_run("(a+)+\\d", shared(std::string(30000, 'a'))),
                              slow_stop.get_token(), &progress);
    while (progress.bytes_done.load() == 0) {
        progress.ask();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    slow_stop.request_stop();
    std::jthread fast = start(*state.request_run("a", shared("xa")), {}, nullptr);
    slow.join();
    fast.join();

    ASSERT_EQ(ended.size(), 2u);
    for (const auto& outcome : ended) state.apply(outcome);
    EXPECT_TRUE(std::any_of(ended.begin(), ended.end(),
                            [](const auto& outcome) { return outcome.cancelled(); }));
    EXPECT_EQ(view.list, lines{"a"});
    EXPECT_EQ(view.status, (run_status{run_status::kind::matches, 1, {}, -1, {}, -1, {}, 0}));
    EXPECT_FALSE(state.running());
}

TEST(StatusTexts, CaptionsStatusAndProgress) {
    EXPECT_EQ(caption(option_button::instant_run, false), "即时执行：假");
    EXPECT_EQ(progress_text({1, 50, 200, 7}), "正在搜索…已完成 25%，已找到 7 处匹配");
    EXPECT_EQ(progress_text({1, 200, 200, 7}), "正在搜索…已完成 99%，已找到 7 处匹配");
    EXPECT_EQ(progress_text({1, 0, 0, 0}), "正在搜索…已完成 0%，已找到 0 处匹配");
}

}  // namespace
}  // namespace kestrune::presenter
