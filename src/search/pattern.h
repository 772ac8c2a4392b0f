// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "record_store.h"

namespace kestrune::search {

/// Every match of one search all, first found first. The records of all matches live in one
/// contiguous store: match i owns records [i * stride, (i + 1) * stride), record 0 being the
/// whole match and record g capture group g.
class result_set {
public:
    [[nodiscard]] std::size_t size() const { return m_stride ? m_records.size() / m_stride : 0; }
    [[nodiscard]] bool empty() const { return m_records.empty(); }
    /// Records per match: the number of capture groups plus one.
    [[nodiscard]] std::size_t records_per_match() const { return m_stride; }
    [[nodiscard]] std::span<const match_record> match(std::size_t i) const {
        return {m_records.data() + i * m_stride, m_stride};
    }
    [[nodiscard]] const match_record& whole(std::size_t i) const { return m_records[i * m_stride]; }

    /// Why the search ended early (a matcher limit); empty when it ran to the end of the text.
    [[nodiscard]] const std::string& stop_reason() const { return m_stop_reason; }
    [[nodiscard]] bool cut_short() const { return !m_stop_reason.empty(); }

    /// Bytes of heap memory the records take.
    [[nodiscard]] std::size_t record_bytes() const { return m_records.bytes(); }

private:
    friend class pattern;
    record_store m_records;
    std::size_t m_stride = 1;
    std::string m_stop_reason;
};

/// The outcome of a compile: the matcher's message (and the pattern byte it points at, where
/// the matcher gives one) when the pattern does not compile.
struct compile_result {
    bool ok = true;
    std::string message;
    std::ptrdiff_t position = -1;

    explicit operator bool() const { return ok; }
};

/// One compiled pattern (Perl syntax over Unicode code points, read from UTF-8) and the
/// multi-line flag. A compile that fails leaves the previous compiled pattern in force.
class pattern {
public:
    pattern();
    ~pattern();
    pattern(pattern&&) noexcept;
    pattern& operator=(pattern&&) noexcept;
    pattern(const pattern&) = delete;
    pattern& operator=(const pattern&) = delete;

    /// Compiles `text` (up to its first NUL), ignoring case when `case_sensitive` is false.
    compile_result compile(std::string_view text, bool case_sensitive = true);
    [[nodiscard]] bool has_compiled() const;

    /// "^" and "$" also match at line breaks inside the text while this is on (the default).
    [[nodiscard]] bool multi_line() const { return m_multi_line; }
    void set_multi_line(bool on) { m_multi_line = on; }

    /// Every match in `text` (up to its first NUL) with Perl //g semantics. Never throws: a
    /// matcher limit ends the search and the matches found before stay, with the reason set.
    [[nodiscard]] result_set search_all(std::string_view text) const;

private:
    struct compiled;
    std::unique_ptr<compiled> m_compiled;
    bool m_multi_line = true;
};

/// The bytes of match i's whole match in `text`, the text that was searched. Stores the match
/// offset in `offset` when given. An empty match gives an empty view.
std::string_view matched_text(const result_set& results, std::size_t i, std::string_view text,
                              std::int32_t* offset = nullptr);

/// `text` up to its first NUL byte: the part that compile and search all look at.
[[nodiscard]] std::string_view until_nul(std::string_view text);

}  // namespace kestrune::search
