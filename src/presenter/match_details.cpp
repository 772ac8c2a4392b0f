// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "match_details.h"

#include <algorithm>

namespace kestrune::presenter {

namespace {

// Longest group text a tooltip shows, in bytes.
constexpr std::size_t shown_group_bytes = 200;

// Bytes of the line break that starts `text`, or 0: LF, CR, U+2028 and U+2029.
std::size_t line_break_at(std::string_view text) {
    if (text.empty()) return 0;
    if (text[0] == '\n' || text[0] == '\r') return 1;
    if (text.starts_with("\u2028") || text.starts_with("\u2029")) return 3;
    return 0;
}

// A UTF-8 continuation byte has the bit pattern 10xxxxxx. one_line() steps back over these bytes
// so that a cut never lands inside a character.
bool continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

// Empty text counts as blank because the loop never runs. CR, LF and the two Unicode separators
// count as blank here, along with spaces and tabs.
bool is_blank(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
        } else if (const std::size_t n = line_break_at(text.substr(i)); n > 0) {
            i += n;
        } else {
            return false;
        }
    }
    return true;
}

std::string one_line(std::string_view text, std::size_t limit) {
    if (text.empty()) return "（空）";
    // The cut moves back to the start of a character. With limit 200 and a three-byte character at
    // bytes 199 to 201, byte 200 is a continuation byte, so end becomes 199 and the whole
    // character is left out.
    std::size_t end = std::min(limit, text.size());
    while (end > 0 && end < text.size() && continuation(text[end])) --end;
    // Blankness is judged on the whole text, not just the shown part, so spaces and tabs get
    // markers only when nothing else is in the text. In "a b" the space stays a plain space.
    const bool blank = is_blank(text);
    std::string shown;
    shown.reserve(end + 8);
    for (std::size_t i = 0; i < end;) {
        // Each break becomes one arrow, so CR LF shows as two arrows.
        if (const std::size_t n = line_break_at(text.substr(i)); n > 0) {
            shown += "↵";
            i += n;
        } else if (blank && text[i] == ' ') {
            shown += "·";
            ++i;
        } else if (blank && text[i] == '\t') {
            shown += "→";
            ++i;
        } else {
            shown += text[i++];
        }
    }
    // The ellipsis appears only when bytes were left out.
    if (end < text.size()) shown += "…";
    return shown;
}

std::string match_details(const search::match_lines& lines, std::size_t i,
                          text::line_column place) {
    const search::result_set& results = lines.results();
    // Record 0 is the whole match and records 1 onward are the groups, so the group loop below
    // starts at 1.
    const auto records = results.match(i);
    // Match numbers are shown from 1, so an i of 0 reads as the first match.
    std::string details = "第 " + std::to_string(i + 1) + " 处匹配：第 " +
                          std::to_string(place.line) + " 行，第 " + std::to_string(place.column) +
                          " 列\n字节偏移 " + std::to_string(records[0].offset) + "，长度 " +
                          std::to_string(records[0].length);
    const std::string& text = lines.text();
    for (std::size_t g = 1; g < records.size(); ++g) {
        details += "\n组 " + std::to_string(g);
        if (const std::string_view name = results.group_name(g); !name.empty()) {
            details += "（";
            details += name;
            details += "）";
        }
        details += "：";
        const search::match_record& r = records[g];
        if (!r.matched()) {
            details += "未参与";
            continue;
        }
        // The start is kept within the text so that substr cannot throw. substr itself shortens a
        // length that runs past the end.
        const auto start = std::min(static_cast<std::size_t>(r.offset), text.size());
        details +=
            one_line(std::string_view(text).substr(start, static_cast<std::size_t>(r.length)),
                     shown_group_bytes);
    }
    return details;
}

std::string pick_text(std::size_t i, std::size_t count, text::line_column place) {
    return "第 " + std::to_string(i + 1) + " / " + std::to_string(count) + " 处匹配：第 " +
           std::to_string(place.line) + " 行，第 " + std::to_string(place.column) + " 列";
}

std::string export_progress_text(std::size_t rows_done, std::size_t rows, bool copying) {
    // Whole percent, never 100 before the file is in place.
    const std::size_t percent = rows == 0 ? 0 : std::min<std::size_t>(99, rows_done * 100 / rows);
    return std::string(copying ? "正在复制…已完成 " : "正在导出…已完成 ") +
           std::to_string(percent) + "%";
}

std::string export_done_text(std::size_t rows) {
    return "已导出 " + std::to_string(rows) + " 处匹配";
}

std::string copy_done_text(std::size_t rows) {
    return "已复制 " + std::to_string(rows) + " 处匹配";
}

}  // namespace kestrune::presenter
