// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "match_order.h"

#include <text/text_positions.h>

#include <algorithm>
#include <bit>

#include "background_job.h"

namespace kestrune::ui {

namespace {

// Steps between two looks at the stop request.
constexpr std::size_t check_every = 1 << 14;

struct stopped {};

// Counts steps, reports them now and then, and ends the work (by throwing) once asked to stop.
class step_counter {
public:
    step_counter(std::stop_token stop, JobProgress* progress)
        : m_stop(std::move(stop)), m_progress(progress) {}
    void step() {
        if (++m_steps % check_every != 0) return;
        if (m_stop.stop_requested()) throw stopped{};
        if (m_progress) m_progress->done.fetch_add(check_every, std::memory_order_relaxed);
    }

private:
    std::stop_token m_stop;
    JobProgress* m_progress;
    std::size_t m_steps = 0;
};

// The text of record `record` of match `row`; nullopt when the group took no part.
std::optional<std::string_view> record_text(const search::match_lines& lines, std::size_t row,
                                            std::size_t record) {
    const search::match_record& r = lines.results().match(row)[record];
    if (!r.matched()) return std::nullopt;
    const std::string_view text = lines.text();
    const std::size_t start = std::min(static_cast<std::size_t>(r.offset), text.size());
    return text.substr(start, static_cast<std::size_t>(r.length));
}

bool holds(const search::match_lines& lines, std::size_t row, std::string_view needle) {
    const std::size_t records = lines.results().records_per_match();
    for (std::size_t record = 0; record < records; ++record) {
        const std::optional<std::string_view> text = record_text(lines, row, record);
        if (text && text->find(needle) != std::string_view::npos) return true;
    }
    return false;
}

// Orders `rows` (ascending on entry) by `key`, stably, reversed when `descending`.
template <typename Less>
void sort_rows(row_order& rows, bool descending, step_counter& counter, Less less) {
    std::stable_sort(rows.begin(), rows.end(), [&](std::uint32_t a, std::uint32_t b) {
        counter.step();
        return descending ? less(b, a) : less(a, b);
    });
}

// A row's text in one column, where it stands in the searched text; `length` is no_part for a
// group that took no part.
struct text_key {
    std::uint32_t offset;
    std::uint32_t length;
    std::uint32_t row;
};
constexpr std::uint32_t no_part = 0xFFFFFFFF;

// Orders `rows` (ascending on entry) by their texts of record `record`, by code point, equal
// texts in number order. The keys are held only while sorting.
void sort_by_text(const search::match_lines& lines, std::size_t record, row_order& rows,
                  bool descending, step_counter& counter) {
    std::vector<text_key> keys(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        counter.step();
        const search::match_record& r = lines.results().match(rows[k])[record];
        keys[k] = {r.matched() ? static_cast<std::uint32_t>(r.offset) : 0,
                   r.matched() ? static_cast<std::uint32_t>(r.length) : no_part, rows[k]};
    }
    const std::string_view text = lines.text();
    const auto view = [text](const text_key& key) {
        return text.substr(std::min<std::size_t>(key.offset, text.size()), key.length);
    };
    // Texts by code point (UTF-8 bytes compare as code points do); a group that took no part
    // after every text, even an empty one.
    const auto compare = [&](const text_key& a, const text_key& b) {
        if (a.length == no_part || b.length == no_part)
            return int(a.length == no_part) - int(b.length == no_part);
        return view(a).compare(view(b));
    };
    std::sort(keys.begin(), keys.end(), [&](const text_key& a, const text_key& b) {
        counter.step();
        const int order = compare(a, b);
        if (order != 0) return descending ? order > 0 : order < 0;
        return a.row < b.row;
    });
    for (std::size_t k = 0; k < rows.size(); ++k) rows[k] = keys[k].row;
}

}  // namespace

std::optional<std::shared_ptr<const row_order>> order_rows(const search::match_lines& lines,
                                                           const table_order& order,
                                                           std::stop_token stop,
                                                           JobProgress* progress) {
    if (order.identity()) return std::shared_ptr<const row_order>();
    const std::size_t count = lines.size();
    // Steps: a look at every row, then about n log n comparisons.
    if (progress) progress->total = count + count * std::bit_width(count);
    step_counter counter(std::move(stop), progress);
    auto rows = std::make_shared<row_order>();
    try {
        if (order.filter.empty()) {
            rows->resize(count);
            for (std::size_t i = 0; i < count; ++i) (*rows)[i] = static_cast<std::uint32_t>(i);
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                counter.step();
                if (holds(lines, i, order.filter)) rows->push_back(static_cast<std::uint32_t>(i));
            }
        }
        if (order.column == number_column) {
            if (order.descending) std::reverse(rows->begin(), rows->end());
        } else if (order.column == line_column || order.column == column_column) {
            // The lines and columns of the rows kept, in one pass over the text (matches stand
            // in ascending order), held only while sorting.
            std::vector<std::size_t> keys(rows->size());
            text::line_walker walker(lines.text());
            for (std::size_t k = 0; k < rows->size(); ++k) {
                counter.step();
                const auto offset = static_cast<std::size_t>(lines.whole((*rows)[k]).offset);
                const text::line_column place = walker.advance_to(offset);
                keys[k] = order.column == line_column ? place.line : place.column;
            }
            row_order positions(rows->size());
            for (std::size_t k = 0; k < positions.size(); ++k)
                positions[k] = static_cast<std::uint32_t>(k);
            sort_rows(positions, order.descending, counter,
                      [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
            for (std::uint32_t& position : positions) position = (*rows)[position];
            *rows = std::move(positions);
        } else {
            const auto record = static_cast<std::size_t>(order.column - text_column);
            if (record >= lines.results().records_per_match()) return rows;
            sort_by_text(lines, record, *rows, order.descending, counter);
        }
    } catch (const stopped&) {
        return std::nullopt;
    }
    return rows;
}

}  // namespace kestrune::ui
