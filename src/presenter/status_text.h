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

/// The status line's text for `status`, e.g. "共 3 处匹配".
[[nodiscard]] std::string status_text(const search::run_status& status);

/// The status line's text while a run is still searching, e.g.
/// "正在搜索…已完成 42%，已找到 1234 处匹配".
[[nodiscard]] std::string progress_text(const search::progress_snapshot& progress);

}  // namespace kestrune::presenter
