// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "search_view.h"

namespace kestrune::search {

// The count is built once; the matches and cut-short texts use it, while the compile-error text
// shows only the message.
std::string status_text(const run_status& status) {
    const std::string count = std::to_string(status.match_count);
    switch (status.what) {
        case run_status::kind::matches:
            return "共 " + count + " 处匹配";
        case run_status::kind::compile_error:
            return "表达式错误：" + status.message;
        case run_status::kind::cut_short:
            return "匹配中途停止（" + status.message + "），已列出前 " + count + " 处匹配";
    }
    // Reached only for a value outside the three kinds, giving an empty status line.
    return {};
}

}  // namespace kestrune::search
