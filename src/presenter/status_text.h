// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include <search/request_runner.h>
#include <search/search_request.h>

#include "search_view.h"

namespace kestrune::presenter {

/// The caption of `button` for the option value `on`, e.g. "即时执行：真".
[[nodiscard]] std::string_view caption(option_button button, bool on);

/// The status line's text for `status`, e.g. "共 3 处匹配", or for a pattern that does not
/// compile "表达式错误：第 5 个字符处缺少右括号". The place counts characters as the user sees
/// them: code points, from 1, so a Chinese character or an emoji is one character.
[[nodiscard]] std::string status_text(const search::run_status& status);

/// What the status line's tooltip shows for `status`: the whole status text, and for a compile
/// error or a run cut short, the matcher's own message below it.
[[nodiscard]] std::string status_details(const search::run_status& status);

/// The short Chinese wording of a compile error's code, e.g. "缺少右括号".
[[nodiscard]] std::string_view compile_error_text(search::error_code code);

/// The status line's text when a picked match belongs to a text changed since its run.
inline constexpr std::string_view text_changed_text = "文本已更改，请按“执行”重新匹配";

/// The status line's text while a run is still searching, e.g.
/// "正在搜索…已完成 42%，已找到 1234 处匹配".
[[nodiscard]] std::string progress_text(const search::progress_snapshot& progress);

}  // namespace kestrune::presenter
