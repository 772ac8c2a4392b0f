// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <stop_token>
#include <string_view>
#include <vector>

#include <boost/regex/icu.hpp>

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
/// never has its own idea of what `\w` or `(?i)[a-z]` holds: every code point of the Basic
/// Multilingual Plane once, when the matcher is made, and those beyond it as they turn up.
class shape_matcher {
public:
    /// `regex` is `what` compiled; it must outlive the matcher.
    shape_matcher(shape what, const boost::u32regex& regex);

    /// Appends the whole-match record of every match in `text` (below 2 GiB) to `records`,
    /// checking `stop` and updating `progress` every few tens of kilobytes.
    shape_outcome find_all(std::string_view text, record_store& records,
                           const std::stop_token& stop, search_progress* progress) const;

private:
    shape_outcome find_literal(std::string_view text, record_store& records,
                               const std::stop_token& stop, search_progress* progress) const;
    shape_outcome find_members(std::string_view text, record_store& records,
                               const std::stop_token& stop, search_progress* progress) const;
    [[nodiscard]] bool asks_regex(UChar32 c) const;
    [[nodiscard]] bool is_member(UChar32 c) const {
        return (m_bmp[static_cast<std::size_t>(c) >> 6] >> (c & 63)) & 1;
    }

    shape m_shape;
    const boost::u32regex* m_regex;
    std::vector<std::uint64_t> m_bmp;  ///< one bit per BMP code point: a member of the set
    /// The literal compared byte by byte: byte i of the text matches when (byte | m_fold[i])
    /// equals m_want[i] (m_fold[i] is 0x20 for an ASCII letter when ignoring case, else 0).
    std::string m_want;
    std::string m_fold;
};

}  // namespace kestrune::search::detail
