// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_positions.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrune::search {
namespace {

struct position_case {
    const char* name;
    std::string text;
    std::size_t byte_offset;
    std::size_t expected;
};

class Utf16Position : public testing::TestWithParam<position_case> {};

TEST_P(Utf16Position, CountsTextBoxUnits) {
    const position_case& c = GetParam();
    EXPECT_EQ(utf16_position(c.text, c.byte_offset), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Utf16Position,
    testing::Values(position_case{"Ascii", "abc", 2, 2},
                    position_case{"AfterChinese", "中文x", 3, 1},  // 3 bytes, 1 unit
                    position_case{"AfterTwoChinese", "中文x", 6, 2},
                    position_case{"AfterEmoji", "a😀b", 5, 3},  // 4 bytes, 2 units
                    position_case{"AfterLineBreak", "é\nb", 3, 2},
                    position_case{"PastTheEnd", "ab", 99, 2},
                    position_case{"AfterBadByte",
                                  "a\xff"
                                  "b",
                                  3, 3}),
    [](const testing::TestParamInfo<position_case>& info) { return info.param.name; });

TEST(Utf16Length, MatchesQtCounting) {
    EXPECT_EQ(utf16_length(""), 0u);
    EXPECT_EQ(utf16_length("a中😀"), 4u);
}

TEST(IsValidUtf8, AcceptsWellFormedAndRejectsTheRest) {
    EXPECT_TRUE(is_valid_utf8(""));
    EXPECT_TRUE(is_valid_utf8("abc 中文 😀 é"));
    EXPECT_FALSE(is_valid_utf8("\xc0\x80"));          // overlong NUL
    EXPECT_FALSE(is_valid_utf8("\xed\xa0\x80"));      // surrogate
    EXPECT_FALSE(is_valid_utf8("\xe4\xb8"));          // truncated
    EXPECT_FALSE(is_valid_utf8("\xf4\x90\x80\x80"));  // past U+10FFFF
    EXPECT_FALSE(is_valid_utf8("ab\xff"));
    EXPECT_FALSE(is_valid_utf8("\xd6\xd0\xce\xc4"));  // GBK bytes of 中文
}

}  // namespace
}  // namespace kestrune::search
