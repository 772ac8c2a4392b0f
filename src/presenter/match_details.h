// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <search/match_lines.h>
#include <text/text_positions.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrune::presenter {

/// True when `text` is empty or holds only spaces, tabs and line breaks: a text that would show
/// as nothing, so it is drawn with markers instead.
[[nodiscard]] bool is_blank(std::string_view text);

/// `text` on one line as the match list shows it: each line break as "↵", at most `limit` bytes
/// (cut on a character, then "…"); a blank text shows "（空）" when empty, else each space as
/// "·" and each tab as "→".
[[nodiscard]] std::string one_line(std::string_view text, std::size_t limit);

/// The details of match `i` of `lines`, found at `place` (line and column of its start), one
/// item a line: its number and place, its byte offset and length, then each group with its number,
/// its name where the pattern names it, and its text (or "未参与" when it took no part).
[[nodiscard]] std::string match_details(const search::match_lines& lines, std::size_t i,
                                        text::line_column place);

/// The status line after a pick, e.g. "第 3 / 10 处匹配：第 2 行，第 5 列".
[[nodiscard]] std::string pick_text(std::size_t i, std::size_t count, text::line_column place);

/// The status line while an export (or, with `copying`, a copy of every match) runs, e.g.
/// "正在导出…已完成 42%".
[[nodiscard]] std::string export_progress_text(std::size_t rows_done, std::size_t rows,
                                               bool copying = false);

/// The status line once an export is written, e.g. "已导出 7 处匹配".
[[nodiscard]] std::string export_done_text(std::size_t rows);

/// The status line once every match is on the clipboard, e.g. "已复制 7 处匹配".
[[nodiscard]] std::string copy_done_text(std::size_t rows);

}  // namespace kestrune::presenter
