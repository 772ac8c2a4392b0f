// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <boost/regex/icu.hpp>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string_view>

#include "prepared_text.h"
#include "record_store.h"
#include "search_options.h"
#include "shape.h"

namespace kestrune::search::detail {

/// How a search by shape ended.
enum class shape_outcome {
    done,      ///< every match is in the records
    stopped,   ///< a stop request came; the records hold the matches found before
    not_utf8,  ///< the text is not well-formed UTF-8; the records are to be thrown away
};

/// Finds every match of a pattern of a known shape without the regex engine, giving the spans
/// the engine gives. A set's members are asked of the compiled regex itself, so the matcher
/// never has its own idea of what `\w` or `(?i)[a-z]` holds: ASCII when the matcher is made,
/// the rest of the Basic Multilingual Plane the first time a text shows each code point (the
/// answers kept for every later search, whichever thread makes it), and code points beyond it
/// in a small cache of each search.
class shape_matcher {
public:
    /// `regex` is `what` compiled; it must outlive the matcher.
    shape_matcher(shape what, const boost::u32regex& regex);

    /// Appends the whole-match record of every match in `text` (below 2 GiB) to `records`,
    /// checking `stop` and updating `progress` every few tens of kilobytes. With `max_matches`,
    /// only the first that many (done once they are found).
    shape_outcome find_all(const prepared_text& text, record_store& records,
                           const std::stop_token& stop, search_progress* progress,
                           std::size_t max_matches = 0) const;

private:
    shape_outcome find_literal(std::string_view text, record_store& records,
                               const std::stop_token& stop, search_progress* progress,
                               std::size_t max_matches) const;
    shape_outcome find_members(std::string_view text, record_store& records,
                               const std::stop_token& stop, search_progress* progress,
                               std::size_t max_matches) const;
    [[nodiscard]] bool asks_regex(UChar32 c) const;
    /// Whether BMP code point `c` belongs to the set.
    [[nodiscard]] bool in_bmp_set(UChar32 c) const;

    shape m_shape;
    const boost::u32regex* m_regex;
    std::array<bool, 128> m_ascii{};  ///< ASCII members of the set
    bool m_no_ascii_members = false;  ///< ASCII text can be skipped sixteen bytes at a time
    /// Two bits per BMP code point, 32 to a word: 0 not asked yet, 1 not a member, 3 a member.
    /// Set with one atomic or, so that searches on several threads can share the answers.
    std::unique_ptr<std::atomic<std::uint64_t>[]> m_bmp;
    /// The literal compared byte by byte: byte i of the text matches when (byte | m_fold[i])
    /// equals m_want[i] (m_fold[i] is 0x20 for an ASCII letter when ignoring case, else 0).
    std::string m_want;
    std::string m_fold;
};

}  // namespace kestrune::search::detail
