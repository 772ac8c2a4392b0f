// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <search/match_lines.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace kestrune::ui {

struct JobProgress;

/// The match table's columns before the groups; group g (from 1) is column first_group + g - 1.
enum table_column : int { number_column, line_column, column_column, text_column, first_group };

/// How the match table orders and filters its rows.
struct table_order {
    int column = number_column;
    bool descending = false;
    /// Rows whose match text or a group's text holds these bytes (UTF-8); empty: every row.
    std::string filter;

    /// True for every row in number order: the table needs no list of rows for it.
    [[nodiscard]] bool identity() const {
        return column == number_column && !descending && filter.empty();
    }
    friend bool operator==(const table_order&, const table_order&) = default;
};

/// The match numbers (from 0) the table shows, in its order.
using row_order = std::vector<std::uint32_t>;

/// The rows of `lines` that `order` keeps, in its order: numbers compare as numbers, texts by
/// code point (UTF-8 bytes), a group that took no part after every text; equal keys keep number
/// order. Null for every row in number order. Nullopt when `stop` was asked for first;
/// `progress`, when given, counts the steps done.
[[nodiscard]] std::optional<std::shared_ptr<const row_order>> order_rows(
    const search::match_lines& lines, const table_order& order, std::stop_token stop = {},
    JobProgress* progress = nullptr);

}  // namespace kestrune::ui
