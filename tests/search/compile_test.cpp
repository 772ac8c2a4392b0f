// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "pattern.h"

namespace kestrune::search {
namespace {

TEST(Compile, FailureWithNothingBeforeFindsNothing) {
    pattern p;
    const compile_result r = p.compile("(");
    EXPECT_FALSE(r);
    EXPECT_NE(r.message.find("parenthesis"), std::string::npos) << r.message;
    EXPECT_EQ(r.position, 1);
    EXPECT_FALSE(p.has_compiled());
    const result_set results = p.search_all("((");
    EXPECT_TRUE(results.empty());
}

TEST(Compile, FailureKeepsThePreviousPatternAndItsCaseOption) {
    pattern p;
    ASSERT_TRUE(p.compile("a", false));
    EXPECT_FALSE(p.compile("(", true));
    EXPECT_EQ(p.search_all("aA").size(), 2u);
}

TEST(Compile, PatternsCutShortWhileTypingFailCleanly) {
    // What the box holds while "[\\w]" or "(中)" is typed; the parser must not read past them.
    for (const char* text : {"[\\", "[a\\", "[[:", "\\", "(中", "[中-"}) {
        pattern p;
        const compile_result r = p.compile(text);
        EXPECT_FALSE(r) << text;
        EXPECT_FALSE(r.message.empty()) << text;
        EXPECT_GE(r.position, 0) << text;
        EXPECT_LE(r.position, static_cast<std::ptrdiff_t>(std::string_view(text).size())) << text;
    }
}

TEST(Compile, ErrorPositionCountsBytes) {
    pattern p;
    const compile_result r = p.compile("中文)");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.position, 6);  // the ")" after two 3-byte characters
}

TEST(Compile, RejectsMalformedUtf8WithAMessage) {
    pattern p;
    const compile_result r = p.compile("a\xff");
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.message.empty());
}

TEST(Compile, PatternEndsAtNul) {
    pattern p;
    ASSERT_TRUE(p.compile(std::string_view("a\0(", 3)));
    EXPECT_EQ(p.search_all("a").size(), 1u);
}

TEST(Compile, MultiLineFlagStartsOnAndTakesEffectAtTheNextSearch) {
    pattern p;
    EXPECT_TRUE(p.multi_line());
    ASSERT_TRUE(p.compile("^b"));
    EXPECT_EQ(p.search_all("a\nb").size(), 1u);
    p.set_multi_line(false);
    EXPECT_EQ(p.search_all("a\nb").size(), 0u);
}

}  // namespace
}  // namespace kestrune::search
