// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Patterns that do not compile, as the status line words them: the parser's explanation and
// the construct at fault (code point, from 0) the message names and the pattern box marks,
// with the matcher's own error code kept beside them.
#include <gtest/gtest.h>
#include <presenter/status_text.h>
#include <search/run/search_request.h>

namespace kestrune::presenter {
namespace {

namespace rc = boost::regex_constants;

// One table row: a pattern that fails to compile, the matcher's error code, the exact status-line
// text, and the code point the error names, counted from 0. The message counts the same place from
// 1, so "ab)" has character 2 and its message names the 3rd character.
struct error_row {
    const char* name;
    const char* pattern;
    search::error_code code;
    const char* message;
    std::ptrdiff_t character;  ///< -1: no place named
};

// Lets gtest print a failing row by its name instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const error_row& row) {
    return out << row.name;
}

// A parameterised fixture: every row of the Table instantiation below runs the test once.
class CompileErrorText : public testing::TestWithParam<error_row> {};

// The pattern goes through run_search, as a window's request would, so the status checked is the
// one the status line is given.
TEST_P(CompileErrorText, NamesTheErrorAndItsPlaceInChinese) {
    const error_row& row = GetParam();
    search::search_request request;
    request.pattern_text = row.pattern;
    request.text = document::text_snapshot::from_text(std::string("abc"));
    const search::run_status status = search::run_search(request).status;

    // ASSERT, not EXPECT: the code, the character and the texts only mean something for a compile
    // error, so a different kind stops the test here.
    ASSERT_EQ(status.what, search::run_status::kind::compile_error);
    EXPECT_EQ(status.code, row.code);
    EXPECT_EQ(status.error_character, row.character);
    EXPECT_EQ(status_text(status), row.message);
    // The matcher's own words stay in the details, quoting the pattern as it was typed.
    const std::string details = status_details(status);
    // rfind(..., 0) == 0 holds only when the details begin with the status text and a newline.
    // With the size check below, that line must be followed by at least one more byte, the
    // matcher's own message.
    EXPECT_EQ(details.rfind(std::string(row.message) + "\n", 0), 0u) << details;
    EXPECT_GT(details.size(), std::string_view(row.message).size() + 1);
}

// The lambda makes each row's name the test's suffix, so names must be unique and fit gtest's
// naming. The last rows show that places count code points, not bytes. In "中文😀(" the "(" is code
// point 3 but byte 10 (3 + 3 + 4). In "a\xff" the bad byte is still reported as character 1.
INSTANTIATE_TEST_SUITE_P(
    Table, CompileErrorText,
    testing::Values(error_row{"open_paren", "(ab", rc::error_paren,
                              "表达式错误：第 1 个字符处，左括号缺少对应的右括号", 0},
                    error_row{"close_paren", "ab)", rc::error_right_paren,
                              "表达式错误：第 3 个字符处，右括号没有对应的左括号", 2},
                    error_row{"bracket", "[a-", rc::error_brack,
                              "表达式错误：第 1 个字符处，方括号缺少对应的右方括号", 0},
                    error_row{"reversed_range", "[z-a]", rc::error_ctype,
                              "表达式错误：第 2 个字符处，范围 z-a 的起点大于终点", 1},
                    error_row{"repeat_range", "a{2,1}", rc::error_badbrace,
                              "表达式错误：第 2 个字符处，重复次数的下限大于上限", 1},
                    error_row{"hex_escape", "\\x{zz}", rc::error_badbrace,
                              "表达式错误：第 1 个字符处，转义序列无效", 0},
                    error_row{"lone_backslash", "\\", rc::error_escape,
                              "表达式错误：第 1 个字符处，反斜杠后缺少要转义的字符", 0},
                    error_row{"back_reference", "(a)\\2", rc::error_backref,
                              "表达式错误：第 4 个字符处，引用了不存在的分组 2", 3},
                    error_row{"unknown_property", "\\p{Foo}", rc::error_ctype,
                              "表达式错误：第 4 个字符处，未知的字符类 Foo", 3},
                    error_row{"class_name", "[[:foo:]]", rc::error_ctype,
                              "表达式错误：第 4 个字符处，未知的字符类 foo", 3},
                    error_row{"collating_name", "[[.zz.]]", rc::error_collate,
                              "表达式错误：第 4 个字符处，未知的字符名称 zz", 3},
                    error_row{"range_end", "[\\w-z]", rc::error_range,
                              "表达式错误：第 4 个字符处，此处的“-”不能组成字符范围", 3},
                    error_row{"nothing_to_repeat", "*a", rc::error_badrepeat,
                              "表达式错误：第 1 个字符处，重复符号前没有可重复的内容", 0},
                    error_row{"repeat_of_repeat", "a**", rc::error_badrepeat,
                              "表达式错误：第 3 个字符处，重复符号前没有可重复的内容", 2},
                    error_row{"perl_extension", "(?z)", rc::error_perl_extension,
                              "表达式错误：第 1 个字符处，(?…) 写法无效", 0},
                    error_row{"lookbehind", "(?<=a+)b", rc::error_bad_pattern,
                              "表达式错误：第 1 个字符处，后顾断言的长度必须固定", 0},
                    // Characters, not bytes or UTF-16 units: the emoji is one character.
                    error_row{"cjk_before", "中文😀(", rc::error_paren,
                              "表达式错误：第 4 个字符处，左括号缺少对应的右括号", 3},
                    error_row{"cjk_around", "正则[表达", rc::error_brack,
                              "表达式错误：第 3 个字符处，方括号缺少对应的右方括号", 2},
                    error_row{"not_utf8", "a\xff", rc::error_unknown,
                              "表达式错误：第 2 个字符处，表达式不是有效的 UTF-8 文本", 1}),
    [](const testing::TestParamInfo<error_row>& info) { return std::string(info.param.name); });

// Runs cut short: the wording follows the code (complexity, space, or error_unknown for anything
// else shown here) and the match count at the moment the run stopped.
TEST(CutShortText, SaysWhyAndAfterWhichMatch) {
    using search::run_status;
    // Positional fields, in the order the other tests use: kind, match count, the matcher's
    // message, error position, code, error character, and two trailing fields. A position of -1
    // names no place.
    const run_status complex{run_status::kind::cut_short,
                             3,
                             "The complexity of matching",
                             -1,
                             rc::error_complexity,
                             -1,
                             {},
                             0};
    EXPECT_EQ(status_text(complex), "匹配过于复杂，已在第 3 处匹配后停止");
    // The details are the status text, a newline, then the matcher's message word for word.
    EXPECT_EQ(status_details(complex),
              "匹配过于复杂，已在第 3 处匹配后停止\nThe complexity of matching");
    // With a count of 0 the sentence says that no match was found before stopping, rather than
    // naming a match number.
    EXPECT_EQ(
        status_text({run_status::kind::cut_short, 0, "steps", -1, rc::error_complexity, -1, {}, 0}),
        "匹配过于复杂，未找到匹配即已停止");
    // error_space picks the out-of-memory wording, with the same count phrase.
    EXPECT_EQ(
        status_text(
            {run_status::kind::cut_short, 2, "out of memory", -1, rc::error_space, -1, {}, 0}),
        "内存不足，已在第 2 处匹配后停止");
    // error_unknown gets the general matching-error wording.
    EXPECT_EQ(
        status_text({run_status::kind::cut_short, 1, "bad text", -1, rc::error_unknown, -1, {}, 0}),
        "匹配出错，已在第 1 处匹配后停止");
}

}  // namespace
}  // namespace kestrune::presenter
