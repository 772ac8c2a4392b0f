// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Patterns that do not compile: the Chinese message and the construct at fault, in characters.
#include <gtest/gtest.h>
#include <syntax/parse.h>

#include "boost_judge.h"

namespace kestrune::syntax {
namespace {

struct error_row {
    const char* name;
    const char* pattern;
    const char* message;
    std::uint32_t begin;  ///< characters
    std::uint32_t end;
};

std::ostream& operator<<(std::ostream& out, const error_row& row) {
    return out << row.name;
}

class ErrorTable : public ::testing::TestWithParam<error_row> {};

TEST_P(ErrorTable, NamesTheFaultAndMarksTheConstruct) {
    const error_row& row = GetParam();
    const parse_result parsed = parse(row.pattern);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error->message, row.message);
    EXPECT_EQ(parsed.error->where.char_begin, row.begin);
    EXPECT_EQ(parsed.error->where.char_end, row.end);
    EXPECT_EQ(testing::disagreement(row.pattern), "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ErrorTable,
    ::testing::Values(
        error_row{"open_paren", "(ab", "左括号缺少对应的右括号", 0, 1},
        error_row{"inner_open_paren", "a(b(c)", "左括号缺少对应的右括号", 1, 2},
        error_row{"close_paren", "ab)", "右括号没有对应的左括号", 2, 3},
        error_row{"open_bracket", "x[a-", "方括号缺少对应的右方括号", 1, 2},
        error_row{"reversed_range", "[z-a]", "范围 z-a 的起点大于终点", 1, 4},
        error_row{"reversed_range_cjk", "[中-一]", "范围 中-一 的起点大于终点", 1, 4},
        error_row{"class_as_range_end", "[\\w-z]", "此处的“-”不能组成字符范围", 3, 4},
        error_row{"unknown_property", "\\p{Foo}", "未知的字符类 Foo", 3, 6},
        error_row{"unknown_posix_class", "[[:foo:]]", "未知的字符类 foo", 3, 6},
        error_row{"unknown_collating_name", "[[.zz.]]", "未知的字符名称 zz", 3, 5},
        error_row{"repeat_of_repeat", "a**", "重复符号前没有可重复的内容", 2, 3},
        error_row{"repeat_at_start", "*a", "重复符号前没有可重复的内容", 0, 1},
        error_row{"repeat_after_anchor", "a|^+", "重复符号前没有可重复的内容", 3, 4},
        error_row{"repeat_after_possessive", "a++?", "重复符号前没有可重复的内容", 3, 4},
        error_row{"repeat_bounds", "a{2,1}", "重复次数的下限大于上限", 1, 6},
        error_row{"lone_backslash", "\\", "反斜杠后缺少要转义的字符", 0, 1},
        error_row{"hex_escape", "\\x{zz}", "转义序列无效", 0, 4},
        error_row{"octal_in_set", "[\\1]", "转义序列无效", 1, 3},
        error_row{"missing_group", "(a)\\2", "引用了不存在的分组 2", 3, 5},
        error_row{"missing_name", "\\k<x>(?<x>a)", "没有名为 x 的分组", 0, 5},
        error_row{"bad_extension", "(?z)", "(?…) 写法无效", 0, 4},
        error_row{"python_named_group", "(?P<n>a)", "(?…) 写法无效", 0, 8},
        error_row{"bad_verb", "(*FOO)", "(*…) 写法无效", 0, 6},
        error_row{"empty_lookahead", "(?=)", "断言或原子组的内容为空", 0, 4},
        error_row{"variable_lookbehind", "(?<=a+)b", "后顾断言的长度必须固定", 0, 7},
        error_row{"uneven_lookbehind", "x(?<!ab|c)", "后顾断言的长度必须固定", 1, 10},
        // Found by the fuzzer: a repeated condition has no fixed length for the lookbehind.
        error_row{"repeated_condition_in_lookbehind", "(?<!(?(DEFINE)*+))",
                  "后顾断言的长度必须固定", 0, 18},
        error_row{"three_way_conditional", "(a)(?(1)b|c|d)", "条件分组最多只能有两个分支", 3, 14},
        error_row{"repeated_condition", "(a)(?(1)*b)", "条件分组的条件不能重复", 5, 9},
        error_row{"endless_recursion", "(?R)", "递归在读入任何字符之前再次进入自身", 0, 4},
        error_row{"missing_recursion_target", "(?2)(a)", "递归引用了不存在的分组 2", 0, 4},
        error_row{"characters_not_bytes", "中文😀(", "左括号缺少对应的右括号", 3, 4},
        error_row{"not_utf8", "a\xff", "表达式不是有效的 UTF-8 文本", 1, 2}),
    [](const ::testing::TestParamInfo<error_row>& info) { return std::string(info.param.name); });

TEST(Errors, RangeEndsAreComparedFoldedWhenIgnoringCase) {
    EXPECT_TRUE(parse("[Z-a]"));
    const parse_result folded = parse("[Z-a]", {.case_sensitive = false});
    ASSERT_FALSE(folded);
    EXPECT_EQ(folded.error->message, "范围 Z-a 的起点大于终点");
    EXPECT_EQ(testing::disagreement("[Z-a]", false), "");
}

// Found by the fuzzer: the matcher takes a possessive quantifier right after a condition (it
// wraps it in an atomic group) and rejects any other.
TEST(Errors, ConditionTakesOnlyAPossessiveQuantifier) {
    const std::pair<const char*, bool> rows[] = {
        {"(a)(?(1)*+b)", true}, {"(?(?=a)++b)", true},     {"(a)(?(1)*b)", false},
        {"(?(?=a)+b)", false},  {"(?(DEFINE)a|b)", false}, {"(?(DEFINE)*+a|b)", true}};
    for (const auto& [pattern, compiles] : rows) {
        EXPECT_EQ(static_cast<bool>(parse(pattern)), compiles) << pattern;
        EXPECT_EQ(testing::disagreement(pattern), "") << pattern;
    }
}

// Boost's endless-recursion check walks from each alternation and repeat, then from the start,
// until something reads a character; these rows pin how far each walk goes.
TEST(Errors, EndlessRecursionAsBoostFindsIt) {
    const std::pair<const char*, bool> rows[] = {
        {"(?R)", false},       {"a(?R)", true},         {"a|(?R)", true},
        {"(?R)|a", false},     {"(?:x|)(?R)", true},    {"(?:|x)(?R)", false},
        {"x*(?R)", true},      {"(?:(?R))*", false},    {"\\b(?R)", false},
        {"\\z(?R)", true},     {"(?=(?R))", true},      {"(?>(?R))", false},
        {"((?1))", false},     {"(?2)(a)((?1))", true}, {"(?1)(?1)(\\b)", false},
        {"(?(1)(?R))", false}, {"(?(?=a)(?R))", true},  {"a\\X{2}(?R)", true},
        {"(a?)(?1)", true}};
    for (const auto& [pattern, compiles] : rows) {
        EXPECT_EQ(static_cast<bool>(parse(pattern)), compiles) << pattern;
        EXPECT_EQ(testing::disagreement(pattern), "") << pattern;
    }
}

// The check runs over the matcher's own states, whose layout decides it: the top level's
// alternatives stand before the start that "(?0)" enters, a repeat is reached again by its back
// jump, a conditional ends its walk. Each row once disagreed with Boost.
TEST(Errors, EndlessRecursionOverTheMatchersStates) {
    const std::pair<const char*, bool> rows[] = {
        {"\\z|(?0)", true},           {"(?1)+()", false},   {"(?+1)?()", false},
        {"(?1){2,}()", false},        {"(?1)?\?()", false}, {"(?&n)?\?(?'n')", false},
        {"(?s)?(?0)b", true},         {"(?(1))(?R)", true}, {"(?(?<=a))(?0)", true},
        {"(?>(?i:|(?-i)(?0)))", true}};
    for (const auto& [pattern, compiles] : rows) {
        for (const bool case_sensitive : {true, false}) {
            EXPECT_EQ(static_cast<bool>(parse(pattern, {.case_sensitive = case_sensitive})),
                      compiles)
                << pattern;
            EXPECT_EQ(testing::disagreement(pattern, case_sensitive), "") << pattern;
        }
    }
}

// Boost gives up past 400 nested bodies; "(?i)" and "\\R" each count as bodies too.
TEST(Errors, NestingAsDeepAsBoostAllows) {
    const auto nested = [](std::size_t depth, std::string_view inside) {
        return std::string(depth, '(') + std::string(inside) + std::string(depth, ')');
    };
    EXPECT_TRUE(parse(nested(399, "a")));
    const parse_result deep = parse(nested(400, "a"));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error->message, "括号嵌套过深");
    EXPECT_EQ(deep.error->where.char_begin, 399u);
    for (const std::string_view inside : {"a", "(?i)", "\\R"})
        for (const std::size_t depth : {396u, 397u, 398u, 399u, 400u})
            EXPECT_EQ(testing::disagreement(nested(depth, inside)), "") << depth << inside;
}

TEST(Errors, PlaceNeverPassesTheEnd) {
    for (const char* pattern : {"[\\", "[a\\", "[[:", "\\", "(中", "[中-", "a{", "(?", "(?<",
                                "\\x{", "\\Qa\\", "(?(", "\\g{"}) {
        const parse_result parsed = parse(pattern);
        if (parsed) continue;  // some are literals to the matcher; the agreement test judges them
        const std::string_view text(pattern);
        EXPECT_LE(parsed.error->where.byte_end, text.size()) << pattern;
        EXPECT_LT(parsed.error->where.byte_begin, text.size()) << pattern;
    }
}

}  // namespace
}  // namespace kestrune::syntax
