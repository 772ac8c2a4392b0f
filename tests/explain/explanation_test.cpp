// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <explain/explanation.h>
#include <gtest/gtest.h>
#include <syntax/parse.h>

#include <string>
#include <string_view>

namespace kestrune::explain {
namespace {

// The lines as the tab shows them, indented two spaces a level, with each line's characters.
std::string render(const std::vector<line>& lines) {
    // Depth becomes two spaces per level, and the span is printed half-open in characters. For
    // example, "-" at character 14 is shown as [14,15).
    std::string out;
    for (const line& l : lines) {
        out += std::string(2 * l.depth, ' ') + l.text + " [" + std::to_string(l.where.char_begin) +
               "," + std::to_string(l.where.char_end) + ")\n";
    }
    return out;
}

// A parse failure is recorded with its message and yields an empty tree. EXPECT rather than ASSERT
// lets the remaining rows still run.
syntax::tree tree_of(std::string_view pattern, syntax::options options = {}) {
    auto parsed = syntax::parse(pattern, options);
    EXPECT_TRUE(parsed) << pattern << ": " << (parsed ? "" : parsed.error->message);
    return parsed ? std::move(*parsed.tree) : syntax::tree{};
}

// The expected lines are raw strings whose source indentation is part of the text, so every line
// after the first already carries its own spaces.
struct explained_row {
    std::string_view pattern;
    syntax::options options;
    std::string_view lines;
};

// The root line for the default options: case sensitive, with multi-line anchors and a dot that
// takes line breaks.
constexpr std::string_view root =
    "整个表达式：区分大小写，多行模式：「^」「$」也匹配每行首尾，「.」包括换行";

// One row per kind of node, each kind with its span.
const explained_row explained_rows[] = {
    {"(?<year>\\d{4})-(?i)a+?|(?<=x)b.\\1[a-z\\d]",
     {},
     R"(以下 2 个分支任选其一： [0,40)
    分支 1： [0,22)
      捕获组 1「year」： [0,14)
        重复恰好 4 个，贪婪： [8,13)
          任一数字（Unicode） [8,10)
      字符 “-” [14,15)
      选项 (?i)：此后直到所在组结束，不区分大小写 [15,19)
      重复一个或多个，懒惰： [19,22)
        字符 “a”（不区分大小写） [19,20)
    分支 2： [23,40)
      后顾断言：前面必须是 [23,29)
        字符 “x”（不区分大小写） [27,28)
      字符 “b”（不区分大小写） [29,30)
      任一字符，包括换行（本程序默认） [30,31)
      反向引用组 1（不区分大小写） [31,33)
      以下集合中的任一字符： [33,40)
        从 “a” 到 “z” 的任一字符 [34,37)
          字符 “a”（不区分大小写） [34,35)
          字符 “z”（不区分大小写） [36,37)
        任一数字（Unicode） [37,39)
)"},
    {"abc(?:d|e|)",
     {},
     R"(依次匹配： [0,11)
    文字「abc」 [0,3)
    非捕获组： [3,11)
      以下 3 个分支任选其一： [6,10)
        分支 1： [6,7)
          字符 “d” [6,7)
        分支 2： [8,9)
          字符 “e” [8,9)
        分支 3：空（总能匹配） [10,10)
)"},
    {"(?-s).(?s:.)x*+y{2,}?",
     {},
     R"(依次匹配： [0,21)
    选项 (?-s)：此后直到所在组结束，「.」不含换行 [0,5)
    除换行外的任一字符（(?-s)） [5,6)
    选项组 (?s)，组内「.」包括换行： [6,12)
      任一字符，包括换行（(?s)） [10,11)
    重复零个或多个，占有（不回溯）： [12,15)
      字符 “x” [12,13)
    重复至少 2 个，懒惰： [15,21)
      字符 “y” [15,16)
)"},
    {"(?=a)(?!b)(?<!c)\\b^$\\A\\z\\Z\\G\\B\\<\\>\\K",
     {},
     R"(依次匹配： [0,36)
    前瞻断言：后面必须是 [0,5)
      字符 “a” [3,4)
    否定前瞻断言：后面不能是 [5,10)
      字符 “b” [8,9)
    否定后顾断言：前面不能是 [10,16)
      字符 “c” [14,15)
    单词边界 [16,18)
    行首（多行模式下也在每个换行之后） [18,19)
    行尾（多行模式下也在每个换行之前） [19,20)
    文本开头 [20,22)
    文本结尾 [22,24)
    文本结尾（或结尾的换行之前） [24,26)
    上次匹配结束处 [26,28)
    非单词边界 [28,30)
    单词开头 [30,32)
    单词结尾 [32,34)
    此前匹配的部分不计入结果 [34,36)
)"},
    {"(a)(?(1)b|c)(?R)(?1)(?<x>y)\\k<x>\\g{-1}(*FAIL)(?#c)(?(<x>)d)",
     {},
     R"(依次匹配： [0,59)
    捕获组 1： [0,3)
      字符 “a” [1,2)
    条件分组： [3,12)
      条件：组 1 已匹配 [5,8)
      成立时：字符 “b” [8,9)
      否则：字符 “c” [10,11)
    递归匹配整个表达式 [12,16)
    递归匹配组 1 [16,20)
    捕获组 2「x」： [20,27)
      字符 “y” [25,26)
    反向引用名为 x 的组 [27,32)
    反向引用组 2 [32,38)
    回溯控制 FAIL [38,45)
    注释（不参与匹配） [45,50)
    条件分组： [50,59)
      条件：名为 x 的组已匹配 [52,57)
      成立时：字符 “d” [57,58)
)"},
    {"[^[:alpha:]]\\pL\\X\\R\\w\\S\\x{4e00}\\t(?>a)(?|b)",
     {},
     R"(依次匹配： [0,43)
    不在以下集合中的任一字符： [0,12)
      属于字符类 alpha [2,11)
    具有 Unicode 属性 L 的字符 [12,15)
    一个完整的字素（字符及其组合符号） [15,17)
    任一换行序列 [17,19)
    任一单词字符（字母、数字、下划线，Unicode） [19,21)
    任一非空白字符 [21,23)
    字符 “一” [23,31)
    字符 U+0009 [31,33)
    原子组（匹配后不回溯）： [33,38)
      字符 “a” [36,37)
    分支重置组（各分支的组号从同一处开始）： [38,43)
      字符 “b” [41,42)
)"},
    // The program's options at the root; a span counts characters, not bytes.
    {"^中文$",
     {.case_sensitive = false, .multi_line = false},
     R"(依次匹配： [0,4)
    文本开头（单行模式） [0,1)
    文字「中文」（不区分大小写） [1,3)
    文本结尾（单行模式） [3,4)
)"},
};

TEST(Explanation, LinesOfEachKind) {
    for (const explained_row& row : explained_rows) {
        std::string root_line(root);
        // Turning either option off selects the other root line. The only such row turns both off.
        if (!row.options.case_sensitive || !row.options.multi_line) {
            root_line =
                "整个表达式：不区分大小写（程序选项），单行模式：「^」「$」只匹配文本首尾，"
                "「.」包括换行";
        }
        // The root's end comes from a tree parsed without the row's options; spans count pattern
        // characters, so "^中文$" ends at 4. The first row line gets its two spaces here.
        const std::string expected = root_line + " [0," +
                                     std::to_string(tree_of(row.pattern).root().where.char_end) +
                                     ")\n  " + std::string(row.lines);
        // Parsed again with the row's options, which is what changes the root line and adds the
        // case notes.
        EXPECT_EQ(render(explain(tree_of(row.pattern, row.options))), expected) << row.pattern;
    }
}

// In "ab(c+|[x-z])d" the characters are a 0, b 1, ( 2, c 3, + 4, | 5, [ 6, x 7, - 8, z 9, ] 10, )
// 11 and d 12, so position 13 is past the end.
TEST(Explanation, CaretFindsTheInnermostLine) {
    const syntax::tree t = tree_of("ab(c+|[x-z])d");
    const std::vector<line> lines = explain(t);
    struct caret_row {
        std::uint32_t position;
        std::string_view text;
    };
    const caret_row rows[] = {
        {0, "文字「ab」"},                // before the first character
        {3, "字符 “c”"},                  // inside a quantifier: its character
        {4, "重复一个或多个，贪婪："},    // on the "+"
        {5, "以下 2 个分支任选其一："},   // on the "|"
        {7, "字符 “x”"},                  // a range's end inside a set
        {8, "从 “x” 到 “z” 的任一字符"},  // the range's "-"
        {13, "字符 “d”"},                 // after the last character: the node that ends there
    };
    for (const caret_row& row : rows) {
        // line_at returns an index into lines, the innermost line whose span holds the position,
        // and each row checks that line's text.
        const auto found = line_at(lines, row.position);
        ASSERT_TRUE(found) << row.position;
        EXPECT_EQ(lines[*found].text, row.text) << row.position;
    }
    // With no lines there is nothing to find, even at position 0.
    EXPECT_FALSE(line_at({}, 0));
}

}  // namespace
}  // namespace kestrune::explain
