// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_state.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kestrune::search {
namespace {

// A window stand-in: two boxes, a list, three captions and a status line.
class fake_view : public search_view {
public:
    // The two boxes are plain strings: a test sets them directly and then triggers a run, which
    // can only see them through the read overrides below.
    std::string pattern_box;
    std::string text_box;
    std::vector<std::string> list;
    std::map<option_button, std::string> captions;
    // The last status shown, plus a count of calls, so a test can tell a run that showed nothing
    // new from one that showed the same status again.
    run_status status;
    int status_updates = 0;
    // These read counters let tests prove that a run read each box exactly once, or not at all
    // when instant run is off or no view is attached.
    int pattern_reads = 0;
    int text_reads = 0;

    std::string read_pattern_text() override {
        ++pattern_reads;
        return pattern_box;
    }
    std::string read_subject_text() override {
        ++text_reads;
        return text_box;
    }
    // A run clears the list and refills it through add_match_line, so the list then holds the
    // run's lines in order. A run that keeps the old list (empty box, compile error) leaves the
    // contents as they were.
    void clear_match_list() override { list.clear(); }
    void add_match_line(std::string_view text) override { list.emplace_back(text); }
    // Only the latest caption for each button is kept, and the map stays empty until some toggle
    // sets a caption.
    void set_caption(option_button button, std::string_view caption) override {
        captions[button] = std::string(caption);
    }
    void show_status(const run_status& s) override {
        status = s;
        ++status_updates;
    }
};

using lines = std::vector<std::string>;

class SearchRun : public testing::Test {
protected:
    // Every fixture test starts attached and with all three options on, so calling type() alone is
    // enough to run a search.
    SearchRun() {
        state.attach_view(&view);
        state.set_initial_options();
    }
    // This stands in for typing: both boxes change, then instant_run searches only while instant
    // run is on, which the InstantRunOff test relies on.
    void type(std::string pattern, std::string text) {
        view.pattern_box = std::move(pattern);
        view.text_box = std::move(text);
        state.instant_run();
    }

    fake_view view;
    search_state state;
};

TEST(SearchState, StartsWithOptionsOffUntilTheWindowTurnsThemOn) {
    search_state state;
    EXPECT_FALSE(state.instant_run_on() || state.multi_line_on() || state.case_sensitive_on());
    EXPECT_EQ(state.text_format().face_name, "宋体");
    EXPECT_EQ(state.text_format().size, 9);
    EXPECT_EQ(state.text_format().colour, character_format::automatic_colour);

    fake_view view;
    state.attach_view(&view);
    view.pattern_box = "a";
    view.text_box = "a";
    state.instant_run();  // instant run is still off
    // Zero reads shows the run gave up before touching the view at all.
    EXPECT_EQ(view.pattern_reads, 0);

    state.set_initial_options();
    EXPECT_TRUE(state.instant_run_on() && state.multi_line_on() && state.case_sensitive_on());
    // Turning the options on neither sets captions nor runs a search, even with both boxes filled.
    EXPECT_TRUE(view.captions.empty());
    EXPECT_TRUE(view.list.empty());
}

TEST_F(SearchRun, ListsOneLinePerMatchAndCountsThem) {
    type("a", "aA");
    EXPECT_EQ(view.list, lines{"a"});
    EXPECT_EQ(view.status, (run_status{run_status::kind::matches, 1, {}}));
    EXPECT_EQ(status_text(view.status), "共 1 处匹配");

    type("x*", "abc");  // empty matches give empty lines
    // Four empty matches for x* on "abc": one before each of the three characters and one at the
    // end.
    EXPECT_EQ(view.list, lines(4, ""));
    EXPECT_EQ(state.lines().size(), view.list.size());
}

TEST_F(SearchRun, ReadsEachBoxOncePerRun) {
    type("\\w", "abcdef");
    EXPECT_EQ(view.list.size(), 6u);
    EXPECT_EQ(view.pattern_reads, 1);
    EXPECT_EQ(view.text_reads, 1);
}

TEST_F(SearchRun, EmptyBoxesLeaveTheListAsItWas) {
    type("a", "aa");
    // The count is taken after a real run; the runs with an empty box must not raise it.
    const int updates = view.status_updates;
    type("", "aa");
    EXPECT_EQ(view.list, (lines{"a", "a"}));
    type("b", "");
    EXPECT_EQ(view.list, (lines{"a", "a"}));
    EXPECT_EQ(view.status_updates, updates);
}

TEST_F(SearchRun, InvalidPatternKeepsTheListAndReportsTheError) {
    type("a", "aA");
    // A pattern that fails to compile leaves the list and the kept lines from the last good run,
    // while the status switches to the compile error.
    type("a(", "aA");
    EXPECT_EQ(view.list, lines{"a"});
    EXPECT_EQ(view.status.what, run_status::kind::compile_error);
    EXPECT_NE(view.status.message.find("parenthesis"), std::string::npos);
    // rfind at position 0 checks that the status text begins with the error prefix.
    EXPECT_EQ(status_text(view.status).rfind("表达式错误：", 0), 0u);
    EXPECT_EQ(state.lines().size(), 1u);
}

TEST_F(SearchRun, InvalidFirstPatternListsNothing) {
    type("[", "abc");
    EXPECT_TRUE(view.list.empty());
    EXPECT_EQ(view.status.what, run_status::kind::compile_error);
}

TEST_F(SearchRun, MatcherLimitListsWhatWasFoundAndSaysSo) {
    // The first line matches quickly. The second, 30000 a's followed by b, drives the nested
    // repetition into the matcher's limit, so the run ends cut short with only the match found
    // before it.
    type("^(a+)+$", "aaa\n" + std::string(30000, 'a') + 'b');
    EXPECT_EQ(view.list, lines{"aaa"});
    EXPECT_EQ(view.status.what, run_status::kind::cut_short);
    EXPECT_EQ(view.status.match_count, 1u);
    EXPECT_NE(status_text(view.status).find("已列出前 1 处匹配"), std::string::npos);
}

TEST_F(SearchRun, CaseToggleRerunsWithTheNewCaseAndCaption) {
    type("a", "aA");
    // Each toggle reruns at once because instant run is on; with case sensitivity off the capital
    // A matches too.
    state.toggle_case_sensitive();
    EXPECT_EQ(view.list, (lines{"a", "A"}));
    EXPECT_EQ(view.captions[option_button::case_sensitive], "区分大小写：假");
    state.toggle_case_sensitive();
    EXPECT_EQ(view.list, lines{"a"});
    EXPECT_EQ(view.captions[option_button::case_sensitive], "区分大小写：真");
}

TEST_F(SearchRun, MultiLineToggleDecidesLineAnchors) {
    type("^b", "a\nb");
    EXPECT_EQ(view.list, lines{"b"});
    state.toggle_multi_line();
    // With multi-line off, ^ anchors only at the start of the text, so the b after the newline no
    // longer matches.
    EXPECT_TRUE(view.list.empty());
    EXPECT_FALSE(state.current_pattern().multi_line());
    EXPECT_EQ(view.captions[option_button::multi_line], "多行模式：假");
    state.toggle_multi_line();
    EXPECT_EQ(view.list, lines{"b"});
    EXPECT_TRUE(state.current_pattern().multi_line());
    EXPECT_EQ(view.captions[option_button::multi_line], "多行模式：真");
}

TEST_F(SearchRun, InstantRunOffOnlyFlipsOptionsUntilExecute) {
    type("a", "a");
    state.toggle_instant_run();
    EXPECT_EQ(view.captions[option_button::instant_run], "即时执行：假");

    type("b", "bbb");  // typing does nothing
    EXPECT_EQ(view.list, lines{"a"});
    state.toggle_case_sensitive();  // flips flag and caption only
    EXPECT_EQ(view.captions[option_button::case_sensitive], "区分大小写：假");
    EXPECT_EQ(view.list, lines{"a"});

    // Execute reads the boxes afresh: the pattern box is now B and case sensitivity is off, so all
    // three b's match.
    view.pattern_box = "B";
    state.run();  // Execute still runs, ignoring case now
    EXPECT_EQ(view.list, (lines{"b", "b", "b"}));

    view.pattern_box = "bb";
    state.toggle_instant_run();  // turning it on runs at once
    EXPECT_EQ(view.captions[option_button::instant_run], "即时执行：真");
    EXPECT_EQ(view.list, lines{"bb"});
}

TEST_F(SearchRun, LinesKeepTheSearchedTextAndOffsets) {
    type("文", "中文中文");
    const match_lines& kept = state.lines();
    ASSERT_EQ(kept.size(), 2u);
    // Byte offset 9: each of these characters is three bytes in UTF-8, and the second match comes
    // after three of them.
    EXPECT_EQ(kept.whole(1).offset, 9);
    view.text_box = "changed";  // the box moves on; the kept lines still read right
    EXPECT_EQ(kept.line(1), "文");
}

TEST_F(SearchRun, DetachedViewMakesRunsDoNothing) {
    // With no view attached, runs and toggles must leave the old view alone: no reads and no
    // captions.
    state.attach_view(nullptr);
    view.pattern_box = "a";
    view.text_box = "a";
    state.run();
    state.toggle_case_sensitive();
    EXPECT_EQ(view.pattern_reads, 0);
    EXPECT_TRUE(view.captions.empty());
}

TEST(ProgramState, InitialiseOnceAndReleaseOnce) {
    // The program-wide state starts absent. initialise creates it and returns the same object on a
    // second call, and release makes it absent again.
    EXPECT_EQ(current_search_state(), nullptr);
    search_state& state = initialise_search_state();
    EXPECT_EQ(current_search_state(), &state);
    EXPECT_EQ(&initialise_search_state(), &state);
    release_search_state();
    EXPECT_EQ(current_search_state(), nullptr);
    release_search_state();  // harmless when already released
}

}  // namespace
}  // namespace kestrune::search
