// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The replacer itself, shared by replace_all and the result map (which formats a few
// replacements again to learn their lengths). Not part of the library's interface.

#include <algorithm>
#include <cstring>
#include <memory>

#include "replace.h"

namespace kestrune::replace {

class replacer {
public:
    /// Writes the result to `sink`, in pieces as `control` says.
    replacer(const parsed_format& format, std::string_view text, const search::result_set& results,
             const result_sink& sink, const replace_control& control)
        : m_format(format),
          m_text(text),
          m_results(results),
          m_sink(sink ? &sink : nullptr),
          m_control(control) {
        if (!m_sink) return;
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
        if (m_ended || piece.empty() || !m_sink) return;
        if (!(*m_sink)(piece)) {
            m_outcome.sink_failed = true;
            m_ended = true;
        }
    }
    void flush() {
        hand(std::string_view(m_buffer.get(), m_used));
        m_used = 0;
    }
    /// Bytes to the result as they are. Most are a few bytes (a gap, a literal, a group), so
    /// those are copied inline; longer ones go through emit_long().
    void emit(std::string_view bytes) {
        m_outcome.result_bytes += bytes.size();
        if (m_outcome.result_bytes > m_control.max_result_bytes) {
            m_outcome.too_large = true;
            m_ended = true;
            return;
        }
        if (m_sink && bytes.size() <= 16 && bytes.size() <= m_capacity - m_used) {
            copy_short(m_buffer.get() + m_used, bytes.data(), bytes.size());
            m_used += bytes.size();
            return;
        }
        emit_long(bytes);
    }
    /// Bytes of the text (a gap or a group) to the result, as emit() does. Most are words and
    /// gaps: 16 bytes are moved at once wherever the text holds them, and what follows in the
    /// buffer writes over the bytes past the piece. This spares the branches on its length.
    void emit_text(std::string_view bytes) {
        if (m_sink && bytes.size() <= 16 && 16 <= m_capacity - m_used &&
            static_cast<std::size_t>(bytes.data() - m_text.data()) + 16 <= m_text.size()) {
            m_outcome.result_bytes += bytes.size();
            if (m_outcome.result_bytes > m_control.max_result_bytes) {
                m_outcome.too_large = true;
                m_ended = true;
                return;
            }
            std::memcpy(m_buffer.get() + m_used, bytes.data(), 16);
            m_used += bytes.size();
            return;
        }
        emit(bytes);
    }
    /// Copies n <= 16 bytes with a few fixed-size moves instead of a call.
    static void copy_short(char* to, const char* from, std::size_t n) {
        if (n >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else if (n > 0) {
            to[0] = from[0];
            to[n / 2] = from[n / 2];
            to[n - 1] = from[n - 1];
        }
    }
    void emit_long(std::string_view bytes);
    void put(std::string_view bytes);
    /// put() for bytes of the text.
    void put_text(std::string_view bytes) {
        if (m_state == case_state::copy) {
            emit_text(bytes);
        } else {
            put_changed(bytes);
        }
    }
    void put_changed(std::string_view bytes);
    void format_match(std::size_t i, std::size_t previous_end);
    [[nodiscard]] std::string_view record_text(const search::match_record& record) const {
        return record.matched() ? std::string_view(m_text.data() + record.offset,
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
