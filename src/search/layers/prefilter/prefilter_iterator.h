// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <boost/regex.hpp>
#include <cstddef>

#include "literal_finder.h"
#include "prefilter.h"

namespace kestrune::search::detail {

/// The first `c` in [at, last), or nullptr; tells the step guard of its thread where it has got
/// every few tens of kilobytes, so that a stop request and a progress reader are answered.
[[nodiscard]] const char* find_byte(const char* at, const char* last, char c);
/// The last `c` in [first, at), or nullptr, likewise.
[[nodiscard]] const char* find_byte_back(const char* first, const char* at, char c);
/// The place `count` code points after `at` in the well-formed UTF-8 text ending at `last`, or
/// nullptr when fewer remain.
[[nodiscard]] const char* code_points_on(const char* at, const char* last, std::size_t count);
/// The place `count` code points before `at`, which has at least that many before it.
[[nodiscard]] const char* code_points_back(const char* at, std::size_t count);

/// Every match of a regex in a well-formed UTF-8 text, as Boost's regex_iterator gives them
/// (Perl's //g: each search starts where the last match ended and knows the text before it),
/// with Boost only let loose where the prefilter plan says a match may be. Boost runs over
/// `Iterator` (a checked iterator: its steps reach the step guard of the thread) with the text's
/// start as its base, so anything that looks back sees the real text.
///
/// No attempt starts after `latest_start`, the last place where every literal the pattern
/// requires still follows (none at all when it is nullptr).
///
/// The attempts for one match share the state budget the plain path's one search has (see
/// state_budget.h): each does part of what that search does, so they give up no later. Where the
/// plain path's search runs through a long stretch without the literal and gives up, the
/// attempts here skip that stretch and may find matches beyond it.
template <typename Iterator, typename Regex>
class prefilter_iterator {
public:
    using value_type = boost::match_results<Iterator>;

    /// The end.
    prefilter_iterator() = default;
    /// At the first match in [first, last) of `regex`, whose plan is `plan`, starting no later
    /// than `latest_start`. With `texts`, the plan's distance leads to one of them, not to its
    /// character.
    prefilter_iterator(const char* first, const char* last, const Regex& regex,
                       boost::match_flag_type flags, const prefilter_plan& plan,
                       const char* latest_start, const literal_finder* texts = nullptr)
        : m_first(first),
          m_last(last),
          m_regex(&regex),
          m_flags(flags),
          m_plan(&plan),
          m_texts(texts),
          m_at(first),
          m_latest_start(latest_start) {
        if (m_latest_start) {
            advance();
        } else {
            m_regex = nullptr;
        }
    }

    const value_type& operator*() const { return m_match; }
    prefilter_iterator& operator++() {
        advance();
        return *this;
    }
    /// Only the end is told apart.
    friend bool operator==(const prefilter_iterator& a, const prefilter_iterator& b) {
        return a.m_regex == b.m_regex && (!a.m_regex || a.m_at == b.m_at);
    }

private:
    // Every match holds the literal, so none is empty: the next starts at or after this one's end.
    // Once the literal proves too common (attempts close together that fail), Boost's own search
    // goes on past the places ruled out: an attempt costs more than Boost's scan does. It does
    // part of what the plain path's one search does for this match, within the shared budget.
    void advance() {
        m_failed = 0;
        m_counted_from = m_at;
        const bool found = m_plain ? search(m_at, m_last, {})
                           : m_plan->how == prefilter_plan::restart::fixed_distance
                               ? next_at_fixed_distance()
                               : next_in_line();
        if (found) {
            m_at = m_match[0].second.base();
        } else {
            m_regex = nullptr;
        }
    }

    // One anchored attempt `distance` code points before each occurrence of the literal that
    // far from the current place: every match starting there has its literal at such a place,
    // and the places are tried in order, so the first that matches is the leftmost match.
    bool next_at_fixed_distance() {
        const char* scan = code_points_on(m_at, m_last, m_plan->distance);
        while (scan) {
            const char* const literal =
                m_texts ? m_texts->find(scan, m_last) : find_byte(scan, m_last, m_plan->literal);
            if (!literal) return false;
            const char* const start = code_points_back(literal, m_plan->distance);
            if (start > m_latest_start) return false;
            if (search(start, m_last, boost::match_continuous)) return true;
            // Every start up to this one has been ruled out.
            if (too_common(literal)) return search(code_points_on(start, m_last, 1), m_last, {});
            scan = literal + 1;
        }
        return false;
    }

    // A search over the line of each occurrence of the literal, from the current place or the
    // line's start: no match holds a line break, so every match lies in one line, and one that
    // looks at nothing beyond itself (the analyser takes no anchor or assertion) is the same
    // whether the text ends at the line's end or goes on.
    bool next_in_line() {
        const char* from = m_at;
        while (from < m_last) {
            const char* const literal = find_byte(from, m_last, m_plan->literal);
            if (!literal) return false;
            if (literal >= m_line_end) {
                const char* const line_break = find_byte(literal, m_last, '\n');
                m_line_end = line_break ? line_break : m_last;
            }
            const char* const before = find_byte_back(from, literal, '\n');
            const char* const start = before ? before + 1 : from;
            if (start > m_latest_start) return false;
            if (search(start, m_line_end, {})) return true;
            from = m_line_end == m_last ? m_last : m_line_end + 1;
            // Every start up to the next line has been ruled out.
            if (too_common(literal)) return from < m_last && search(from, m_last, {});
        }
        return false;
    }

    // Counts a failed attempt at the literal at `literal`; true (for the rest of the search) when
    // `common_attempts` of them came within `common_bytes` of text.
    bool too_common(const char* literal) {
        if (++m_failed < common_attempts) return false;
        m_plain = literal - m_counted_from < common_bytes;
        m_failed = 0;
        m_counted_from = literal;
        return m_plain;
    }

    bool search(const char* start, const char* end, boost::match_flag_type extra) {
        boost::match_flag_type flags = m_flags | extra;
        if (start != m_first) flags |= boost::match_prev_avail;
        return boost::regex_search(Iterator(start), Iterator(end), m_match, *m_regex, flags,
                                   Iterator(m_first));
    }

    const char* m_first = nullptr;
    const char* m_last = nullptr;
    const Regex* m_regex = nullptr;  ///< nullptr at the end
    boost::match_flag_type m_flags = boost::match_default;
    const prefilter_plan* m_plan = nullptr;
    const literal_finder* m_texts = nullptr;  ///< the texts looked for, when not one character
    const char* m_at = nullptr;               ///< where the next match may start
    const char* m_latest_start = nullptr;     ///< no match starts after it
    const char* m_line_end = nullptr;         ///< the end of the line last searched
    value_type m_match;
    static constexpr int common_attempts = 64;
    static constexpr std::ptrdiff_t common_bytes = 4096;
    int m_failed = 0;                      ///< failed attempts since `m_counted_from`
    const char* m_counted_from = nullptr;  ///< where the count of failed attempts began
    bool m_plain = false;                  ///< Boost searches on its own
};

}  // namespace kestrune::search::detail
