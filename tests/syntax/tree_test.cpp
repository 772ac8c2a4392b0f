// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Patterns read into trees: one row per construct, with the groups it makes and the tree printed.
#include <gtest/gtest.h>
#include <syntax/describe.h>
#include <syntax/parse.h>

#include "boost_judge.h"

namespace kestrune::syntax {
namespace {

// One row of the table: a pattern, the group count parse must report, its named groups written as
// text, and the expected print_tree output. A null `printed` skips only the tree comparison; the
// other checks still run.
struct tree_row {
    const char* name;
    const char* pattern;
    // Compared with tree::group_count. In branch_reset, "(?|(a)|(b)(c))(d)" gives 3: both branches
    // number from 1, the longer branch reaches 2, and (d) takes the next number.
    std::size_t groups;
    const char* names;    ///< "name=number" pairs, space separated
    // Each printed line is depth, node kind, half-open byte span in the pattern, then the
    // description. Depth 1 is the node directly under the removed root line. Escapes such as \Q at
    // [22,24) and \E at [26,28) get no line of their own, yet they still lie inside the enclosing
    // sequence's span [0,28).
    const char* printed;  ///< the tree as print_tree writes it, without the root line
};

// gtest prints a parameter through this operator, so failure messages name the row rather than
// dumping the struct's pointers and numbers.
std::ostream& operator<<(std::ostream& out, const tree_row& row) {
    return out << row.name;
}

// Carries no state; it only ties the test to tree_row parameters.
class TreeTable : public ::testing::TestWithParam<tree_row> {};

// Runs four checks on each row in a fixed order: the parse succeeds, the group count matches, the
// names string matches, and the printed tree matches. It then requires an empty answer from
// testing::disagreement for the same pattern.
TEST_P(TreeTable, ReadsTheConstructAsBoostDoes) {
    const tree_row& row = GetParam();
    const parse_result parsed = parse(row.pattern);
    // ASSERT ends the test here, so *parsed.tree below is only read after a successful parse. The
    // streamed error->message is evaluated only when the assertion fails.
    ASSERT_TRUE(parsed) << parsed.error->message;
    const tree& t = *parsed.tree;
    EXPECT_EQ(t.group_count, row.groups);
    // Joins the entries of t.names in their stored order as name=number with single spaces.
    // named_groups_in_order yields "y=2 m=3", and a pattern without names yields "", matching an
    // empty `names` field.
    std::string names;
    for (const named_group& g : t.names)
        names += (names.empty() ? "" : " ") + g.name + "=" + std::to_string(g.number);
    EXPECT_EQ(names, row.names);
    if (row.printed) {
        std::string printed = print_tree(t);
        // Drops everything up to and including the first newline, which is the root line. If the
        // output had no newline, find returns npos, npos + 1 wraps to 0, and nothing is erased.
        printed.erase(0, printed.find('\n') + 1);
        EXPECT_EQ(printed, row.printed);
    }
    // Any text other than the empty string is reported as the failure, so the returned text itself
    // serves as the message.
    EXPECT_EQ(testing::disagreement(row.pattern), "");
}

// The lambda turns each row's name into the test's name. gtest requires these names to be unique
// and made only of letters, digits and underscores, so a new row needs a name following that rule.
INSTANTIATE_TEST_SUITE_P(
    Constructs, TreeTable,
    ::testing::Values(
        tree_row{"literals_and_escapes", "a\\x{4e2d}\\x41\\012\\cA\\e\\Q*+\\E", 0, "",
                 "1 sequence [0,28) 依次匹配\n"
                 "2 literal [0,1) 字符 “a”\n2 literal [1,9) 字符 “中”\n"
                 "2 literal [9,13) 字符 “A”\n2 literal [13,17) 字符 U+000A\n"
                 "2 literal [17,20) 字符 U+0001\n2 literal [20,22) 字符 U+001B\n"
                 "2 literal [24,25) 字符 “*”\n2 literal [25,26) 字符 “+”\n"},
        tree_row{"named_char", "\\N{LATIN SMALL LETTER A}", 0, "",
                 "1 sequence [0,24) 依次匹配\n2 literal [0,24) 字符 “a”\n"},
        tree_row{"classes", ".\\d\\W\\h\\v\\X\\R\\K", 0, "",
                 "1 sequence [0,15) 依次匹配\n2 any [0,1) 任一字符（含换行）\n"
                 "2 class [1,3) 任一数字（Unicode）\n"
                 "2 class [3,5) 任一非单词字符（字母、数字、下划线，Unicode）\n"
                 "2 class [5,7) 任一水平空白\n2 class [7,9) 任一垂直空白\n"
                 "2 grapheme [9,11) 一个完整的字素（字符及其组合符号）\n"
                 "2 newline [11,13) 任一换行序列\n2 keep-out [13,15) 此前匹配的部分不计入结果\n"},
        tree_row{"set", "[^a-z\\d[:alpha:][=e=][.space.]\\b-]", 0, "",
                 "1 sequence [0,34) 依次匹配\n2 set [0,34) 不在集合中的任一字符\n"
                 "3 range [2,5) 从 “a” 到 “z” 的任一字符\n4 literal [2,3) 字符 “a”\n"
                 "4 literal [4,5) 字符 “z”\n3 class [5,7) 任一数字（Unicode）\n"
                 "3 posix-class [7,16) 属于字符类 alpha\n3 equivalence [16,21) 与 “e” 等价的字符\n"
                 "3 collating [21,30) 字符 空格\n3 literal [30,32) 字符 U+0008\n"
                 "3 literal [32,33) 字符 “-”\n"},
        tree_row{"property", "\\p{Lu}\\P{Nd}", 0, "",
                 "1 sequence [0,12) 依次匹配\n2 property [0,6) 具有 Unicode 属性 Lu 的字符\n"
                 "2 property [6,12) 不具有 Unicode 属性 Nd 的字符\n"},
        tree_row{
            "anchors", "^\\A\\b\\B\\<\\>\\G\\Z\\z$", 0, "",
            "1 sequence [0,18) 依次匹配\n2 line-start [0,1) 行首（多行模式下也在每个换行之后）\n"
            "2 text-start [1,3) 文本开头\n2 word-boundary [3,5) 单词边界\n"
            "2 not-word-boundary [5,7) 非单词边界\n2 word-start [7,9) 单词开头\n"
            "2 word-end [9,11) 单词结尾\n2 search-start [11,13) 上次匹配结束处\n"
            "2 text-end-newline [13,15) 文本结尾（或结尾的换行之前）\n"
            "2 text-end [15,17) 文本结尾\n2 line-end [17,18) 行尾（多行模式下也在每个换行之前）\n"},
        tree_row{"named_groups_in_order", "(a)(?<y>b)(?'m'c)(?:d)", 3, "y=2 m=3",
                 "1 sequence [0,22) 依次匹配\n2 capture [0,3) 捕获组 1\n3 sequence [1,2) 依次匹配\n"
                 "4 literal [1,2) 字符 “a”\n2 capture [3,10) 捕获组 2（y）\n"
                 "3 sequence [8,9) 依次匹配\n4 literal [8,9) 字符 “b”\n"
                 "2 capture [10,17) 捕获组 3（m）\n3 sequence [15,16) 依次匹配\n"
                 "4 literal [15,16) 字符 “c”\n2 group [17,22) 非捕获组\n"
                 "3 sequence [20,21) 依次匹配\n4 literal [20,21) 字符 “d”\n"},
        tree_row{"branch_reset", "(?|(a)|(b)(c))(d)", 3, "",
                 "1 sequence [0,17) 依次匹配\n"
                 "2 branch-reset [0,14) 分支重置组（各分支的组号从同一处开始）\n"
                 "3 alternation [3,13) 多选一\n4 sequence [3,6) 依次匹配\n"
                 "5 capture [3,6) 捕获组 1\n6 sequence [4,5) 依次匹配\n7 literal [4,5) 字符 “a”\n"
                 "4 sequence [7,13) 依次匹配\n5 capture [7,10) 捕获组 1\n"
                 "6 sequence [8,9) 依次匹配\n7 literal [8,9) 字符 “b”\n5 capture [10,13) 捕获组 2\n"
                 "6 sequence [11,12) 依次匹配\n7 literal [11,12) 字符 “c”\n"
                 "2 capture [14,17) 捕获组 3\n3 sequence [15,16) 依次匹配\n"
                 "4 literal [15,16) 字符 “d”\n"},
        tree_row{"assertions_and_atomic", "(?=a)(?!b)(?<=c)(?<!d)(?>e)", 0, "",
                 "1 sequence [0,27) 依次匹配\n2 lookahead [0,5) 前瞻：后面必须是\n"
                 "3 sequence [3,4) 依次匹配\n4 literal [3,4) 字符 “a”\n"
                 "2 lookahead [5,10) 否定前瞻：后面不能是\n3 sequence [8,9) 依次匹配\n"
                 "4 literal [8,9) 字符 “b”\n2 lookbehind [10,16) 后顾：前面必须是\n"
                 "3 sequence [14,15) 依次匹配\n4 literal [14,15) 字符 “c”\n"
                 "2 lookbehind [16,22) 否定后顾：前面不能是\n3 sequence [20,21) 依次匹配\n"
                 "4 literal [20,21) 字符 “d”\n2 atomic [22,27) 原子组（不回溯）\n"
                 "3 sequence [25,26) 依次匹配\n4 literal [25,26) 字符 “e”\n"},
        tree_row{"conditionals", "(a)?(?(1)b|c)(?(?=d)d)", 1, "",
                 "1 sequence [0,22) 依次匹配\n2 quantifier [0,4) 零个或一个，贪婪\n"
                 "3 capture [0,3) 捕获组 1\n4 sequence [1,2) 依次匹配\n5 literal [1,2) 字符 “a”\n"
                 "2 conditional [4,13) 条件分组\n3 condition-group [6,9) 条件：组 1 已匹配\n"
                 "3 sequence [9,10) 依次匹配\n4 literal [9,10) 字符 “b”\n"
                 "3 sequence [11,12) 依次匹配\n4 literal [11,12) 字符 “c”\n"
                 "2 conditional [13,22) 条件分组\n3 lookahead [15,20) 前瞻：后面必须是\n"
                 "4 sequence [18,19) 依次匹配\n5 literal [18,19) 字符 “d”\n"
                 "3 sequence [20,21) 依次匹配\n4 literal [20,21) 字符 “d”\n"},
        tree_row{
            "recursion", "(?<n>a|\\((?&n)\\))(?R)?(?1)?(?-1)?", 1, "n=1",
            "1 sequence [0,33) 依次匹配\n2 capture [0,17) 捕获组 1（n）\n"
            "3 alternation [5,16) 多选一\n4 sequence [5,6) 依次匹配\n5 literal [5,6) 字符 “a”\n"
            "4 sequence [7,16) 依次匹配\n5 literal [7,9) 字符 “(”\n"
            "5 recursion [9,14) 递归匹配名为 n 的组\n5 literal [14,16) 字符 “)”\n"
            "2 quantifier [17,22) 零个或一个，贪婪\n3 recursion [17,21) 递归匹配整个表达式\n"
            "2 quantifier [22,27) 零个或一个，贪婪\n3 recursion [22,26) 递归匹配组 1\n"
            "2 quantifier [27,33) 零个或一个，贪婪\n3 recursion [27,32) 递归匹配组 1\n"},
        tree_row{"backreferences", "(?<n>a)\\1\\g1\\g{-1}\\k<n>\\k'n'\\g{n}", 1, "n=1",
                 "1 sequence [0,33) 依次匹配\n2 capture [0,7) 捕获组 1（n）\n"
                 "3 sequence [5,6) 依次匹配\n4 literal [5,6) 字符 “a”\n"
                 "2 backreference [7,9) 反向引用组 1\n2 backreference [9,12) 反向引用组 1\n"
                 "2 backreference [12,18) 反向引用组 1\n"
                 "2 backreference [18,23) 反向引用名为 n 的组\n"
                 "2 backreference [23,28) 反向引用名为 n 的组\n"
                 "2 backreference [28,33) 反向引用名为 n 的组\n"},
        tree_row{"quantifiers", "a*b+?c?+d{2}e{2,}f{2,3}?", 0, "",
                 "1 sequence [0,24) 依次匹配\n2 quantifier [0,2) 零个或多个，贪婪\n"
                 "3 literal [0,1) 字符 “a”\n2 quantifier [2,5) 一个或多个，懒惰\n"
                 "3 literal [2,3) 字符 “b”\n2 quantifier [5,8) 零个或一个，占有（不回溯）\n"
                 "3 literal [5,6) 字符 “c”\n2 quantifier [8,12) 恰好 2 个，贪婪\n"
                 "3 literal [8,9) 字符 “d”\n2 quantifier [12,17) 至少 2 个，贪婪\n"
                 "3 literal [12,13) 字符 “e”\n2 quantifier [17,24) 2 到 3 个，懒惰\n"
                 "3 literal [17,18) 字符 “f”\n"},
        tree_row{
            "options_scoped", "(?i:a)b(?x: c )d(?-s).", 0, "",
            "1 sequence [0,22) 依次匹配\n2 option-group [0,6) 选项组 i\n"
            "3 sequence [4,5) 依次匹配\n4 literal [4,5) 字符 “a”（不区分大小写）\n"
            "2 literal [6,7) 字符 “b”\n2 option-group [7,15) 选项组 x\n"
            "3 sequence [11,14) 依次匹配\n4 literal [12,13) 字符 “c”\n"
            "2 literal [15,16) 字符 “d”\n2 option-setting [16,21) 设置选项 -s，直到所在组结束\n"
            "2 any [21,22) 除换行外的任一字符\n"},
        // The space after the group is a literal again: "x" ends with the group that set it.
        tree_row{
            "option_setting_ends_with_its_group", "((?x) a) b", 1, "",
            "1 sequence [0,10) 依次匹配\n2 capture [0,8) 捕获组 1\n"
            "3 sequence [1,7) 依次匹配\n4 option-setting [1,5) 设置选项 x，直到所在组结束\n"
            "4 literal [6,7) 字符 “a”\n2 literal [8,9) 字符 空格\n2 literal [9,10) 字符 “b”\n"},
        tree_row{"comments_and_verbs", "(?x)a # note\n(?#c)(*PRUNE)(*F)", 0, "",
                 "1 sequence [0,30) 依次匹配\n2 option-setting [0,4) 设置选项 x，直到所在组结束\n"
                 "2 literal [4,5) 字符 “a”\n2 comment [6,13) 注释\n2 comment [13,18) 注释\n"
                 "2 verb [18,26) 回溯控制 PRUNE\n2 verb [26,30) 回溯控制 FAIL\n"}),
    [](const ::testing::TestParamInfo<tree_row>& info) { return std::string(info.param.name); });

// A comment under x is added while the nodes grow; at some length that moves them (the
// sanitizer build sees a stale reference there).
TEST(Tree, CommentUnderXAtEveryLength) {
    // Every length from 0 to 79 is tried, so whichever node count triggers the growth is sure to
    // be covered.
    for (std::size_t n = 0; n < 80; ++n) {
        const std::string pattern = "(?x)" + std::string(n, 'a') + "# note";
        const parse_result parsed = parse(pattern);
        ASSERT_TRUE(parsed) << pattern;
        // The root's first child is the top-level sequence, and its children are the pattern's
        // top-level nodes.
        const auto& top = parsed.tree->at(parsed.tree->root().children.front()).children;
        // These are the (?x) option-setting node, n literal "a" nodes and the comment. For n = 0,
        // "(?x)# note" gives 2: the option setting and the comment.
        ASSERT_EQ(top.size(), n + 2);
        // The comment must come out last and with its kind intact, after the nodes before it have
        // been added.
        EXPECT_EQ(parsed.tree->at(top.back()).kind, node_kind::comment);
    }
}

}  // namespace
}  // namespace kestrune::syntax
