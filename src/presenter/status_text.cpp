// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "status_text.h"

#include <algorithm>

namespace kestrune::presenter {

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

std::string status_text(const search::run_status& status) {
    using kind = search::run_status::kind;
    const std::string count = std::to_string(status.match_count);
    switch (status.what) {
        case kind::matches:
            return "共 " + count + " 处匹配";
        case kind::compile_error:
            return "表达式错误：" + status.message;
        case kind::cut_short:
            return "匹配中途停止（" + status.message + "），已列出前 " + count + " 处匹配";
        case kind::cancelled:
            return "搜索已取消";
    }
    return {};
}

std::string progress_text(const search::progress_snapshot& progress) {
    // Whole percent, never 100 before the outcome is in.
    std::size_t percent = 0;
    if (progress.text_bytes > 0)
        percent = std::min<std::size_t>(99, progress.bytes_done * 100 / progress.text_bytes);
    return "正在搜索…已完成 " + std::to_string(percent) + "%，已找到 " +
           std::to_string(progress.matches) + " 处匹配";
}

}  // namespace kestrune::presenter
