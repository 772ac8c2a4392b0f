// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "replace.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace kestrune::replace {

format_groups groups_of(const search::result_set& results) {
    format_groups groups;
    for (std::size_t g = 1; g < results.records_per_match(); ++g) {
        groups.names.emplace_back(results.group_name(g));
    }
    return groups;
}

format_groups groups_of(const search::pattern& compiled) {
    format_groups groups;
    for (std::size_t g = 1; g <= compiled.group_count(); ++g) {
        groups.names.emplace_back(compiled.group_name(g));
    }
    return groups;
}

std::uint64_t replacement_places::offset(const search::result_set& results, std::size_t i) const {
    std::int64_t shift = m_shifts[i / step];
    for (std::size_t j = i / step * step; j < i; ++j) {
        shift += static_cast<std::int64_t>(m_lengths[j]) - results.whole(j).length;
    }
    return static_cast<std::uint64_t>(results.whole(i).offset + shift);
}

class replacer {
public:
    replacer(const parsed_format& format, std::string_view text, const search::result_set& results,
             const result_sink& sink, const replace_control& control)
        : m_format(format), m_text(text), m_results(results), m_sink(sink), m_control(control) {
        m_capacity = std::max<std::size_t>(1, std::min(control.chunk_bytes, text.size() + 64));
        m_buffer = std::make_unique_for_overwrite<char[]>(m_capacity);
    }

    replace_outcome run();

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
        if (!m_sink(piece)) {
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
    const result_sink& m_sink;
    const replace_control& m_control;
    std::unique_ptr<char[]> m_buffer;  ///< the piece being filled: m_used of m_capacity bytes
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
    replace_outcome m_outcome;
    bool m_ended = false;
    case_state m_state = case_state::copy;
    case_state m_restore = case_state::copy;
};

// Bytes to the result as they are: into the buffer, or, when long, straight to the sink.
void replacer::emit(std::string_view bytes) {
    if (bytes.empty()) return;
    m_outcome.result_bytes += bytes.size();
    if (bytes.size() <= m_capacity - m_used) {
        std::memcpy(m_buffer.get() + m_used, bytes.data(), bytes.size());
        m_used += bytes.size();
        return;
    }
    flush();
    while (bytes.size() >= m_control.chunk_bytes && !stopped()) {
        hand(bytes.substr(0, m_control.chunk_bytes));
        bytes.remove_prefix(m_control.chunk_bytes);
    }
    if (m_ended) return;
    if (bytes.size() <= m_capacity) {
        std::memcpy(m_buffer.get(), bytes.data(), bytes.size());
        m_used = bytes.size();
    } else {  // a last stretch longer than a text-sized buffer: straight to the sink
        hand(bytes);
    }
}

void replacer::put(std::string_view bytes) {
    if (m_state == case_state::copy) {
        emit(bytes);
    } else {
        put_changed(bytes);
    }
}

// One code point at a time, as Boost's formatter puts characters through its case state.
void replacer::put_changed(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size() && !m_ended) {
        if (m_state == case_state::copy) {
            emit(bytes.substr(i));
            return;
        }
        const std::size_t start = i;
        // The pieces are valid UTF-8 (the text was checked), and so are the literals; a
        // piece is at most one replacement or one stretch of text.
        auto index = static_cast<std::int32_t>(0);
        const auto length = static_cast<std::int32_t>(
            std::min<std::size_t>(bytes.size() - i, std::numeric_limits<std::int32_t>::max()));
        UChar32 c = 0;
        U8_NEXT(data + i, index, length, c);
        i += static_cast<std::size_t>(index);
        if (c < 0) {
            emit(bytes.substr(start, i - start));
        } else {
            const bool lower = m_state == case_state::lower || m_state == case_state::next_lower;
            const UChar32 mapped = lower ? u_tolower(c) : u_toupper(c);
            char out[U8_MAX_LENGTH];
            std::int32_t n = 0;
            U8_APPEND_UNSAFE(out, n, mapped);
            emit(std::string_view(out, static_cast<std::size_t>(n)));
        }
        if (m_state == case_state::next_lower || m_state == case_state::next_upper) {
            m_state = m_restore;
        }
    }
}

void replacer::format_match(std::size_t i, std::size_t previous_end) {
    using kind = format_item::kind;
    m_state = case_state::copy;
    m_restore = case_state::copy;
    const auto records = m_results.match(i);
    const auto& whole = records[0];
    for (const format_item& item : m_format.items) {
        if (m_ended) return;
        switch (item.what) {
            case kind::literal:
                put(std::string_view(m_format.literals).substr(item.first, item.count));
                break;
            case kind::group:
                put(record_text(records[item.first]));
                break;
            case kind::named:
                for (const std::uint32_t g : m_format.names[item.first]) {
                    if (records[g].matched()) {
                        put(record_text(records[g]));
                        break;
                    }
                }
                break;
            case kind::prefix:
                put(m_text.substr(previous_end,
                                  static_cast<std::size_t>(whole.offset) - previous_end));
                break;
            case kind::suffix:
                put(m_text.substr(static_cast<std::size_t>(whole.offset + whole.length)));
                break;
            case kind::next_lower:
                m_restore = m_state;
                m_state = case_state::next_lower;
                break;
            case kind::next_upper:
                m_restore = m_state;
                m_state = case_state::next_upper;
                break;
            case kind::lower:
                m_state = case_state::lower;
                break;
            case kind::upper:
                m_state = case_state::upper;
                break;
            case kind::end_case:
                m_state = case_state::copy;
                break;
        }
    }
}

replace_outcome replacer::run() {
    std::size_t count = m_results.size();
    if (m_control.first_only) count = std::min<std::size_t>(count, 1);
    auto& places = m_outcome.places;
    if (m_control.record_places) {
        places.m_lengths.reserve(count);
        places.m_shifts.reserve(count / replacement_places::step + 1);
    }
    std::size_t previous_end = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 64 == 0) {
            if (stopped()) return std::move(m_outcome);
            if (m_control.progress) {
                m_control.progress->bytes_done.store(previous_end, std::memory_order_relaxed);
            }
        }
        const auto& whole = m_results.whole(i);
        const auto start = static_cast<std::size_t>(whole.offset);
        emit(m_text.substr(previous_end, start - previous_end));
        const std::uint64_t before = m_outcome.result_bytes;
        if (m_control.record_places && i % replacement_places::step == 0) {
            places.m_shifts.push_back(static_cast<std::int64_t>(before) - whole.offset);
        }
        format_match(i, previous_end);
        if (m_ended) return std::move(m_outcome);
        if (m_control.record_places) {
            places.m_lengths.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(
                m_outcome.result_bytes - before, std::numeric_limits<std::uint32_t>::max())));
        }
        previous_end = start + static_cast<std::size_t>(whole.length);
        ++m_outcome.replacements;
    }
    emit(m_text.substr(previous_end));
    if (!stopped()) flush();
    if (m_control.progress) {
        m_control.progress->bytes_done.store(m_text.size(), std::memory_order_relaxed);
    }
    return std::move(m_outcome);
}

replace_outcome replace_all(const parsed_format& format, std::string_view text,
                            const search::result_set& results, const result_sink& sink,
                            const replace_control& control) {
    return replacer(format, text, results, sink, control).run();
}

std::optional<std::string> replaced_text(const parsed_format& format, std::string_view text,
                                         const search::result_set& results,
                                         const replace_control& control) {
    std::string out;
    out.reserve(text.size());
    const replace_outcome outcome = replace_all(
        format, text, results,
        [&out](std::string_view piece) {
            out.append(piece);
            return true;
        },
        control);
    if (!outcome.complete()) return std::nullopt;
    return out;
}

}  // namespace kestrune::replace
