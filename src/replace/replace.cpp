// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "replace.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstring>
#include <limits>

#include "replacer.h"

namespace kestrune::replace {

// Record 0 of each match is the whole match, so the groups are 1 to records_per_match() - 1, and
// names[0] keeps its empty default. For example, 3 records per match give groups 1 and 2 and a
// group_count() of 2.
format_groups groups_of(const search::result_set& results) {
    format_groups groups;
    for (std::size_t g = 1; g < results.records_per_match(); ++g) {
        groups.names.emplace_back(results.group_name(g));
    }
    return groups;
}

format_groups groups_of(const search::pattern& compiled) {
    format_groups groups;
    // group_count() here leaves out the whole match, so the bound is inclusive.
    for (std::size_t g = 1; g <= compiled.group_count(); ++g) {
        groups.names.emplace_back(compiled.group_name(g));
    }
    return groups;
}

// Bytes to the result as they are: into the buffer, or, when long, straight to the sink.
// (Counted already by emit().)
void replacer::emit_long(std::string_view bytes) {
    // A counting replacer has no buffer, and emit() has already counted the bytes.
    if (bytes.empty() || !m_sink) return;
    if (bytes.size() <= m_capacity - m_used) {
        std::memcpy(m_buffer.get() + m_used, bytes.data(), bytes.size());
        m_used += bytes.size();
        return;
    }
    // The buffered bytes go first so the result keeps its order. Whole chunk_bytes pieces are then
    // handed straight from `bytes` with no copy: with 1 MiB chunks, 2.5 MiB hands two pieces and
    // leaves 0.5 MiB.
    flush();
    while (bytes.size() >= m_control.chunk_bytes && !stopped()) {
        hand(bytes.substr(0, m_control.chunk_bytes));
        bytes.remove_prefix(m_control.chunk_bytes);
    }
    // Set when a hand() was refused or a stop came in.
    if (m_ended) return;
    if (bytes.size() <= m_capacity) {
        std::memcpy(m_buffer.get(), bytes.data(), bytes.size());
        m_used = bytes.size();
    } else {  // a last stretch longer than a text-sized buffer: straight to the sink
        hand(bytes);
    }
}

// Literals and the prefix or suffix go out as they are in copy state; otherwise they go through
// the case mapping.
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
        // U8_NEXT takes 32-bit indices, so the length is capped. Each step reads only one code
        // point, so the cap loses nothing.
        const auto length = static_cast<std::int32_t>(
            std::min<std::size_t>(bytes.size() - i, std::numeric_limits<std::int32_t>::max()));
        UChar32 c = 0;
        U8_NEXT(data + i, index, length, c);
        i += static_cast<std::size_t>(index);
        // A negative c marks an ill-formed sequence, and the bytes U8_NEXT passed over are copied
        // unchanged.
        if (c < 0) {
            emit(bytes.substr(start, i - start));
        } else {
            const bool lower = m_state == case_state::lower || m_state == case_state::next_lower;
            // These are ICU's simple one-to-one mappings, so a character whose full mapping is
            // longer, such as ß in upper case, stays as it is.
            const UChar32 mapped = lower ? u_tolower(c) : u_toupper(c);
            char out[U8_MAX_LENGTH];
            std::int32_t n = 0;
            // A code point needs at most U8_MAX_LENGTH bytes, so `out` is large enough.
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
    // The case state starts fresh for each match, so a \U left open in one match does not carry
    // into the next.
    m_state = case_state::copy;
    m_restore = case_state::copy;
    const auto records = m_results.match(i);
    const auto& whole = records[0];
    for (const format_item& item : m_format.items) {
        if (m_ended) return;
        switch (item.what) {
            case kind::literal:
                put(std::string_view(m_format.literals.data() + item.first, item.count));
                break;
            case kind::group:
                // An unmatched group gives an empty view, so nothing goes out.
                put_text(record_text(records[item.first]));
                break;
            case kind::named:
                // The first group of that name, in the pattern's order, that took part; when none
                // did, nothing goes out.
                for (const std::uint32_t g : m_format.names[item.first]) {
                    if (records[g].matched()) {
                        put_text(record_text(records[g]));
                        break;
                    }
                }
                break;
            case kind::prefix:
                // The prefix runs from the end of the previous replaced match, or from 0 for the
                // first. In "a1b2" with matches "1" and "2", the second match's prefix is "b".
                put(m_text.substr(previous_end,
                                  static_cast<std::size_t>(whole.offset) - previous_end));
                break;
            case kind::suffix:
                // The suffix runs to the end of the whole text, later matches included.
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
    // first_only caps the count at one; the text after the first match is then copied as it is.
    if (m_control.first_only) count = std::min<std::size_t>(count, 1);
    auto& places = m_outcome.places;
    if (m_control.record_places) {
        // One start per `step` replacements: 130 replacements keep the starts of 0, 64 and 128.
        places.m_starts.reserve(count / replacement_places::step + 1);
        places.m_count = count;
    }
    std::size_t previous_end = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The stop check and the atomic store happen every 64 matches only. Progress is the text
        // offset reached before this match's gap.
        if (i % 64 == 0) {
            if (stopped()) return std::move(m_outcome);
            if (m_control.progress) {
                m_control.progress->bytes_done.store(previous_end, std::memory_order_relaxed);
            }
        }
        const auto& whole = m_results.whole(i);
        const auto start = static_cast<std::size_t>(whole.offset);
        emit_text(std::string_view(m_text.data() + previous_end, start - previous_end));
        // The offset is taken after the gap, so it is where replacement i itself starts in the
        // result.
        if (m_control.record_places && i % replacement_places::step == 0) {
            places.m_starts.push_back(m_outcome.result_bytes);
        }
        format_match(i, previous_end);
        // A sink failure, an oversized result or a stop leaves a partial outcome whose complete()
        // is false.
        if (m_ended) return std::move(m_outcome);
        previous_end = start + static_cast<std::size_t>(whole.length);
        ++m_outcome.replacements;
    }
    emit(m_text.substr(previous_end));
    // After a stop the buffered bytes are not handed over.
    if (!stopped()) flush();
    if (m_control.progress) {
        m_control.progress->bytes_done.store(m_text.size(), std::memory_order_relaxed);
    }
    return std::move(m_outcome);
}

std::uint64_t replacer::length_of(std::size_t i) {
    const std::uint64_t before = m_outcome.result_bytes;
    // The previous match's end is rebuilt here so the prefix ($`) is the same as it was in run().
    // result_bytes keeps growing across calls, so only its difference is returned.
    const std::size_t previous_end = i == 0
                                         ? 0
                                         : static_cast<std::size_t>(m_results.whole(i - 1).offset +
                                                                    m_results.whole(i - 1).length);
    format_match(i, previous_end);
    return m_outcome.result_bytes - before;
}

replace_outcome replace_all(const parsed_format& format, std::string_view text,
                            const search::result_set& results, const result_sink& sink,
                            const replace_control& control) {
    return replacer(format, text, results, sink, control).run();
}

std::optional<std::string> replaced_text(const parsed_format& format, std::string_view text,
                                         const search::result_set& results,
                                         const replace_control& control) {
    // Reserving the text's size is only a first guess; the result may be shorter or longer.
    std::string out;
    out.reserve(text.size());
    const replace_outcome outcome = replace_all(
        format, text, results,
        [&out](std::string_view piece) {
            out.append(piece);
            return true;
        },
        control);
    // The sink here always takes its piece, so only a stop or max_result_bytes can make the
    // outcome incomplete.
    if (!outcome.complete()) return std::nullopt;
    return out;
}

}  // namespace kestrune::replace
