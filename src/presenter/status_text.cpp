// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "status_text.h"

#include <algorithm>

namespace kestrune::presenter {

namespace {

namespace rc = boost::regex_constants;

// Errors about the pattern as a whole: no place is named for them.
bool hasNoPlace(search::error_code code) {
    // For these codes the error character is ignored even when it is set.
    switch (code) {
        case rc::error_space:
        case rc::error_size:
        case rc::error_empty:
        case rc::error_complexity:
        case rc::error_stack:
            return true;
        default:
            return false;
    }
}

std::string compile_error_status(const search::run_status& status) {
    std::string text = "表达式错误：";
    // error_character counts from 0 and is negative when there is no place, so 0 reads as "第 1
    // 个字符处".
    if (!status.explanation.empty()) {
        // The parser's own words for the fault, after the place of the construct at fault.
        if (status.error_character >= 0)
            text += "第 " + std::to_string(status.error_character + 1) + " 个字符处，";
        return text + status.explanation;
    }
    std::string_view wording = compile_error_text(status.code);
    // A wording that starts with "的" reads on from the place. For example, error_badbrace at
    // character 3 gives "表达式错误：第 4 个字符处的花括号内容无效". Without a place the "的" is dropped, giving
    // "表达式错误：花括号内容无效".
    if (status.error_character >= 0 && !hasNoPlace(status.code)) {
        text += "第 " + std::to_string(status.error_character + 1) + " 个字符处";
    } else if (wording.starts_with("的")) {
        wording.remove_prefix(std::string_view("的").size());  // "…处的" has no place to follow
    }
    return text.append(wording);
}

std::string cut_short_status(const search::run_status& status) {
    std::string text;
    // These are the same codes that can end a compile, but here the matcher stopped partway
    // through a run. Any other code gets the general wording.
    switch (status.code) {
        case rc::error_complexity:
        case rc::error_stack:
            text = "匹配过于复杂";
            break;
        case rc::error_space:
            text = "内存不足";
            break;
        case rc::error_size:
            text = "文本过大";
            break;
        default:
            text = "匹配出错";
            break;
    }
    // A count of 0 gets its own wording instead of "第 0 处".
    if (status.match_count == 0) return text + "，未找到匹配即已停止";
    return text + "，已在第 " + std::to_string(status.match_count) + " 处匹配后停止";
}

}  // namespace

// Each caption is a string literal, so the returned view stays valid after the call. A button
// outside the three gives an empty view.
std::string_view caption(option_button button, bool on) {
    switch (button) {
        case option_button::instant_run:
            return on ? "即时执行：真" : "即时执行：假";
        case option_button::multi_line:
            return on ? "多行模式：真" : "多行模式：假";
        case option_button::case_sensitive:
            return on ? "区分大小写：真" : "区分大小写：假";
    }
    return {};
}

std::string_view compile_error_text(search::error_code code) {
    switch (code) {
        case rc::error_bad_pattern:
            return "的写法无效";
        case rc::error_collate:
            return "的字符名称无效";
        case rc::error_ctype:
            return "的字符类或字符范围无效";
        case rc::error_escape:
            return "的转义序列不完整或无效";
        case rc::error_backref:
            return "引用了不存在的分组";
        case rc::error_brack:
            return "缺少右方括号";
        case rc::error_paren:
            return "缺少右括号";
        case rc::error_brace:
            return "缺少右花括号";
        case rc::error_badbrace:
            return "的花括号内容无效";
        case rc::error_range:
            return "的字符范围终点无效";
        case rc::error_space:
            return "内存不足";
        case rc::error_badrepeat:
            return "的重复符号前没有可重复的内容";
        case rc::error_end:
            return "表达式意外结束";
        case rc::error_size:
            return "表达式过长";
        case rc::error_right_paren:
            return "的右括号没有对应的左括号";
        case rc::error_empty:
            return "表达式为空";
        case rc::error_complexity:
            return "表达式过于复杂";
        case rc::error_stack:
            return "表达式嵌套过深";
        case rc::error_perl_extension:
            return "的 (?…) 写法无效";
        // Codes that are not compile faults fall through to the general wording, as does any code
        // not listed here.
        case rc::error_ok:
        case rc::error_no_match:
        case rc::error_unknown:
            break;
    }
    return "无法编译";
}

std::string status_text(const search::run_status& status, bool kept_lines) {
    using kind = search::run_status::kind;
    switch (status.what) {
        case kind::matches:
            return "共 " + std::to_string(status.match_count) + " 处匹配";
        case kind::compile_error:
            // kept_lines only changes the compile-error text; every other kind ignores it.
            if (kept_lines)
                return compile_error_status(status) + "；" + std::string(kept_lines_text);
            return compile_error_status(status);
        case kind::cut_short:
            return cut_short_status(status);
        case kind::cancelled:
            return "搜索已取消";
        case kind::no_pattern:
            return "请输入正则表达式";
        case kind::no_text:
            return "文本为空";
    }
    return {};
}

std::string status_details(const search::run_status& status, bool kept_lines) {
    std::string details = status_text(status, kept_lines);
    // The matcher's message goes on its own line, and only when there is one.
    if (!status.message.empty()) details += "\n" + status.message;
    return details;
}

std::string progress_text(const search::progress_snapshot& progress) {
    // Whole percent, never 100 before the outcome is in.
    std::size_t percent = 0;
    // With 500 of 1000 bytes done this shows 50%. The cap at 99 keeps a finished scan from reading
    // 100% before the outcome arrives, and an empty text shows 0%.
    if (progress.text_bytes > 0)
        percent = std::min<std::size_t>(99, progress.bytes_done * 100 / progress.text_bytes);
    return "正在搜索…已完成 " + std::to_string(percent) + "%，已找到 " +
           std::to_string(progress.matches) + " 处匹配";
}

}  // namespace kestrune::presenter
