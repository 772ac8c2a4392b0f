// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "explanation.h"

#include <syntax/describe.h>
#include <unicode/utf8.h>

#include <utility>

#include "diagram_labels.h"

namespace kestrune::explain {

using syntax::node;
using syntax::node_kind;
using syntax::tree;

namespace {

// Rejects C0 controls, DEL, surrogates and anything past U+10FFFF. Space (0x20) and the C1
// controls 0x80–0x9F pass.
bool printable(char32_t c) {
    return c >= 0x20 && c != 0x7f && c <= 0x10ffff && !(c >= 0xd800 && c <= 0xdfff);
}

bool ignores_case(const node& n) {
    return (n.flags & syntax::ignore_case) != 0;
}

/// A run of plain characters reads as one line of text: literals one after the other in a
/// sequence, printable, with the same case option.
bool joins(const node& previous, const node& next) {
    // Tests only two neighbours. add_sequence extends a run one pair at a time, so every adjacent
    // pair in a run must join.
    return previous.kind == node_kind::literal && next.kind == node_kind::literal &&
           printable(previous.value) && printable(next.value) &&
           ignores_case(previous) == ignores_case(next);
}

std::string root_text(const tree& t) {
    std::string text = "整个表达式：";
    text += t.root_options.case_sensitive ? "区分大小写" : "不区分大小写（程序选项）";
    text += t.root_options.multi_line ? "，多行模式：「^」「$」也匹配每行首尾"
                                      : "，单行模式：「^」「$」只匹配文本首尾";
    text += "，「.」包括换行";
    return text;
}

std::string any_text(const node& n) {
    // An explicit (?-s) is checked before (?s). With neither flag set, the text describes the
    // program's default.
    if (n.flags & syntax::dot_skips_newline) return "除换行外的任一字符（(?-s)）";
    if (n.flags & syntax::dot_matches_newline) return "任一字符，包括换行（(?s)）";
    return "任一字符，包括换行（本程序默认）";
}

/// "^" and "$" match only at the text's ends: under "(?-m)", or the program's single-line option.
bool single_line(const tree& t, const node& n) {
    // True whenever the program's own option is single-line. Under the multi-line option, it is
    // true only for nodes carrying the (?-m) flag.
    return !t.root_options.multi_line || (n.flags & syntax::single_line_anchors) != 0;
}

std::string group_name(const node& n) {
    return n.name.empty() ? std::string() : "「" + n.name + "」";
}

// The line's words for a node; `branch` numbers an alternation's branches from 1 (0: none).
std::string text_of(const tree& t, const node& n, std::size_t branch) {
    const bool has_children = !n.children.empty();
    // The colon is added only for nodes with children, because their deeper lines follow it.
    const std::string colon = has_children ? "：" : "";
    switch (n.kind) {
        case node_kind::pattern:
            return root_text(t);
        case node_kind::alternation:
            return "以下 " + std::to_string(n.children.size()) + " 个分支任选其一：";
        case node_kind::sequence:
            // An alternation's branch is named by its number. An empty branch says it always
            // matches.
            if (branch != 0)
                return "分支 " + std::to_string(branch) +
                       (has_children ? "：" : "：空（总能匹配）");
            return has_children ? "依次匹配：" : "空（总能匹配）";
        case node_kind::any_char:
            return any_text(n);
        case node_kind::line_start:
            return single_line(t, n) ? "文本开头（单行模式）" : syntax::describe(t, n);
        case node_kind::line_end:
            return single_line(t, n) ? "文本结尾（单行模式）" : syntax::describe(t, n);
        case node_kind::capture:
            return "捕获组 " + std::to_string(n.number) + group_name(n) + colon;
        case node_kind::non_capture:
            return "非捕获组" + colon;
        case node_kind::atomic:
            return "原子组（匹配后不回溯）" + colon;
        case node_kind::branch_reset:
            return "分支重置组（各分支的组号从同一处开始）" + colon;
        case node_kind::lookahead:
            return n.negated ? "否定前瞻断言：后面不能是" : "前瞻断言：后面必须是";
        case node_kind::lookbehind:
            return n.negated ? "否定后顾断言：前面不能是" : "后顾断言：前面必须是";
        case node_kind::option_group:
            return "选项组 (?" + n.name + ")，组内" + option_words(n.name) + colon;
        case node_kind::option_setting:
            return "选项 (?" + n.name + ")：此后直到所在组结束，" + option_words(n.name);
        case node_kind::conditional:
            return "条件分组：";
        case node_kind::quantifier:
            return "重复" + syntax::describe(t, n) + colon;
        case node_kind::set:
            return (n.negated ? "不在以下集合中的任一字符" : "以下集合中的任一字符") + colon;
        case node_kind::comment:
            return "注释（不参与匹配）";
        default:
            return syntax::describe(t, n);
    }
}

// Builds the explanation depth first, appending one line per visited node (or per run of plain
// characters) in the order it visits them.
struct walker {
    const tree& t;
    std::vector<line> lines;

    void add(std::uint32_t index, unsigned depth, std::size_t branch) {
        const node& n = t.at(index);
        // A sequence of one item outside an alternation says nothing of its own.
        if (n.kind == node_kind::sequence && branch == 0 && n.children.size() == 1) {
            add(n.children.front(), depth, 0);
            return;
        }
        lines.push_back({index, depth, text_of(t, n, branch), n.where});
        if (n.kind == node_kind::sequence) {
            add_sequence(n, depth + 1);
            return;
        }
        const bool branches = n.kind == node_kind::alternation;
        for (std::size_t i = 0; i < n.children.size(); ++i) {
            // Records where the child's first line will land, so the conditional's prefix goes on
            // that line rather than on a deeper one.
            const std::size_t first = lines.size();
            add(n.children[i], depth + 1, branches ? i + 1 : 0);
            // A conditional's children: the condition, then what it matches when it holds and
            // when it does not.
            if (n.kind == node_kind::conditional && i > 0)
                lines[first].text.insert(0, i == 1 ? "成立时：" : "否则：");
        }
    }

    // Writes the sequence's items at `depth`. A run of plain characters becomes one line "文字「…」",
    // and its case note comes from the run's first character. The line's span runs from the first
    // character's start to the last character's end.
    void add_sequence(const node& sequence, unsigned depth) {
        const auto& items = sequence.children;
        for (std::size_t i = 0; i < items.size();) {
            std::size_t end = i + 1;
            while (end < items.size() && joins(t.at(items[end - 1]), t.at(items[end]))) ++end;
            if (end - i < 2) {
                add(items[i], depth, 0);
                i = end;
                continue;
            }
            const node& first = t.at(items[i]);
            std::string text = "文字「";
            for (std::size_t k = i; k < end; ++k) detail::append_utf8(text, t.at(items[k]).value);
            text += ignores_case(first) ? "」（不区分大小写）" : "」";
            syntax::span where = first.where;
            const syntax::span& last = t.at(items[end - 1]).where;
            where.byte_end = last.byte_end;
            where.char_end = last.char_end;
            lines.push_back({items[i], depth, std::move(text), where});
            i = end;
        }
    }
};

}  // namespace

std::string option_words(std::string_view letters) {
    std::string words;
    // Letters before a '-' turn options on and letters after it turn them off. Unknown letters are
    // skipped, and an empty string gives empty words. For "m-x" the result is
    // "「^」「$」也匹配每行首尾；空白照常匹配".
    bool on = true;
    for (const char letter : letters) {
        if (letter == '-') {
            on = false;
            continue;
        }
        std::string_view word;
        switch (letter) {
            case 'i':
                word = on ? "不区分大小写" : "区分大小写";
                break;
            case 'm':
                word = on ? "「^」「$」也匹配每行首尾" : "「^」「$」只匹配文本首尾";
                break;
            case 's':
                word = on ? "「.」包括换行" : "「.」不含换行";
                break;
            case 'x':
                word = on ? "忽略空白和 # 注释" : "空白照常匹配";
                break;
            default:
                continue;
        }
        if (!words.empty()) words += "；";
        words += word;
    }
    return words;
}

std::vector<line> explain(const tree& t) {
    walker w{t, {}};
    // Node 0 is the root pattern. It starts at depth 0 and belongs to no branch.
    w.add(0, 0, 0);
    return std::move(w.lines);
}

std::optional<std::size_t> line_at(const std::vector<line>& lines, std::uint32_t position) {
    std::optional<std::size_t> inside;
    std::optional<std::size_t> ending;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const syntax::span& s = lines[i].where;
        // Among spans that hold the character after the caret, the deepest wins, and on equal
        // depth the later line wins.
        if (s.char_begin <= position && position < s.char_end) {
            if (!inside || lines[i].depth >= lines[*inside].depth) inside = i;
        } else if (s.char_end == position && s.char_begin < position) {
            if (!ending || lines[i].depth >= lines[*ending].depth) ending = i;
        }
    }
    if (inside) return inside;
    if (ending) return ending;
    if (lines.empty()) return std::nullopt;
    // Otherwise the first line, which is the root's, is returned.
    return 0;
}

}  // namespace kestrune::explain
