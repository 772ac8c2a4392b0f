// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <text/text_positions.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "pattern.h"

namespace kestrune::search {

/// The lines of one run: line i is the matched text of match i in the searched text. Holds
/// both by shared pointer, so a view can keep it and draw lines on demand without copies.
class match_lines {
public:
    match_lines() = default;
    match_lines(std::shared_ptr<const std::string> text, std::shared_ptr<const result_set> results,
                std::shared_ptr<const text::text_index> index = nullptr)
        : m_text(std::move(text)), m_results(std::move(results)), m_index(std::move(index)) {}

    [[nodiscard]] std::size_t size() const { return m_results ? m_results->size() : 0; }
    [[nodiscard]] std::string_view line(std::size_t i) const {
        return matched_text(*m_results, i, *m_text);
    }
    [[nodiscard]] const match_record& whole(std::size_t i) const { return m_results->whole(i); }
    [[nodiscard]] const std::string& text() const { return *m_text; }
    [[nodiscard]] const std::shared_ptr<const std::string>& shared_text() const { return m_text; }
    [[nodiscard]] const result_set& results() const { return *m_results; }
    /// Positions over the text, when the search built them (it does whenever it found
    /// something, so the window never scans the text itself).
    [[nodiscard]] const std::shared_ptr<const text::text_index>& index() const { return m_index; }

private:
    std::shared_ptr<const std::string> m_text;
    std::shared_ptr<const result_set> m_results;
    std::shared_ptr<const text::text_index> m_index;
};

}  // namespace kestrune::search
