// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "parser.h"

namespace kestrune::syntax::detail {

// Maps each error kind to a fixed Chinese message for the user. Kinds whose message names the
// offending item splice detail in, such as the range, class name, character name, group number or
// group name that the caller passes.
std::string message_for(error_kind kind, const std::string& detail) {
    switch (kind) {
        case error_kind::invalid_utf8:
            return "表达式不是有效的 UTF-8 文本";
        case error_kind::unclosed_group:
            return "左括号缺少对应的右括号";
        case error_kind::unmatched_close:
            return "右括号没有对应的左括号";
        case error_kind::unclosed_set:
            return "方括号缺少对应的右方括号";
        // The reversed range is shown as the caller wrote it, inside the sentence saying its start
        // is greater than its end. An empty detail simply leaves that gap between the words empty.
        case error_kind::reversed_range: {
            std::string range = detail;
            return "范围 " + range + " 的起点大于终点";
        }
        case error_kind::class_in_range:
            return "此处的“-”不能组成字符范围";
        case error_kind::unknown_class:
            // These messages append detail right after the fixed text, so whatever the caller
            // gives appears verbatim at the end.
            return "未知的字符类 " + detail;
        case error_kind::unknown_character_name:
            return "未知的字符名称 " + detail;
        case error_kind::nothing_to_repeat:
            return "重复符号前没有可重复的内容";
        case error_kind::bad_repeat_bounds:
            return "重复次数的下限大于上限";
        case error_kind::trailing_backslash:
            return "反斜杠后缺少要转义的字符";
        case error_kind::bad_escape:
            return "转义序列无效";
        case error_kind::missing_group:
            return "引用了不存在的分组 " + detail;
        case error_kind::missing_name:
            return "没有名为 " + detail + " 的分组";
        case error_kind::bad_group_syntax:
            return "(?…) 写法无效";
        case error_kind::bad_verb:
            return "(*…) 写法无效";
        case error_kind::empty_assertion:
            return "断言或原子组的内容为空";
        case error_kind::variable_lookbehind:
            return "后顾断言的长度必须固定";
        case error_kind::conditional_branches:
            return "条件分组最多只能有两个分支";
        case error_kind::define_branches:
            return "DEFINE 分组中不能使用“|”";
        case error_kind::repeated_condition:
            return "条件分组的条件不能重复";
        case error_kind::missing_recursion_target:
            return "递归引用了不存在的分组 " + detail;
        case error_kind::endless_recursion:
            return "递归在读入任何字符之前再次进入自身";
        case error_kind::too_deep:
            return "括号嵌套过深";
        case error_kind::unterminated_quote:
            return "\\Q…\\E 中的反斜杠不完整";
    }
    // Reached only when kind holds a value outside the listed enumerators, since every listed case
    // returns. It gives a generic invalid-syntax message.
    return "写法无效";
}

}  // namespace kestrune::syntax::detail
