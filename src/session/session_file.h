// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <options/tester_options.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::session {

/// Largest text (and pattern) a session keeps, in UTF-8 bytes.
inline constexpr std::size_t max_text_bytes = 10 * 1024 * 1024;
/// Patterns the history keeps, and the longest pattern it keeps.
inline constexpr std::size_t max_history = 20;
inline constexpr std::size_t max_history_pattern_bytes = 4096;
/// Files the open button's menu offers again, newest first.
inline constexpr std::size_t max_recent_files = 10;
/// Largest test cases file a session keeps, in bytes.
inline constexpr std::size_t max_test_cases_bytes = max_text_bytes;
/// Largest session file the reader looks at: everything above at its largest, with room over.
inline constexpr std::size_t max_file_bytes = 3 * max_text_bytes + 1024 * 1024;

/// The window's layout: compact (fixed) or the workbench, with the workbench's size and the
/// places of its splitters, in pixels.
struct window_layout {
    bool workbench = false;
    int width = 0;  ///< the workbench's size; 0 when it was never shown
    int height = 0;
    bool maximized = false;
    std::vector<int> boxes;   ///< heights of the pattern box and the text box
    std::vector<int> panels;  ///< widths of the boxes, the match table and the side panel

    /// Most pixels in one place, and most parts of one splitter, a file may give.
    static constexpr int max_pixels = 100000;
    static constexpr std::size_t max_parts = 8;

    friend bool operator==(const window_layout&, const window_layout&) = default;
};

/// What the window had when it closed. Texts are UTF-8.
struct session_data {
    std::string pattern;
    bool instant_run = options::starting_options.instant_run;
    bool multi_line = options::starting_options.multi_line;
    bool case_sensitive = options::starting_options.case_sensitive;
    std::string text;
    /// The file the text came from unchanged, kept in place of a text above max_text_bytes.
    /// Bytes of the path as the file system takes them.
    std::string text_file;
    /// The text was above max_text_bytes and not a file's: it was not kept.
    bool text_left_out = false;
    /// Patterns that compiled, newest first, each once.
    std::vector<std::string> history;
    /// The layout last used (files written before it was kept give the compact one).
    window_layout layout;
    /// Files opened last, newest first, each once (bytes of each path as the file system takes
    /// them); files written before they were kept give none.
    std::vector<std::string> recent_files;
    /// The test cases, as the bytes of a cases file (UTF-8); empty for none (and for files
    /// written before they were kept). A larger one is not kept.
    std::string test_cases;
    /// The replace tab's format, and whether it replaces only the first match (files written
    /// before they were kept give an empty format over all matches).
    std::string replace_format;
    bool replace_first_only = false;

    friend bool operator==(const session_data&, const session_data&) = default;
};

/// The bytes of a session file for `data`.
[[nodiscard]] std::string write_session(const session_data& data);

/// The session in `bytes`, or nothing when they are not a whole, well-formed session file of
/// this version (cut short, damaged, too large, texts that are not UTF-8): such a file is
/// ignored, never half read.
[[nodiscard]] std::optional<session_data> read_session(std::string_view bytes);

/// Puts `pattern` first in `history`, dropping an earlier copy of it and what lies beyond
/// max_history. Empty patterns and patterns above max_history_pattern_bytes are not kept.
void remember_pattern(std::vector<std::string>& history, std::string_view pattern);

/// Puts `path` first in `files`, dropping an earlier copy of it and what lies beyond
/// max_recent_files.
void remember_file(std::vector<std::string>& files, std::string_view path);

}  // namespace kestrune::session
