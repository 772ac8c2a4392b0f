// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cases/cases_file.h>
#include <cases/json.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune::cases {
namespace {

// Writes one case of each expectation and reads the bytes back, requiring an equal list. The texts
// carry a quote, a backslash, newline, tab, carriage return, a byte below 0x20, an emoji outside
// the Basic Multilingual Plane, U+2028 and an empty text, so each must be escaped or passed
// through and restored unchanged.
TEST(CasesFile, RoundTripsEveryKindAndAwkwardText) {
    const std::vector<test_case> list = {
        {"2026-12-16", expectation::matches, {}, {}},
        {"引号\"反斜杠\\换行\n制表\t回车\r\x01 😀", expectation::no_match, {}, {}},
        {"", expectation::whole_text, {}, {}},
        {"2026-12-16", expectation::group_equals, "year", "2026"},
        {"a\u2028b", expectation::group_equals, "1", ""},
    };
    const std::string bytes = write_cases(list);
    const read_cases_result back = read_cases(bytes);
    // ASSERT stops the test on a failed read, before *back.cases would be read from a result that
    // holds no list.
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(*back.cases, list);
    // One case a line, readable in a diff.
    EXPECT_NE(bytes.find("\n    {\"text\": \"2026-12-16\", \"expect\": \"matches\"},\n"),
              std::string::npos)
        << bytes;
    // An empty list also round-trips, to an empty vector rather than to an error.
    EXPECT_EQ(read_cases(write_cases({})).cases, std::vector<test_case>{});
}

TEST(CasesFile, ReadsWhatAPersonMightWrite) {
    const read_cases_result read = read_cases(
        "\xEF\xBB\xBF{ \"version\": 1, \"format\": \"kestrune-cases\", \"note\": [1, 2.5e3, "
        "null],\n"
        "  \"cases\": [ {\"expect\": \"group\", \"group\": 2, \"equals\": "
        "\"\\u4e2d\\ud83d\\ude00\","
        " \"text\": \"x\\/y\"} ] }");
    ASSERT_TRUE(read) << read.error;
    ASSERT_EQ(read.cases->size(), 1U);
    EXPECT_EQ(read.cases->front(), (test_case{"x/y", expectation::group_equals, "2", "中😀"}));
}

TEST(CasesFile, DamagedOrForeignFilesGiveAClearMessage) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"", "第 1 行不是有效的 JSON"},
        {"{\"format\": \"kestrune-cases\",\n\"version\": 1,\n\"cases\": [\n{\"text\": \"a\"",
         "第 4 行不是有效的 JSON"},
        {"{\"format\": \"kestrune-cases\", \"version\": 1, \"cases\": []} x", "多余的内容"},
        {"{\"a\": \"\\x\"}", "未知的转义序列"},
        {"{\"a\": \"\\ud800\"}", "高代理项"},
        {"{\"a\": \"\x01\"}", "控制字符"},
        {"\xff\xfe{}", "不是有效的 UTF-8"},
        {std::string(100, '['), "嵌套太深"},
        {"[1, 2]", "这不是测试用例文件"},
        {"{\"format\": \"kestrune-session\", \"version\": 1, \"cases\": []}", "这不是测试用例文件"},
        {"{\"format\": \"kestrune-cases\", \"cases\": []}", "缺少有效的版本号"},
        {"{\"format\": \"kestrune-cases\", \"version\": 2, \"cases\": []}", "版本 2 比本程序新"},
        {"{\"format\": \"kestrune-cases\", \"version\": 1}", "缺少 \"cases\" 数组"},
        {"{\"format\": \"kestrune-cases\", \"version\": 1, \"cases\": [{\"text\": \"a\", "
         "\"expect\": \"matches\"}, {\"text\": 5, \"expect\": \"matches\"}]}",
         "第 2 个用例有误：缺少字符串成员 \"text\""},
        {"{\"format\": \"kestrune-cases\", \"version\": 1, \"cases\": [{\"text\": \"a\", "
         "\"expect\": \"maybe\"}]}",
         "第 1 个用例有误：\"expect\" 应当是"},
        {"{\"format\": \"kestrune-cases\", \"version\": 1, \"cases\": [{\"text\": \"a\", "
         "\"expect\": \"group\", \"equals\": \"a\"}]}",
         "第 1 个用例有误：\"group\" 应当是"},
        {"{\"format\": \"kestrune-cases\", \"version\": 1, \"cases\": [{\"text\": \"a\", "
         "\"expect\": \"group\", \"group\": 1}]}",
         "第 1 个用例有误：缺少字符串成员 \"equals\""},
        {"{\"format\": \"kestrune-cases\", \"version\": 1, \"cases\": [3]}",
         "第 1 个用例有误：不是对象"},
    };
    for (const auto& [bytes, message] : rows) {
        // Only the first 80 bytes of the input are printed with a failing row; the 100-bracket row
        // would otherwise flood the output.
        SCOPED_TRACE(bytes.substr(0, 80));
        const read_cases_result read = read_cases(bytes);
        EXPECT_FALSE(read);
        EXPECT_NE(read.error.find(message), std::string::npos) << read.error;
    }
    // Every cut of a good file is refused, never half read.
    const std::string good = write_cases(
        std::vector<test_case>(3, test_case{"中文", expectation::group_equals, "名", "文"}));
    // Prefixes from length 0 up to two bytes short of the whole file are read; each must be
    // refused outright.
    for (std::size_t cut = 0; cut + 1 < good.size(); ++cut) {
        const read_cases_result read = read_cases(good.substr(0, cut));
        EXPECT_FALSE(read) << cut;
        // A refusal must also carry a message; an empty error would leave the user with nothing to
        // read.
        EXPECT_FALSE(read.error.empty());
    }
}

}  // namespace
}  // namespace kestrune::cases
