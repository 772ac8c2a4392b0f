// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "pattern.h"

namespace kestrune::search {

/// The three option toggle buttons.
enum class option_button { instant_run, multi_line, case_sensitive };

/// What the status line reports after a run.
struct run_status {
    enum class kind { matches, compile_error, cut_short };
    kind what = kind::matches;
    std::size_t match_count = 0;
    std::string message;  ///< the matcher's message for compile_error and cut_short

    friend bool operator==(const run_status&, const run_status&) = default;
};

/// The status line's text for `status`, e.g. "共 3 处匹配".
[[nodiscard]] std::string status_text(const run_status& status);

/// The lines of one run: line i is the matched text of match i in the searched text. Holds
/// both by shared pointer, so a view can keep it and draw lines on demand without copies.
class match_lines {
public:
    match_lines() = default;
    match_lines(std::shared_ptr<const std::string> text, std::shared_ptr<const result_set> results)
        : m_text(std::move(text)), m_results(std::move(results)) {}

    [[nodiscard]] std::size_t size() const { return m_results ? m_results->size() : 0; }
    [[nodiscard]] std::string_view line(std::size_t i) const {
        return matched_text(*m_results, i, *m_text);
    }
    [[nodiscard]] const match_record& whole(std::size_t i) const { return m_results->whole(i); }
    [[nodiscard]] const std::string& text() const { return *m_text; }
    [[nodiscard]] const result_set& results() const { return *m_results; }

private:
    std::shared_ptr<const std::string> m_text;
    std::shared_ptr<const result_set> m_results;
};

/// How the search state reaches the main window. Texts are UTF-8.
class search_view {
public:
    virtual ~search_view() = default;

    virtual std::string read_pattern_text() = 0;
    virtual std::string read_subject_text() = 0;
    virtual void clear_match_list() = 0;
    virtual void add_match_line(std::string_view text) = 0;
    virtual void set_caption(option_button button, std::string_view caption) = 0;
    virtual void show_status(const run_status& status) = 0;

    /// Appends every line of `lines`. A view with a model overrides this to keep `lines` and
    /// draw them on demand; the default adds them one by one.
    virtual void add_match_lines(const match_lines& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i) add_match_line(lines.line(i));
    }
};

}  // namespace kestrune::search
