// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cases_file.h"

#include "json.h"

namespace kestrune::cases {

namespace {

constexpr std::string_view format_name = "kestrune-cases";
// read_cases accepts versions 1 up to this one, while write_cases spells the same name and version
// inside its literal, so the two must change together.
constexpr long format_version = 1;

// A result with no cases and only the reason for the user.
read_cases_result refused(std::string why) {
    return {std::nullopt, std::move(why)};
}

// The case in `item`, or why not.
std::optional<test_case> read_case(const json::value& item, std::string& why) {
    // Every refusal fills `why` and returns nothing; read_cases adds the case's position to it.
    if (!item.is_object()) {
        why = "不是对象";
        return std::nullopt;
    }
    test_case one;
    const json::value* text = item.member("text");
    if (!text || !text->string()) {
        why = "缺少字符串成员 \"text\"";
        return std::nullopt;
    }
    one.text = *text->string();
    const json::value* expect = item.member("expect");
    // A missing "expect", one that is not a string and an unknown name all end in the same
    // message.
    const std::optional<expectation> kind =
        expect && expect->string() ? expectation_named(*expect->string()) : std::nullopt;
    if (!kind) {
        why = "\"expect\" 应当是 \"matches\"、\"no-match\"、\"whole\" 或 \"group\"";
        return std::nullopt;
    }
    one.kind = *kind;
    // Only group_equals carries a group and expected text; for other kinds any such members are
    // ignored.
    if (one.kind != expectation::group_equals) return one;
    const json::value* group = item.member("group");
    const json::value* equals = item.member("equals");
    // An empty group name is refused; a number of zero or more is kept as its decimal text, so
    // group 2 becomes "2" and numbers and names share one field.
    if (group && group->string() && !group->string()->empty()) {
        one.group = *group->string();
    } else if (group && group->small_integer() >= 0) {
        one.group = std::to_string(group->small_integer());
    } else {
        why = "\"group\" 应当是分组的编号或名字";
        return std::nullopt;
    }
    if (!equals || !equals->string()) {
        why = "缺少字符串成员 \"equals\"";
        return std::nullopt;
    }
    one.expected = *equals->string();
    return one;
}

}  // namespace

std::string write_cases(std::span<const test_case> list) {
    // Built by hand, with json::quote escaping each string.
    std::string out = "{\n  \"format\": \"kestrune-cases\",\n  \"version\": 1,\n  \"cases\": [";
    bool first = true;
    for (const test_case& one : list) {
        out += first ? "\n    {" : ",\n    {";
        first = false;
        out += "\"text\": " + json::quote(one.text);
        out += ", \"expect\": " + json::quote(expectation_key(one.kind));
        if (one.kind == expectation::group_equals) {
            out += ", \"group\": " + json::quote(one.group);
            out += ", \"equals\": " + json::quote(one.expected);
        }
        out += '}';
    }
    // An empty list closes as "[]" on the same line; otherwise the bracket goes on its own line,
    // indented two spaces.
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

read_cases_result read_cases(std::string_view bytes) {
    // The size is checked before parsing, so an oversized file is never parsed.
    if (bytes.size() > max_file_bytes) return refused("文件太大，不像测试用例文件");
    const json::read_result parsed = json::read(bytes);
    if (!parsed) {
        // A line of 0 means the parser's message has no line to name and is passed on unchanged.
        if (parsed.line == 0) return refused(parsed.error);
        return refused("第 " + std::to_string(parsed.line) + " 行不是有效的 JSON：" + parsed.error);
    }
    const json::value* format = parsed.parsed.member("format");
    if (!format || !format->string() || *format->string() != format_name)
        return refused("这不是测试用例文件（缺少 \"format\": \"kestrune-cases\"）");
    const json::value* version = parsed.parsed.member("version");
    // A missing version becomes -1 and meets the same refusal as 0; a version such as 2 is refused
    // as newer.
    const long number = version ? version->small_integer() : -1;
    if (number < 1) return refused("测试用例文件缺少有效的版本号");
    if (number > format_version)
        return refused("测试用例文件的版本 " + std::to_string(number) +
                       " 比本程序新，请用新版程序打开");
    const json::value* list = parsed.parsed.member("cases");
    if (!list || !list->items()) return refused("测试用例文件缺少 \"cases\" 数组");
    std::vector<test_case> read;
    read.reserve(list->items()->size());
    // One bad case refuses the whole file; the position counts from 1, so a failure on the third
    // item reports 3.
    for (const json::value& item : *list->items()) {
        std::string why;
        std::optional<test_case> one = read_case(item, why);
        if (!one) return refused("第 " + std::to_string(read.size() + 1) + " 个用例有误：" + why);
        read.push_back(std::move(*one));
    }
    return {std::move(read), {}};
}

}  // namespace kestrune::cases
