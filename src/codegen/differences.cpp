// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <string_view>

#include "codegen.h"
#include "replacement.h"

namespace kestrune::codegen {

namespace {

using syntax::node;
using syntax::node_kind;

// Pairs a difference kind with its message text; text_for finds the row by scanning the table for
// the kind.
struct kind_text {
    difference_kind kind;
    std::string_view text;
};

// One row per kind: what the engine does, said after its name.
constexpr std::array<kind_text, 30> texts = {{
    {difference_kind::lookbehind, "不支持后行断言 (?<=…) (?<!…)"},
    {difference_kind::possessive, "不支持占有量词（*+ ++ ?+ {n,m}+）"},
    {difference_kind::atomic, "不支持原子组 (?>…)"},
    {difference_kind::inline_options, "不支持表达式内的选项，如 (?i) (?s) (?-m) (?x:…)"},
    {difference_kind::named_group, "不支持命名组 (?<名>…) 及按名引用"},
    {difference_kind::repeated_name, "不允许两个组同名"},
    {difference_kind::property, "不认识这个 Unicode 属性 \\p{…}"},
    {difference_kind::unicode_classes,
     "\\w \\d \\s \\b 和 [[:alpha:]] 等只认 ASCII 字符，汉字不算单词字符，全角数字不算数字"},
    {difference_kind::engine_class, "不认识这个字符类（如 \\h \\l \\u 或此程序特有的类名）"},
    {difference_kind::collation, "排序元素 [[.a.]] 和等价类 [[=a=]] 按本地化规则读，可能不同"},
    {difference_kind::bytes,
     "按字节读 UTF-8：\".\"、取反的集合和类、空匹配会落在一个汉字的字节中间"},
    {difference_kind::wide_literal,
     "按字节读 UTF-8：集合里或量词前的非 ASCII 字符只算最后一个字节"},
    {difference_kind::case_folding, "忽略大小写只认 ASCII 字母"},
    {difference_kind::dot_newline, "\".\" 不匹配换行符（此程序的 \".\" 匹配换行）"},
    {difference_kind::dollar_newline, "单行时 \"$\" 也匹配文本末尾换行符之前的位置"},
    {difference_kind::text_anchors, "不支持 \\A \\z \\Z"},
    {difference_kind::word_anchors, "不支持单词开头 \\< 和单词结尾 \\>"},
    {difference_kind::search_start, "不支持 \\G"},
    {difference_kind::keep_out, "不支持 \\K"},
    {difference_kind::newline_escape, "不支持 \\R"},
    {difference_kind::grapheme, "不支持 \\X"},
    {difference_kind::recursion, "不支持递归 (?R) (?1) (?&名)"},
    {difference_kind::conditional, "不支持条件分组 (?(…)…|…)"},
    {difference_kind::branch_reset, "不支持分支重置组 (?|…)"},
    {difference_kind::verb, "不支持回溯控制动词 (*FAIL) (*SKIP) 等"},
    {difference_kind::backreference_form, "只认 \\1 这样的反向引用，不认 \\g1 \\g{-1} \\k<名>"},
    {difference_kind::escape, "不认识这个字符转义（如 \\e \\a \\x{…} \\N{…} \\0 开头的八进制）"},
    {difference_kind::quoting, "不支持 \\Q…\\E 引用"},
    {difference_kind::comment, "不支持注释 (?#…) 和 x 选项下的空白与 # 注释"},
    {difference_kind::replacement, "不能表达替换格式中的这一部分"},
}};

// The engine name that opens each message. engine_name below gives the short form used to pick an
// engine by name. Any value outside the three enumerators gives "?".
std::string_view display_name(engine e) {
    switch (e) {
        case engine::boost:
            return "Boost";
        case engine::std_regex:
            return "std::regex";
        case engine::qt:
            return "QRegularExpression";
    }
    return "?";
}

// Builds a message from the display name, a full-width colon and the table text for the kind. The
// table is scanned in full and every matching row is appended, so a kind with no row yields just
// the name and colon. A cannot verdict adds a closing clause to the message.
std::string text_for(engine e, difference_kind kind, verdict how) {
    std::string text(display_name(e));
    text += "：";
    for (const kind_text& row : texts)
        if (row.kind == kind) text += row.text;
    if (how == verdict::cannot) text += "，无法生成等效代码";
    return text;
}

// ASCII hex digit test, used by the \xHH check in ecmascript_knows.
bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_ascii_alnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether ECMAScript reads a literal written as this escape as the same character.
bool ecmascript_knows(std::string_view written) {
    // Anything shorter than two bytes is not an escape, so ECMAScript cannot read it differently.
    if (written.size() < 2) return true;
    const char c = written[1];
    // A two-byte escape passes for t, n, v, f, r and 0, and for any escaped non-alphanumeric byte
    // such as "\." or "\(". Any other letter or digit, for example "\e" or "\a", fails.
    if (written.size() == 2)
        return c == 't' || c == 'n' || c == 'v' || c == 'f' || c == 'r' || c == '0' ||
               !is_ascii_alnum(c);
    // \x passes only with exactly two hex digits: "\x41" has size 4 and passes, while "\x{41}" has
    // size 6 and fails.
    if (c == 'x') return written.size() == 4 && is_hex(written[2]) && is_hex(written[3]);
    // Besides \x, only a three-byte control escape such as "\cA" passes. Longer forms fail, such
    // as the octal "\012", whose second byte is '0'.
    return c == 'c' && written.size() == 3;
}

// POSIX class names each engine knows inside a set.
constexpr std::array<std::string_view, 13> std_posix = {
    "alnum", "alpha", "blank", "cntrl", "digit",  "graph", "lower",
    "print", "punct", "space", "upper", "xdigit", "w"};
// Differs from std_posix by having "ascii" and "word" and lacking "w".
constexpr std::array<std::string_view, 14> pcre_posix = {
    "alnum", "alpha", "ascii", "blank", "cntrl", "digit", "graph",
    "lower", "print", "punct", "space", "upper", "word",  "xdigit"};

// The general categories PCRE2 knows by the short names ICU gives them too (the long names and
// Boost's own ones it reads differently or not at all).
constexpr std::array<std::string_view, 40> pcre_properties = {
    "any", "l&", "l",  "lu", "ll", "lt", "lm", "lo", "m",  "mn", "mc", "me", "n",  "nd",
    "nl",  "no", "p",  "pc", "pd", "ps", "pe", "pi", "pf", "po", "s",  "sm", "sc", "sk",
    "so",  "z",  "zs", "zl", "zp", "c",  "cc", "cf", "cs", "co", "cn", "lc"};

// Only A–Z are lowered, and every other byte passes unchanged. This makes the property lookup
// ignore ASCII case: "Lu" becomes "lu", which pcre_properties lists.
std::string lower_ascii(std::string_view name) {
    std::string lowered(name);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// Linear search that compares bytes exactly. judge_qt therefore lowers a property name before
// looking it up.
template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Judges every node of a parsed tree for one engine and collects at most one difference per kind.
// Construct it, then call run; run moves the collected list out.
class judge {
public:
    // Fills the parent index from each node's children list. A node that no node lists as a child
    // keeps parent 0. The tree is held by reference, so it must outlive the judge.
    judge(engine e, const syntax::tree& t) : m_engine(e), m_tree(t), m_parent(t.nodes.size(), 0) {
        for (std::uint32_t i = 0; i < t.nodes.size(); ++i)
            for (const std::uint32_t child : t.nodes[i].children) m_parent[child] = i;
    }

    // Records a difference with at most one entry per kind. A repeat can only raise differs to
    // cannot, which also rebuilds the text; the span of the first report is kept. A cannot is
    // never lowered to differs.
    void add(difference_kind kind, verdict how, const syntax::span& where) {
        for (difference& d : m_found) {
            if (d.kind != kind) continue;
            if (how == verdict::cannot && d.how != how) {
                d.how = how;
                d.text = text_for(m_engine, kind, how);
            }
            return;
        }
        // First report of this kind: its text and span come from this call.
        m_found.push_back({kind, how, text_for(m_engine, kind, how), where});
    }

    // The judge reports nothing for Boost. Other engines get each node judged in index order. The
    // list is then sorted stably by start byte, so notes follow the pattern's order, and entries
    // with equal starts keep the order they were found in.
    std::vector<difference> run() {
        if (m_engine == engine::boost) return {};
        for (std::uint32_t i = 0; i < m_tree.nodes.size(); ++i) {
            if (m_engine == engine::std_regex)
                judge_std(i);
            else
                judge_qt(i);
        }
        std::stable_sort(m_found.begin(), m_found.end(), [](const auto& a, const auto& b) {
            return a.where.byte_begin < b.where.byte_begin;
        });
        // Moving hands the list over without a copy; m_found is left moved-from.
        return std::move(m_found);
    }

private:
    // The pattern bytes of a node, cut from the tree's text using the node's byte offsets.
    [[nodiscard]] std::string_view written(const node& n) const {
        return std::string_view(m_tree.text)
            .substr(n.where.byte_begin, n.where.byte_end - n.where.byte_begin);
    }

    // True when "$" is judged as not multi-line: either the whole pattern is not multi-line or the
    // node carries the single_line_anchors flag.
    [[nodiscard]] bool single_line(const node& n) const {
        return !m_tree.root_options.multi_line || (n.flags & syntax::single_line_anchors);
    }

    // Text between a sequence's items that no node covers and that holds a backslash: the
    // `\Q` and `\E` around quoted characters.
    [[nodiscard]] bool quotes_between(const node& n) const {
        // from is the end of the bytes covered so far, starting at the sequence's own start.
        std::uint32_t from = n.where.byte_begin;
        for (const std::uint32_t child : n.children) {
            const auto& c = m_tree.at(child);
            // The gap before this child is measured relative to written(n), which begins at
            // n.where.byte_begin. Example: for "a\Qb\E" with children "a" at [0,1) and "b" at
            // [3,4), the gap [1,3) holds "\Q", so the result is true.
            if (c.where.byte_begin > from &&
                written(n)
                        .substr(from - n.where.byte_begin, c.where.byte_begin - from)
                        .find('\\') != std::string_view::npos)
                return true;
            // max keeps from from moving backwards when a child ends before bytes already covered.
            from = std::max(from, c.where.byte_end);
        }
        // The tail after the last child is checked too, which is where a closing "\E" sits.
        return n.where.byte_end > from &&
               written(n).substr(from - n.where.byte_begin).find('\\') != std::string_view::npos;
    }

    // std::regex (ECMAScript, byte-wise) rules, one case per node kind. Kinds not named in the
    // switch raise nothing.
    void judge_std(std::uint32_t index) {
        const node& n = m_tree.at(index);
        // Used only for literals, to tell whether a non-ASCII character sits in a set, in a range
        // or under a quantifier.
        const node& parent = m_tree.at(m_parent[index]);
        const auto cannot = [&](difference_kind k) { add(k, verdict::cannot, n.where); };
        const auto differs = [&](difference_kind k) { add(k, verdict::differs, n.where); };
        switch (n.kind) {
            case node_kind::sequence:
                if (quotes_between(n)) cannot(difference_kind::quoting);
                break;
            case node_kind::lookbehind:
                cannot(difference_kind::lookbehind);
                break;
            case node_kind::atomic:
                cannot(difference_kind::atomic);
                break;
            case node_kind::option_group:
            case node_kind::option_setting:
                cannot(difference_kind::inline_options);
                break;
            case node_kind::capture:
                if (!n.name.empty()) cannot(difference_kind::named_group);
                break;
            case node_kind::backreference: {
                const std::string_view w = written(n);
                // A reference by name cannot be written. Otherwise the written form must be a
                // backslash and a digit 1–9: "\1" passes, while "\g1" and "\g{-1}" fail on their
                // second byte.
                if (!n.name.empty())
                    cannot(difference_kind::named_group);
                else if (w.size() < 2 || w[1] < '1' || w[1] > '9')
                    cannot(difference_kind::backreference_form);
                break;
            }
            case node_kind::property:
                cannot(difference_kind::property);
                break;
            case node_kind::char_class:
                // Of the class escapes, only \d, \w and \s exist in ECMAScript, and there they
                // cover ASCII only; any other class name is refused. A negated class such as \D
                // can also match a lone byte of a multibyte character.
                if (n.name == "d" || n.name == "w" || n.name == "s")
                    differs(difference_kind::unicode_classes);
                else
                    cannot(difference_kind::engine_class);
                if (n.negated) differs(difference_kind::bytes);
                break;
            case node_kind::word_boundary:
            case node_kind::not_word_boundary:
                // A word boundary depends on \w, which ECMAScript limits to ASCII.
                differs(difference_kind::unicode_classes);
                break;
            case node_kind::posix_class:
                // Names that std::regex knows keep their ASCII meaning; any other name is refused.
                if (listed(std_posix, n.name))
                    differs(difference_kind::unicode_classes);
                else
                    cannot(difference_kind::engine_class);
                break;
            case node_kind::equivalence:
            case node_kind::collating:
                differs(difference_kind::collation);
                break;
            case node_kind::any_char:
                // An any-character node written as something other than "." is an escape form, and
                // ECMAScript has no such escape.
                if (written(n) != ".") cannot(difference_kind::escape);
                // Without dot_skips_newline, this program's dot matches a newline, which
                // ECMAScript's dot does not.
                if (!(n.flags & syntax::dot_skips_newline)) differs(difference_kind::dot_newline);
                // Every dot can match a single byte of a multibyte UTF-8 character.
                differs(difference_kind::bytes);
                break;
            case node_kind::set:
                // A negated set can likewise match one byte of a multibyte character.
                if (n.negated) differs(difference_kind::bytes);
                break;
            case node_kind::quantifier:
                if (n.possessive) cannot(difference_kind::possessive);
                // A quantifier that allows zero repeats can produce empty matches, which the
                // byte-wise search can place between the bytes of one character.
                if (n.min == 0) differs(difference_kind::bytes);
                break;
            case node_kind::literal:
                // A code point above 0x7F becomes several bytes for ECMAScript. Inside a set or
                // range, or under a quantifier, only its last byte counts: in "é+", only the
                // second byte of é is repeated.
                if (n.value > 0x7F &&
                    (parent.kind == node_kind::quantifier || parent.kind == node_kind::set ||
                     parent.kind == node_kind::set_range))
                    cannot(difference_kind::wide_literal);
                // ECMAScript's icase folds ASCII letters only, so non-ASCII literals under
                // ignore-case can differ.
                if (n.value > 0x7F && (n.flags & syntax::ignore_case))
                    differs(difference_kind::case_folding);
                // An escaped literal must be one that ECMAScript reads as the same character (see
                // ecmascript_knows).
                if (written(n).starts_with('\\') && !ecmascript_knows(written(n)))
                    cannot(difference_kind::escape);
                break;
            case node_kind::text_start:
            case node_kind::text_end:
            case node_kind::text_end_newline:
                cannot(difference_kind::text_anchors);
                break;
            case node_kind::word_start:
            case node_kind::word_end:
                cannot(difference_kind::word_anchors);
                break;
            case node_kind::search_start:
                cannot(difference_kind::search_start);
                break;
            case node_kind::keep_out:
                cannot(difference_kind::keep_out);
                break;
            case node_kind::newline:
                cannot(difference_kind::newline_escape);
                break;
            case node_kind::grapheme:
                cannot(difference_kind::grapheme);
                break;
            case node_kind::recursion:
                cannot(difference_kind::recursion);
                break;
            case node_kind::conditional:
                cannot(difference_kind::conditional);
                break;
            case node_kind::branch_reset:
                cannot(difference_kind::branch_reset);
                break;
            case node_kind::verb:
                cannot(difference_kind::verb);
                break;
            case node_kind::comment:
                cannot(difference_kind::comment);
                break;
            default:
                break;
        }
    }

    // Qt (PCRE2) rules. These reject fewer constructs than the std rules, and the only case that
    // raises a differs verdict is a "$" judged not multi-line.
    void judge_qt(std::uint32_t index) {
        const node& n = m_tree.at(index);
        const auto cannot = [&](difference_kind k) { add(k, verdict::cannot, n.where); };
        switch (n.kind) {
            case node_kind::capture:
                // A named group whose name is shared by another capture node is refused. Every
                // named capture rescans all nodes; add keeps only the first report.
                if (!n.name.empty() &&
                    std::count_if(m_tree.nodes.begin(), m_tree.nodes.end(), [&](const node& o) {
                        return o.kind == node_kind::capture && o.name == n.name;
                    }) > 1)
                    cannot(difference_kind::repeated_name);
                break;
            case node_kind::property:
                // The name is lowered first, so "Lu" and "LU" both pass. A long name such as
                // "Letter" is not listed and is refused.
                if (!listed(pcre_properties, lower_ascii(n.name)))
                    cannot(difference_kind::property);
                break;
            case node_kind::char_class:
                if (n.name == "l" || n.name == "u") cannot(difference_kind::engine_class);
                break;
            case node_kind::posix_class:
                if (!listed(pcre_posix, n.name)) cannot(difference_kind::engine_class);
                break;
            case node_kind::equivalence:
            case node_kind::collating:
                cannot(difference_kind::collation);
                break;
            case node_kind::any_char:
                if (written(n) != ".") cannot(difference_kind::escape);
                break;
            case node_kind::literal:
                // Only literals written as a \N escape are refused.
                if (written(n).starts_with("\\N")) cannot(difference_kind::escape);
                break;
            case node_kind::line_end:
                // Where "$" is judged not multi-line, PCRE2 also matches it before a newline that
                // ends the text.
                if (single_line(n)) add(difference_kind::dollar_newline, verdict::differs, n.where);
                break;
            case node_kind::word_start:
            case node_kind::word_end:
                cannot(difference_kind::word_anchors);
                break;
            default:
                break;
        }
    }

    engine m_engine;
    // Held by reference; the tree must outlive the judge.
    const syntax::tree& m_tree;
    // Parent index of each node, filled by the constructor.
    std::vector<std::uint32_t> m_parent;
    // Differences found so far, at most one per kind, kept in the order found until run sorts
    // them.
    std::vector<difference> m_found;
};

}  // namespace

// Short engine names; engine_named maps them back.
std::string_view engine_name(engine e) {
    switch (e) {
        case engine::boost:
            return "boost";
        case engine::std_regex:
            return "std";
        case engine::qt:
            return "qt";
    }
    return "?";
}

// Tries each engine's short name, comparing exactly: "boost" gives engine::boost, while "Boost" or
// an unknown name gives nullopt.
std::optional<engine> engine_named(std::string_view name) {
    for (const engine e : {engine::boost, engine::std_regex, engine::qt})
        if (engine_name(e) == name) return e;
    return std::nullopt;
}

std::vector<difference> differences(engine e, const syntax::tree& t,
                                    const std::optional<std::string>& replacement) {
    std::vector<difference> found = judge(e, t).run();
    // Without a replacement, the node differences are the whole result.
    if (!replacement) return found;
    // A format the program refuses (a group the pattern lacks: "$10" with fewer groups) would
    // give another text in any engine's code, Boost's included.
    if (const std::string fault = replacement_fault(*replacement, t); !fault.empty()) {
        // A malformed format is reported with the program's own fault text and an empty span. It
        // is appended after the sort, so it comes last.
        found.push_back(
            {difference_kind::replacement, verdict::cannot, "替换格式有误：" + fault, {}});
    } else if (e != engine::boost && !read_replacement(*replacement, t)) {
        found.push_back({difference_kind::replacement,
                         verdict::cannot,
                         text_for(e, difference_kind::replacement, verdict::cannot),
                         {}});
    }
    return found;
}

}  // namespace kestrune::codegen
