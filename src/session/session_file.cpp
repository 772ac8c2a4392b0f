// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "session_file.h"

#include <text/text_positions.h>

#include <algorithm>
#include <charconv>

namespace kestrune::session {

// The file is a header line, then one record per line: a name, and for a text its length in
// bytes, a line break and the bytes themselves, then a line break. It ends with "end".
//
//   kestrune-session 1
//   options 101            instant run, multi-line, case sensitive
//   pattern 3
//   (a)
//   text 5 | file 9 | text-left-out
//   hello
//   history 3              once per pattern, newest first
//   (a)
//   layout workbench 1200 800 0 120,400 600,300,280
//                          compact or workbench, its width, height, maximized, then the
//                          splitter places (box heights; box, table, panel widths); left out
//                          for a compact layout never changed (files before it had none)
//   recent 9               once per file opened, newest first (files before them had none)
//   /tmp/a.txt
//   cases 9                the test cases as a cases file, when there are any (files before
//   {…}                    them had none)
//   replace 4 | replace-first 4
//   $2$1                   the replace tab's format, over the first match only for
//                          "replace-first"; left out while empty over all matches
//   end

namespace {

constexpr std::string_view header = "kestrune-session 1\n";
constexpr std::string_view end_mark = "end\n";

void put_text(std::string& out, std::string_view name, std::string_view value) {
    out.append(name).append(" ").append(std::to_string(value.size())).append("\n");
    out.append(value).append("\n");
}

// Reads records from the front of the bytes; every read fails cleanly on anything unexpected.
class reader {
public:
    explicit reader(std::string_view bytes) : m_rest(bytes) {}

    [[nodiscard]] bool take(std::string_view expected) {
        if (!m_rest.starts_with(expected)) return false;
        m_rest.remove_prefix(expected.size());
        return true;
    }
    [[nodiscard]] bool at_end() const { return m_rest.empty(); }

    /// A number of pixels, written as std::to_string writes it, at most window_layout::max_pixels.
    [[nodiscard]] std::optional<int> pixels() {
        std::size_t digits = 0;
        while (digits < m_rest.size() && digits < 7 && m_rest[digits] >= '0' &&
               m_rest[digits] <= '9')
            ++digits;
        if (digits == 0 || (digits > 1 && m_rest.front() == '0')) return std::nullopt;
        int value = 0;
        std::from_chars(m_rest.data(), m_rest.data() + digits, value);
        if (value > window_layout::max_pixels) return std::nullopt;
        m_rest.remove_prefix(digits);
        return value;
    }

    /// Pixels separated by commas: one to window_layout::max_parts of them.
    [[nodiscard]] std::optional<std::vector<int>> parts() {
        std::vector<int> values;
        do {
            const std::optional<int> value = pixels();
            if (!value || values.size() == window_layout::max_parts) return std::nullopt;
            values.push_back(*value);
        } while (take(","));
        return values;
    }

    /// The name of the next record: the bytes up to a space or a line break.
    [[nodiscard]] std::string_view peek_name() const {
        return m_rest.substr(0, std::min(m_rest.find_first_of(" \n"), m_rest.size()));
    }

    /// A text record's value, after its name: " <length>\n<bytes>\n".
    [[nodiscard]] std::optional<std::string_view> text_value() {
        if (!take(" ")) return std::nullopt;
        const std::size_t digits = std::min(m_rest.find('\n'), m_rest.size());
        // Written as std::to_string writes it: no sign, no leading zero, at most 9 digits.
        if (digits == 0 || digits > 9 || (digits > 1 && m_rest.front() == '0')) return std::nullopt;
        std::size_t length = 0;
        const auto [end, error] = std::from_chars(m_rest.data(), m_rest.data() + digits, length);
        if (error != std::errc() || end != m_rest.data() + digits) return std::nullopt;
        m_rest.remove_prefix(digits);
        if (!take("\n") || length >= m_rest.size()) return std::nullopt;
        const std::string_view value = m_rest.substr(0, length);
        m_rest.remove_prefix(length);
        if (!take("\n")) return std::nullopt;
        return value;
    }

private:
    std::string_view m_rest;
};

void put_parts(std::string& out, const std::vector<int>& parts) {
    out += ' ';
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(std::clamp(parts[i], 0, window_layout::max_pixels));
    }
}

void put_layout(std::string& out, const window_layout& layout) {
    if (layout == window_layout{}) return;
    const auto pixels = [](int value) {
        return std::to_string(std::clamp(value, 0, window_layout::max_pixels));
    };
    out += layout.workbench ? "layout workbench " : "layout compact ";
    out +=
        pixels(layout.width) + ' ' + pixels(layout.height) + ' ' + (layout.maximized ? '1' : '0');
    // Both splitters or neither: a list is never empty.
    if (!layout.boxes.empty() && layout.boxes.size() <= window_layout::max_parts &&
        !layout.panels.empty() && layout.panels.size() <= window_layout::max_parts) {
        put_parts(out, layout.boxes);
        put_parts(out, layout.panels);
    }
    out += '\n';
}

std::optional<window_layout> read_layout(reader& in) {
    window_layout layout;
    if (in.take("workbench ")) {
        layout.workbench = true;
    } else if (!in.take("compact ")) {
        return std::nullopt;
    }
    const std::optional<int> width = in.pixels();
    if (!width || !in.take(" ")) return std::nullopt;
    const std::optional<int> height = in.pixels();
    if (!height || !in.take(" ")) return std::nullopt;
    layout.width = *width;
    layout.height = *height;
    if (in.take("1")) {
        layout.maximized = true;
    } else if (!in.take("0")) {
        return std::nullopt;
    }
    if (in.take(" ")) {
        std::optional<std::vector<int>> boxes = in.parts();
        if (!boxes || !in.take(" ")) return std::nullopt;
        std::optional<std::vector<int>> panels = in.parts();
        if (!panels) return std::nullopt;
        layout.boxes = std::move(*boxes);
        layout.panels = std::move(*panels);
    }
    if (!in.take("\n")) return std::nullopt;
    return layout;
}

/// A path a file can have: not empty, no NUL, not longer than a file system takes.
bool is_file_path(std::string_view path) {
    return !path.empty() && path.size() <= 4096 && path.find('\0') == std::string_view::npos;
}

std::optional<std::string> utf8_text(std::optional<std::string_view> value, std::size_t limit) {
    if (!value || value->size() > limit || !text::is_valid_utf8(*value)) return std::nullopt;
    return std::string(*value);
}

}  // namespace

std::string write_session(const session_data& data) {
    std::string out(header);
    out += "options ";
    for (bool on : {data.instant_run, data.multi_line, data.case_sensitive}) out += on ? '1' : '0';
    out += '\n';
    put_text(out, "pattern", data.pattern.size() <= max_text_bytes ? data.pattern : std::string());
    if (!data.text_file.empty()) {
        put_text(out, "file", data.text_file);
    } else if (data.text_left_out || data.text.size() > max_text_bytes) {
        out += "text-left-out\n";
    } else {
        put_text(out, "text", data.text);
    }
    std::size_t kept = 0;
    for (const std::string& pattern : data.history) {
        if (kept == max_history) break;
        if (pattern.empty() || pattern.size() > max_history_pattern_bytes) continue;
        put_text(out, "history", pattern);
        ++kept;
    }
    put_layout(out, data.layout);
    kept = 0;
    for (const std::string& path : data.recent_files) {
        if (kept == max_recent_files) break;
        if (!is_file_path(path)) continue;
        put_text(out, "recent", path);
        ++kept;
    }
    if (!data.test_cases.empty() && data.test_cases.size() <= max_test_cases_bytes)
        put_text(out, "cases", data.test_cases);
    if ((!data.replace_format.empty() || data.replace_first_only) &&
        data.replace_format.size() <= max_text_bytes) {
        put_text(out, data.replace_first_only ? "replace-first" : "replace", data.replace_format);
    }
    out += end_mark;
    return out;
}

std::optional<session_data> read_session(std::string_view bytes) {
    if (bytes.size() > max_file_bytes) return std::nullopt;
    reader in(bytes);
    session_data data;
    if (!in.take(header) || !in.take("options ")) return std::nullopt;
    for (bool* flag : {&data.instant_run, &data.multi_line, &data.case_sensitive}) {
        if (in.take("1")) {
            *flag = true;
        } else if (in.take("0")) {
            *flag = false;
        } else {
            return std::nullopt;
        }
    }
    if (!in.take("\n") || !in.take("pattern")) return std::nullopt;
    std::optional<std::string> pattern = utf8_text(in.text_value(), max_text_bytes);
    if (!pattern) return std::nullopt;
    data.pattern = std::move(*pattern);

    if (in.take("text-left-out\n")) {
        data.text_left_out = true;
    } else if (in.peek_name() == "text" && in.take("text")) {
        std::optional<std::string> text = utf8_text(in.text_value(), max_text_bytes);
        if (!text) return std::nullopt;
        data.text = std::move(*text);
    } else if (in.take("file")) {
        const std::optional<std::string_view> path = in.text_value();
        if (!path || !is_file_path(*path)) return std::nullopt;
        data.text_file = std::string(*path);
    } else {
        return std::nullopt;
    }

    while (in.peek_name() == "history") {
        if (!in.take("history") || data.history.size() == max_history) return std::nullopt;
        std::optional<std::string> entry = utf8_text(in.text_value(), max_history_pattern_bytes);
        if (!entry || entry->empty() ||
            std::find(data.history.begin(), data.history.end(), *entry) != data.history.end())
            return std::nullopt;
        data.history.push_back(std::move(*entry));
    }
    if (in.take("layout ")) {
        std::optional<window_layout> layout = read_layout(in);
        if (!layout) return std::nullopt;
        data.layout = std::move(*layout);
    }
    while (in.peek_name() == "recent") {
        if (!in.take("recent") || data.recent_files.size() == max_recent_files) return std::nullopt;
        const std::optional<std::string_view> path = in.text_value();
        if (!path || !is_file_path(*path) ||
            std::find(data.recent_files.begin(), data.recent_files.end(), *path) !=
                data.recent_files.end())
            return std::nullopt;
        data.recent_files.emplace_back(*path);
    }
    if (in.peek_name() == "cases") {
        if (!in.take("cases")) return std::nullopt;
        std::optional<std::string> cases = utf8_text(in.text_value(), max_test_cases_bytes);
        if (!cases || cases->empty()) return std::nullopt;
        data.test_cases = std::move(*cases);
    }
    if (const std::string name(in.peek_name()); name == "replace" || name == "replace-first") {
        (void)in.take(name);
        std::optional<std::string> format = utf8_text(in.text_value(), max_text_bytes);
        if (!format) return std::nullopt;
        data.replace_format = std::move(*format);
        data.replace_first_only = name == "replace-first";
    }
    if (!in.take(end_mark) || !in.at_end()) return std::nullopt;
    return data;
}

void remember_pattern(std::vector<std::string>& history, std::string_view pattern) {
    if (pattern.empty() || pattern.size() > max_history_pattern_bytes) return;
    std::erase(history, pattern);
    history.insert(history.begin(), std::string(pattern));
    if (history.size() > max_history) history.resize(max_history);
}

void remember_file(std::vector<std::string>& files, std::string_view path) {
    if (!is_file_path(path)) return;
    std::erase(files, path);
    files.insert(files.begin(), std::string(path));
    if (files.size() > max_recent_files) files.resize(max_recent_files);
}

}  // namespace kestrune::session
