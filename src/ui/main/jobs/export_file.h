// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <export/match_table.h>
#include <search/match_lines.h>

#include <QString>
#include <atomic>
#include <cstddef>
#include <stop_token>

namespace kestrune::ui {

/// Writes the table of `lines` in `format` to `path` through QSaveFile: the file appears only
/// once it is whole and synced, and a failure or a stop leaves no file. The rows are formatted on
/// the calling thread while the pieces before them are written on another. Counts the rows
/// formatted in `rowsDone`. Returns the reason of a failure; empty when written or stopped.
QString writeMatchesFile(const search::match_lines& lines, const QString& path,
                         exporting::table_format format, std::stop_token stop,
                         std::atomic<std::size_t>& rowsDone);

}  // namespace kestrune::ui
