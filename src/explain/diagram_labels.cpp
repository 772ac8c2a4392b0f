// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagram_labels.h"

#include <syntax/describe.h>

namespace kestrune::explain {

using syntax::node;
using syntax::node_kind;
using syntax::tree;

namespace detail {

namespace {

// A class name outside the listed letters passes through unchanged. Negation only prefixes "非", so
// a negated "d" reads "非数字".
std::string class_label(const node& n) {
    std::string_view what = n.name;
    if (n.name == "d")
        what = "数字";
    else if (n.name == "w")
        what = "单词字符";
    else if (n.name == "s")
        what = "空白";
    else if (n.name == "h")
        what = "水平空白";
    else if (n.name == "v")
        what = "垂直空白";
    else if (n.name == "l")
        what = "小写字母";
    else if (n.name == "u")
        what = "大写字母";
    return std::string(n.negated ? "非" : "") + std::string(what);
}

// A name wins over a number and is shown in corner brackets. Number 0 stands for the whole
// expression. The numbered forms start with a space because label_of appends them straight to "引用"
// or "递归", giving e.g. "引用 组 2".
std::string group_ref(const node& n) {
    if (!n.name.empty()) return "「" + n.name + "」";
    if (n.number == 0) return " 整个表达式";
    return " 组 " + std::to_string(n.number);
}

}  // namespace

bool printable(char32_t c) {
    // Excludes space and every control character below it, DEL, anything past U+10FFFF and the
    // surrogate range, so only characters that can be drawn as they are pass.
    return c > 0x20 && c != 0x7f && c <= 0x10ffff && !(c >= 0xd800 && c <= 0xdfff);
}

box_style style_of(const node& n) {
    switch (n.kind) {
        case node_kind::literal:
            return box_style::text;
        case node_kind::any_char:
        case node_kind::char_class:
        case node_kind::property:
        case node_kind::grapheme:
        case node_kind::newline:
            return box_style::character;
        case node_kind::backreference:
        case node_kind::recursion:
            return box_style::reference;
        default:
            // Kinds not listed above are sorted by is_assertion into assertion or other boxes.
            return syntax::is_assertion(n.kind) ? box_style::assertion : box_style::other;
    }
}

std::string label_of(const tree& t, const node& n) {
    // Anchors read as text start or end when the pattern's root options lack multi-line or the
    // node carries single_line_anchors. With multi-line on and no such flag, line_start reads
    // "行首".
    const bool single = !t.root_options.multi_line || (n.flags & syntax::single_line_anchors) != 0;
    switch (n.kind) {
        case node_kind::literal: {
            // A literal that fails printable, such as a tab (0x09), gets describe's wording
            // instead of the raw character.
            if (!printable(n.value)) return syntax::describe(t, n);
            std::string text;
            append_utf8(text, n.value);
            return text;
        }
        case node_kind::any_char:
            return (n.flags & syntax::dot_skips_newline) ? "除换行外任一字符" : "任一字符";
        case node_kind::char_class:
            return class_label(n);
        case node_kind::property:
            return std::string(n.negated ? "非属性 " : "属性 ") + n.name;
        case node_kind::line_start:
            return single ? "文本开头" : "行首";
        case node_kind::line_end:
            return single ? "文本结尾" : "行尾";
        case node_kind::text_start:
            return "文本开头";
        case node_kind::text_end:
            return "文本结尾";
        case node_kind::text_end_newline:
            return "文本结尾（换行前）";
        case node_kind::search_start:
            return "上次匹配结束处";
        case node_kind::word_boundary:
            return "单词边界";
        case node_kind::not_word_boundary:
            return "非单词边界";
        case node_kind::word_start:
            return "单词开头";
        case node_kind::word_end:
            return "单词结尾";
        case node_kind::keep_out:
            return "结果从此开始";
        case node_kind::grapheme:
            return "字素";
        case node_kind::newline:
            return "换行序列";
        case node_kind::backreference:
            return "引用" + group_ref(n);
        case node_kind::recursion:
            return "递归" + group_ref(n);
        case node_kind::option_setting:
            return "(?" + n.name + ")";
        case node_kind::verb:
            return "(*" + n.name + ")";
        case node_kind::comment:
            return "注释";
        // Every kind without its own label here falls back to syntax::describe.
        default:
            return syntax::describe(t, n);
    }
}

}  // namespace detail

std::string loop_text(const node& q) {
    std::string text;
    // The checks run in order: unbounded, then exact, then optional, then a range. So min 0, max 1
    // gives "可选"; min 2, max 5 gives "2–5 次"; and min 0, max 0 is caught as exact and reads "0 次".
    if (q.max == syntax::unbounded)
        text = q.min == 0 ? "任意次" : "至少 " + std::to_string(q.min) + " 次";
    else if (q.min == q.max)
        text = std::to_string(q.min) + " 次";
    else if (q.min == 0 && q.max == 1)
        text = "可选";
    else
        text = std::to_string(q.min) + "–" + std::to_string(q.max) + " 次";
    // Possessive is checked first, so a quantifier marked both ways shows only "占有".
    if (q.possessive) return text + "，占有";
    if (q.lazy) return text + "，懒惰";
    return text;
}

}  // namespace kestrune::explain
