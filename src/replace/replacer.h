// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The replacer itself, shared by replace_all and the result map (which formats a few
// replacements again to learn their lengths). Not part of the library's interface.

#include <algorithm>
#include <memory>

#include "replace.h"

namespace kestrune::replace {

class replacer {
public:
    /// Writes the result to `sink`, in pieces as `control` says.
    replacer(const parsed_format& format, std::string_view text, const search::result_set& results,
             const result_sink& sink, const replace_control& control)
        : m_format(format), m_text(text), m_results(results), m_sink(&sink), m_control(control) {
        m_capacity = std::max<std::size_t>(1, std::min(control.chunk_bytes, text.size() + 64));
        m_buffer = std::make_unique_for_overwrite<char[]>(m_capacity);
    }
    /// Only counts the bytes of the result: for length_of().
    replacer(const parsed_format& format, std::string_view text, const search::result_set& results)
        : m_format(format), m_text(text), m_results(results), m_control(m_no_control) {}

    replace_outcome run();
    /// Bytes of the replacement of match i (only on a counting replacer).
    [[nodiscard]] std::uint64_t length_of(std::size_t i);

private:
    enum class case_state : std::uint8_t { copy, next_lower, next_upper, lower, upper };

    [[nodiscard]] bool stopped() {
        if (!m_ended && m_control.stop.stop_requested()) {
            m_outcome.cancelled = true;
            m_ended = true;
        }
        return m_ended;
    }
    void hand(std::string_view piece) {
        if (m_ended || piece.empty()) return;
        if (!(*m_sink)(piece)) {
            m_outcome.sink_failed = true;
            m_ended = true;
        }
    }
    void flush() {
        hand(std::string_view(m_buffer.get(), m_used));
        m_used = 0;
    }
    void emit(std::string_view bytes);
    void put(std::string_view bytes);
    void put_changed(std::string_view bytes);
    void format_match(std::size_t i, std::size_t previous_end);
    [[nodiscard]] std::string_view record_text(const search::match_record& record) const {
        return record.matched() ? m_text.substr(static_cast<std::size_t>(record.offset),
                                                static_cast<std::size_t>(record.length))
                                : std::string_view();
    }

    const parsed_format& m_format;
    std::string_view m_text;
    const search::result_set& m_results;
    const result_sink* m_sink = nullptr;  ///< none: only count
    replace_control m_no_control;
    const replace_control& m_control;
    std::unique_ptr<char[]> m_buffer;  ///< the piece being filled: m_used of m_capacity bytes
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
    replace_outcome m_outcome;
    bool m_ended = false;
    case_state m_state = case_state::copy;
    case_state m_restore = case_state::copy;
};

}  // namespace kestrune::replace
