// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <search/pattern.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace kestrune::exporting {

/// How a table of matches is written. Every format has one row per match: its number (from 1),
/// line and column (from 1, in characters) of its start, byte offset and byte length in the
/// UTF-8 text, its text, then the text of each capture group.
enum class table_format {
    /// Tab-separated, no header, LF after each row. A field holding a tab, a line break or a
    /// double quote is quoted as in CSV; a group that took no part is an empty field.
    tsv,
    /// RFC 4180: a header row, commas, CR LF after each row; a field holding a comma, a line
    /// break or a double quote is quoted with its quotes doubled. An empty text is written `""`,
    /// a group that took no part as an empty field.
    csv,
    /// One JSON object per line: number, line, column, byte_offset, byte_length, text, and
    /// groups (an array; null for a group that took no part).
    jsonl,
};

/// The format called `name` ("tsv", "csv" or "jsonl").
[[nodiscard]] std::optional<table_format> format_named(std::string_view name);

/// Takes the written bytes in pieces of a few tens of kilobytes; returns false when they could
/// not be written, which ends the writing.
using byte_sink = std::function<bool(std::string_view)>;

enum class write_end { done, failed, stopped };

/// Writes every match of `results` over `text` (the text that was searched) to `sink` in
/// `format`, streaming: at most one buffer of output is held at a time. Stops soon after a stop
/// request; counts the rows written so far in `rows_done` when given.
write_end write_table(table_format format, std::string_view text, const search::result_set& results,
                      const byte_sink& sink, std::stop_token stop = {},
                      std::atomic<std::size_t>* rows_done = nullptr);

/// As write_table, with `sink` called on a thread of its own while the next pieces are
/// formatted, a few pieces ahead at most (for files, where writing costs as much as formatting).
/// A stop or a failure also ends the writing: no piece goes to `sink` after it, and no call of
/// `sink` is still running when this returns.
write_end write_table_overlapped(table_format format, std::string_view text,
                                 const search::result_set& results, const byte_sink& sink,
                                 std::stop_token stop = {},
                                 std::atomic<std::size_t>* rows_done = nullptr);

/// The whole table in one string (for the clipboard).
[[nodiscard]] std::string table_text(table_format format, std::string_view text,
                                     const search::result_set& results);

}  // namespace kestrune::exporting
