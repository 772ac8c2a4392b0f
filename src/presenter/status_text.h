// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <search/run/search_request.h>
#include <search/search_options.h>

#include <string>
#include <string_view>

#include "search_view.h"

namespace kestrune::presenter {

/// The caption of `button` for the option value `on`, e.g. "即时执行：真".
[[nodiscard]] std::string_view caption(option_button button, bool on);

/// The status line's text for `status`, e.g. "共 3 处匹配", or for a pattern that does not
/// compile "表达式错误：第 2 个字符处，范围 z-a 的起点大于终点" (the parser's explanation; the
/// matcher's error code worded where there is none). The place counts characters as the user
/// sees them: code points, from 1, so a Chinese character or an emoji is one character.
/// With `kept_lines`, the pattern did not compile and the list and marks, drawn dimmed, still
/// show the last pattern that compiled: the text says so after the error.
[[nodiscard]] std::string status_text(const search::run_status& status, bool kept_lines = false);

/// What the status line's tooltip shows for `status`: the whole status text, and for a compile
/// error or a run cut short, the matcher's own message below it.
[[nodiscard]] std::string status_details(const search::run_status& status, bool kept_lines = false);

/// The short Chinese wording of a compile error's code, e.g. "缺少右括号".
[[nodiscard]] std::string_view compile_error_text(search::error_code code);

/// The status line's text when a picked match belongs to a text changed since its run.
inline constexpr std::string_view text_changed_text = "文本已更改，请按“执行”重新匹配";

// What is shown belongs to what is typed: the status line says when the list and the marks
// show something other than the boxes hold now.

/// Said after a compile error while the list and marks still show the last pattern that compiled.
inline constexpr std::string_view kept_lines_text = "列表和标记仍属上一个编译成功的表达式";
/// With instant run off, after an edit of the text box, and of the pattern box.
inline constexpr std::string_view text_edited_text =
    "文本已更改，列表仍属修改前的文本；按“执行”匹配新文本";
inline constexpr std::string_view pattern_edited_text =
    "正则表达式已更改，列表和标记仍属修改前的表达式；按“执行”匹配新表达式";
/// While an Execute waits for the file being loaded.
inline constexpr std::string_view run_after_load_text = "文件载入后执行";

/// The status line at start when the session of the last close can be brought back, and its
/// tooltip, which says how.
inline constexpr std::string_view restore_offer_text = "按 Ctrl+Shift+T 恢复上次的会话";
inline constexpr std::string_view restore_offer_details =
    "上次关闭时的正则表达式、选项和文本已保存。按 Ctrl+Shift+T，或在正则表达式框的右键菜单中"
    "选择“恢复上次的会话”，即可恢复。";
/// The status line after a restore whose text was too large to be kept.
inline constexpr std::string_view text_left_out_text = "已恢复上次的会话；文本超过 10 MB，没有保存";

/// The status line's text while a run is still searching, e.g.
/// "正在搜索…已完成 42%，已找到 1234 处匹配".
[[nodiscard]] std::string progress_text(const search::progress_snapshot& progress);

}  // namespace kestrune::presenter
