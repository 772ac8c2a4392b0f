// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "describe.h"

#include <array>
#include <cstdio>
#include <utility>

#include "utf8.h"

namespace kestrune::syntax {

namespace {

// Turns parse-tree nodes into short listing names and Chinese descriptions, and prints a whole
// tree one node a line. The kinds table gives each kind a name and, for kinds that need no node
// details, a fixed description. describe builds every other text from the node's own fields
// (value, name, number, min and max, flags) and falls back to the table's wording otherwise.
// print_tree walks from node 0 and calls kind_name and describe for each node it reaches.
struct kind_text {
    node_kind kind;
    std::string_view name;
    std::string_view chinese;
};

// One row per kind: its listing name and its Chinese wording where that needs no details.
constexpr std::array<kind_text, 43> kinds = {{
    {node_kind::pattern, "pattern", "整个表达式"},
    {node_kind::alternation, "alternation", "多选一"},
    {node_kind::sequence, "sequence", "依次匹配"},
    {node_kind::literal, "literal", ""},
    {node_kind::any_char, "any", "任一字符"},
    {node_kind::char_class, "class", ""},
    {node_kind::property, "property", ""},
    {node_kind::set, "set", ""},
    {node_kind::set_range, "range", ""},
    {node_kind::posix_class, "posix-class", ""},
    {node_kind::equivalence, "equivalence", ""},
    {node_kind::collating, "collating", ""},
    {node_kind::grapheme, "grapheme", "一个完整的字素（字符及其组合符号）"},
    {node_kind::newline, "newline", "任一换行序列"},
    {node_kind::keep_out, "keep-out", "此前匹配的部分不计入结果"},
    {node_kind::line_start, "line-start", ""},
    {node_kind::line_end, "line-end", ""},
    {node_kind::text_start, "text-start", "文本开头"},
    {node_kind::text_end, "text-end", "文本结尾"},
    {node_kind::text_end_newline, "text-end-newline", "文本结尾（或结尾的换行之前）"},
    {node_kind::search_start, "search-start", "上次匹配结束处"},
    {node_kind::word_boundary, "word-boundary", "单词边界"},
    {node_kind::not_word_boundary, "not-word-boundary", "非单词边界"},
    {node_kind::word_start, "word-start", "单词开头"},
    {node_kind::word_end, "word-end", "单词结尾"},
    {node_kind::capture, "capture", ""},
    {node_kind::non_capture, "group", "非捕获组"},
    {node_kind::branch_reset, "branch-reset", "分支重置组（各分支的组号从同一处开始）"},
    {node_kind::atomic, "atomic", "原子组（不回溯）"},
    {node_kind::lookahead, "lookahead", ""},
    {node_kind::lookbehind, "lookbehind", ""},
    {node_kind::option_group, "option-group", ""},
    {node_kind::option_setting, "option-setting", ""},
    {node_kind::comment, "comment", "注释"},
    {node_kind::conditional, "conditional", "条件分组"},
    {node_kind::condition_group, "condition-group", ""},
    {node_kind::condition_name, "condition-name", ""},
    {node_kind::condition_recursion, "condition-recursion", ""},
    {node_kind::condition_define, "condition-define", "条件：仅定义（DEFINE），从不匹配"},
    {node_kind::recursion, "recursion", ""},
    {node_kind::backreference, "backreference", ""},
    {node_kind::quantifier, "quantifier", ""},
    {node_kind::verb, "verb", ""},
}};

const kind_text& row(node_kind kind) {
    // This is a linear search over the 43 rows. A kind missing from the table falls back to the
    // first row, the pattern entry.
    for (const kind_text& k : kinds)
        if (k.kind == kind) return k;
    return kinds.front();
}

std::string code_point(char32_t c) {
    char hex[16];
    // %04X pads to at least four hex digits: 0x7 becomes "U+0007" and 0x1F600 becomes "U+1F600".
    // The 16 bytes hold the longest 32-bit value with its prefix and terminator.
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
    return hex;
}

// A character as the user would read it: itself when printable, else its code.
std::string shown(char32_t c) {
    // Control characters, DEL, surrogates and values past the last code point print as codes,
    // because they have no visible or valid UTF-8 form.
    if (c < 0x20 || c == 0x7f || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return code_point(c);
    // A space gets a word instead of quote marks around a blank.
    if (c == U' ') return "空格";
    std::string text = "“";
    append_utf8(text, c);
    return text + "”";
}

std::string class_text(std::string_view name, bool negated) {
    std::string_view what = name;
    // Names arrive lowercased from parse_escape, so a capital such as \D shares the text for "d"
    // and differs only through negated. A name not listed here is shown as it stands.
    if (name == "d")
        what = "数字（Unicode）";
    else if (name == "w")
        what = "单词字符（字母、数字、下划线，Unicode）";
    else if (name == "s")
        what = "空白字符";
    else if (name == "h")
        what = "水平空白";
    else if (name == "v")
        what = "垂直空白";
    else if (name == "l")
        what = "小写字母";
    else if (name == "u")
        what = "大写字母";
    return std::string(negated ? "任一非" : "任一") + std::string(what);
}

std::string count_text(const node& n) {
    std::string text;
    // The order of these tests matters. The usual shorthands are tried first, so {0,} reads as
    // zero or more rather than "at least 0", and {1,1} falls to the exactly case. {2,5} gives "2 到
    // 5 个".
    if (n.min == 0 && n.max == unbounded)
        text = "零个或多个";
    else if (n.min == 1 && n.max == unbounded)
        text = "一个或多个";
    else if (n.min == 0 && n.max == 1)
        text = "零个或一个";
    else if (n.max == unbounded)
        text = "至少 " + std::to_string(n.min) + " 个";
    else if (n.min == n.max)
        text = "恰好 " + std::to_string(n.min) + " 个";
    else
        text = std::to_string(n.min) + " 到 " + std::to_string(n.max) + " 个";
    // Possessive wins over the lazy flag, so a node with both set reads as possessive.
    if (n.possessive) return text + "，占有（不回溯）";
    return text + (n.lazy ? "，懒惰" : "，贪婪");
}

std::string group_ref(const node& n) {
    // A name takes priority over the number. Number 0 stands for the whole pattern, as a (?R)
    // recursion stores it.
    if (!n.name.empty()) return "名为 " + n.name + " 的组";
    if (n.number == 0) return "整个表达式";
    return "组 " + std::to_string(n.number);
}

}  // namespace

std::string_view kind_name(node_kind kind) {
    return row(kind).name;
}

std::string describe(const tree& t, const node& n) {
    // ignore_case only adds a note to literals and backreferences.
    const bool icase = (n.flags & ignore_case) != 0;
    switch (n.kind) {
        case node_kind::pattern:
            // The root node reads the tree's root options rather than its own flags.
            return std::string(t.root_options.case_sensitive ? "整个表达式，区分大小写"
                                                             : "整个表达式，不区分大小写") +
                   (t.root_options.multi_line ? "，多行模式" : "，单行模式");
        case node_kind::literal:
            return "字符 " + shown(n.value) + (icase ? "（不区分大小写）" : "");
        case node_kind::any_char:
            return (n.flags & dot_skips_newline) ? "除换行外的任一字符" : "任一字符（含换行）";
        case node_kind::char_class:
            return class_text(n.name, n.negated);
        case node_kind::property:
            return std::string(n.negated ? "不具有" : "具有") + " Unicode 属性 " + n.name +
                   " 的字符";
        case node_kind::set:
            return n.negated ? "不在集合中的任一字符" : "集合中的任一字符";
        case node_kind::set_range: {
            // A range's two children are its low and high endpoints, in that order.
            const node& low = t.at(n.children[0]);
            const node& high = t.at(n.children[1]);
            return "从 " + shown(low.value) + " 到 " + shown(high.value) + " 的任一字符";
        }
        case node_kind::posix_class:
            return std::string(n.negated ? "不属于" : "属于") + "字符类 " + n.name;
        case node_kind::equivalence:
            return "与 " + shown(n.value) + " 等价的字符";
        case node_kind::collating:
            // A two-character collating element shows both characters. value2 is 0 for a single
            // one.
            return "字符 " + shown(n.value) + (n.value2 ? shown(n.value2) : std::string());
        case node_kind::line_start:
            // With single_line_anchors set, ^ and $ read as text start and text end; otherwise
            // they read as line positions.
            return (n.flags & single_line_anchors) ? "文本开头"
                                                   : "行首（多行模式下也在每个换行之后）";
        case node_kind::line_end:
            return (n.flags & single_line_anchors) ? "文本结尾"
                                                   : "行尾（多行模式下也在每个换行之前）";
        case node_kind::capture:
            return "捕获组 " + std::to_string(n.number) +
                   (n.name.empty() ? "" : "（" + n.name + "）");
        case node_kind::lookahead:
            return n.negated ? "否定前瞻：后面不能是" : "前瞻：后面必须是";
        case node_kind::lookbehind:
            return n.negated ? "否定后顾：前面不能是" : "后顾：前面必须是";
        case node_kind::option_group:
            return "选项组 " + n.name;
        case node_kind::option_setting:
            return "设置选项 " + n.name + "，直到所在组结束";
        case node_kind::condition_group:
            return "条件：组 " + std::to_string(n.number) + " 已匹配";
        case node_kind::condition_name:
            return "条件：名为 " + n.name + " 的组已匹配";
        case node_kind::condition_recursion:
            if (!n.name.empty()) return "条件：正在递归进入名为 " + n.name + " 的组";
            if (n.number == 0) return "条件：正在递归";
            return "条件：正在递归进入组 " + std::to_string(n.number);
        case node_kind::recursion:
            return "递归匹配" + group_ref(n);
        case node_kind::backreference:
            return "反向引用" + group_ref(n) + (icase ? "（不区分大小写）" : "");
        case node_kind::quantifier:
            return count_text(n);
        case node_kind::verb:
            return "回溯控制 " + n.name;
        default:
            // Kinds whose text needs no node detail take the table's fixed wording.
            return std::string(row(n.kind).chinese);
    }
}

std::string print_tree(const tree& t) {
    std::string out;
    // Depth first, children in order; an explicit stack keeps deep patterns off the call stack.
    std::vector<std::pair<std::uint32_t, unsigned>> stack = {{0, 0}};
    while (!stack.empty()) {
        const auto [index, depth] = stack.back();
        stack.pop_back();
        const node& n = t.at(index);
        // Each line holds the depth, the kind name, the half-open character span and the
        // description.
        out += std::to_string(depth) + " " + std::string(kind_name(n.kind)) + " [" +
               std::to_string(n.where.char_begin) + "," + std::to_string(n.where.char_end) + ") " +
               describe(t, n) + "\n";
        // Children are pushed last first, so the first child is popped next and the output follows
        // source order. For children 3 and 4, 4 is pushed, then 3.
        for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
            stack.emplace_back(*it, depth + 1);
    }
    return out;
}

}  // namespace kestrune::syntax
