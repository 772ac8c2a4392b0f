// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <presenter/match_details.h>
#include <search/pattern.h>

#include <memory>

namespace kestrune::presenter {
namespace {

// One row for one_line: the input, the limit passed as its second argument, and the exact
// single-line display expected.
struct line_case {
    const char* name;
    std::string text;
    std::size_t limit;
    std::string shown;
};

class OneLine : public testing::TestWithParam<line_case> {};

TEST_P(OneLine, ShowsTheTextOnOneLine) {
    EXPECT_EQ(one_line(GetParam().text, GetParam().limit), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OneLine,
    testing::Values(line_case{"Plain", "a b\tc", 100, "a b\tc"},
                    line_case{"Empty", "", 100, "（空）"}, line_case{"Spaces", "  ", 100, "··"},
                    line_case{"SpaceAndTab", " \t", 100, "·→"},
                    line_case{"BlankAcrossLines", " \r\n\t\u2028", 100, "·↵↵→↵"},
                    line_case{"LineBreaksInText", "a\nb\u2029c", 100, "a↵b↵c"},
                    line_case{"CutOnACharacter", "ab中文", 4, "ab…"},
                    line_case{"CutBlank", "    ", 2, "··…"}),
    [](const testing::TestParamInfo<line_case>& info) { return info.param.name; });

// A named group, two plain groups, an optional group that takes no part, and a group of spaces.
// This covers every way match_details shows a group.
TEST(MatchDetails, NamesEachGroupAndTheOnesThatTookNoPart) {
    const search::compile_result compiled =
        search::pattern::compile("(?<年>\\d+)年(\\d+)月(x)?( *)");
    ASSERT_TRUE(compiled) << compiled.message;
    auto text = std::make_shared<const std::string>("今天\n是2024年5月 ");
    auto results = std::make_shared<const search::result_set>(compiled.compiled->search_all(*text));
    const search::match_lines lines(text, results);
    ASSERT_EQ(lines.size(), 1u);
    // Offset 10 is "今天" (6 bytes) plus the newline (1) plus "是" (3). The length 12 is "2024年5月 ":
    // 4 + 3 + 1 + 3 + 1 bytes. Group 4 holds the one space, shown as ·.
    EXPECT_EQ(match_details(lines, 0, {2, 2}),
              "第 1 处匹配：第 2 行，第 2 列\n"
              "字节偏移 10，长度 12\n"
              "组 1（年）：2024\n"
              "组 2：5\n"
              "组 3：未参与\n"
              "组 4：·");
    // pick_text numbers the match from 1 and shows the total it is given.
    EXPECT_EQ(pick_text(0, 7, {2, 2}), "第 1 / 7 处匹配：第 2 行，第 2 列");
}

// 421 of 1000 rounds down to 42%. A finished count shows 99%, not 100%, and 0 of 0 shows 0%. The
// third argument true switches the wording to copying.
TEST(ExportTexts, ProgressNeverSaysDoneBeforeTheEnd) {
    EXPECT_EQ(export_progress_text(0, 0), "正在导出…已完成 0%");
    EXPECT_EQ(export_progress_text(421, 1000), "正在导出…已完成 42%");
    EXPECT_EQ(export_progress_text(1000, 1000, true), "正在复制…已完成 99%");
    EXPECT_EQ(export_done_text(7), "已导出 7 处匹配");
    EXPECT_EQ(copy_done_text(7), "已复制 7 处匹配");
}

}  // namespace
}  // namespace kestrune::presenter
