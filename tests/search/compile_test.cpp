// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <search/pattern.h>

#include <future>

namespace kestrune::search {
namespace {

TEST(Compile, FailureGivesTheMessageAndPlaceAndNoPattern) {
    const compile_result r = pattern::compile("(");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.compiled, nullptr);
    EXPECT_NE(r.message.find("parenthesis"), std::string::npos) << r.message;
    EXPECT_EQ(r.position, 0);  // the "(" left open, never past the end
    EXPECT_EQ(r.explanation, "左括号缺少对应的右括号");
}

TEST(Compile, CaseOptionIsPartOfTheCompiledPattern) {
    const compile_result ignoring = pattern::compile("a", false);
    ASSERT_TRUE(ignoring);
    EXPECT_EQ(ignoring.compiled->search_all("aA").size(), 2u);
    const compile_result exact = pattern::compile("a", true);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact.compiled->search_all("aA").size(), 1u);
}

TEST(Compile, PatternsCutShortWhileTypingFailCleanly) {
    // What the box holds while "[\\w]" or "(中)" is typed; the parser must not read past them.
    for (const char* text : {"[\\", "[a\\", "[[:", "\\", "(中", "[中-"}) {
        const compile_result r = pattern::compile(text);
        EXPECT_FALSE(r) << text;
        EXPECT_FALSE(r.message.empty()) << text;
        EXPECT_GE(r.position, 0) << text;
        EXPECT_LT(r.position, static_cast<std::ptrdiff_t>(std::string_view(text).size())) << text;
        EXPECT_LE(r.position + r.length, static_cast<std::ptrdiff_t>(std::string_view(text).size()))
            << text;
    }
}

TEST(Compile, ErrorPositionCountsBytes) {
    const compile_result r = pattern::compile("中文)");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.position, 6);  // the ")" after two 3-byte characters
}

TEST(Compile, ErrorCarriesTheMatcherCodeAndQuotesThePatternAsTyped) {
    const compile_result r = pattern::compile("中文(");
    EXPECT_EQ(r.code, boost::regex_constants::error_paren);
    EXPECT_EQ(r.position, 6);   // bytes: the "(" left open
    EXPECT_EQ(r.character, 2);  // code points
    // The matcher's own message still quotes its place, the pattern as typed.
    EXPECT_NE(r.message.find("expression: '中文(>>>HERE>>>'."), std::string::npos) << r.message;

    const compile_result closing = pattern::compile("a)");
    EXPECT_EQ(closing.code, boost::regex_constants::error_right_paren);
    EXPECT_EQ(closing.character, 1);
}

TEST(Compile, RejectsMalformedUtf8WithAMessage) {
    const compile_result r = pattern::compile("a\xff");
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.message.empty());
}

TEST(Compile, PatternEndsAtNul) {
    const compile_result r = pattern::compile(std::string_view("a\0(", 3));
    ASSERT_TRUE(r);
    EXPECT_EQ(r.compiled->search_all("a").size(), 1u);
    EXPECT_EQ(r.compiled->group_count(), 0u);
}

TEST(Compile, LineModeIsChosenPerSearch) {
    const compile_result r = pattern::compile("^b");
    ASSERT_TRUE(r);
    EXPECT_EQ(r.compiled->search_all("a\nb").size(), 1u);
    EXPECT_EQ(r.compiled->search_all("a\nb", false).size(), 0u);
    EXPECT_EQ(r.compiled->search_all("a\nb", true).size(), 1u);
}

TEST(Compile, ThreadsSharingAPatternMakeItsLayersPartsOnce) {
    // The automata, the copy over bytes and the copy with the table's class checks are made on
    // the first search that reads them: here two threads ask at once.
    const char* const text = "on 2024-05-17 and 1999-12-31";
    for (const matcher_layer layer :
         {matcher_layer::dfa, matcher_layer::ascii_bytes, matcher_layer::plain}) {
        const compile_result p = pattern::compile("(\\d{4})-(\\d{2})");
        ASSERT_TRUE(p);
        const auto search = [&] {
            return p.compiled->search_all(text, true, {}, layer_choice::only(layer));
        };
        auto first = std::async(std::launch::async, search);
        auto second = std::async(std::launch::async, search);
        const result_set a = first.get();
        const result_set b = second.get();
        for (const result_set* r : {&a, &b}) {
            EXPECT_EQ(r->layer(), layer);
            ASSERT_EQ(r->size(), 2u);
            EXPECT_EQ(r->whole(0).offset, 3);
            EXPECT_EQ(r->whole(1).offset, 18);
        }
    }
}

}  // namespace
}  // namespace kestrune::search

namespace kestrune::search {
namespace {

TEST(Compile, GroupNamesAsWritten) {
    const compile_result r =
        pattern::compile("(?<年>\\d+)-(\\d+)(?:x)(?<day>\\d+)(?'中文😀'a)(?<=b)(?<!c)((?<inner>d))");
    ASSERT_TRUE(r) << r.message;
    ASSERT_EQ(r.compiled->group_count(), 6u);
    const char* names[] = {"", "年", "", "day", "中文😀", "", "inner", ""};
    for (std::size_t g = 0; g < 8; ++g) EXPECT_EQ(r.compiled->group_name(g), names[g]) << g;
    // The names go with every result set of the pattern, even one without matches.
    const result_set results = r.compiled->search_all("zz");
    EXPECT_EQ(results.group_name(1), "年");
    EXPECT_EQ(results.group_name(4), "中文😀");
    EXPECT_EQ(results.group_name(9), "");
    EXPECT_EQ(result_set().group_name(1), "");

    // Under "(?|…)" two groups share a number; the group after them keeps its own name.
    const compile_result reset = pattern::compile("(?|(?<x>a)|(?<y>b))(?<z>c)");
    ASSERT_TRUE(reset) << reset.message;
    EXPECT_EQ(reset.compiled->group_name(1), "x");
    EXPECT_EQ(reset.compiled->group_name(2), "z");
}

}  // namespace
}  // namespace kestrune::search
