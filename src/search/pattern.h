// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <boost/regex/pattern_except.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "prepared_text.h"
#include "record_store.h"
#include "search_options.h"

namespace kestrune::syntax {
struct tree;
}

namespace kestrune::search::detail {
struct compiled_pattern;
struct result_writer;
}  // namespace kestrune::search::detail

namespace kestrune::search {

/// Why a pattern did not compile or a search stopped early: the matcher's own error code.
using error_code = boost::regex_constants::error_type;

/// The ways search all finds matches, fastest first. Every layer gives exactly the matches the
/// plain one gives; which one ran is for tests and benchmarks to see.
enum class matcher_layer : std::uint8_t {
    plain,        ///< Boost's iterator over the UTF-8 text
    shape,        ///< a literal, or one code point of a set alone or as a run, found without Boost
    ascii_bytes,  ///< Boost's byte regex in the "C" locale, for an all-ASCII text
    utf32,        ///< Boost's iterator over a UTF-32 copy of the text, made once per text
    prefilter,    ///< Boost let loose only near a literal every match holds
    dfa,          ///< automata built from the pattern find each match (with back-references,
                  ///< where one may start), and its groups are filled in
};

/// The layer's short name, for tools and benchmarks ("plain", "shape", "bytes", "utf32",
/// "prefilter", "dfa").
[[nodiscard]] std::string_view layer_name(matcher_layer layer);
/// The layer of that short name, if any.
[[nodiscard]] std::optional<matcher_layer> layer_named(std::string_view name);

/// The layers search all may use besides the plain one (tests turn them off to compare).
struct layer_choice {
    bool shape = true;
    bool ascii_bytes = true;
    bool utf32 = true;
    bool prefilter = true;
    bool dfa = true;
    /// A layer let in is taken wherever it applies, also where it is not expected to be faster
    /// (tests hold every layer to the plain path's results on every pattern it can run).
    bool wherever_it_applies = false;

    /// Only `layer` let in, wherever it applies (none besides the plain path for `plain`).
    static constexpr layer_choice only(matcher_layer layer) {
        return {.shape = layer == matcher_layer::shape,
                .ascii_bytes = layer == matcher_layer::ascii_bytes,
                .utf32 = layer == matcher_layer::utf32,
                .prefilter = layer == matcher_layer::prefilter,
                .dfa = layer == matcher_layer::dfa,
                .wherever_it_applies = true};
    }
};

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
    /// The kind of limit that ended it: error_complexity (a match attempt that takes too long,
    /// or the matcher's own guard), error_stack, error_space (memory) or error_unknown.
    [[nodiscard]] error_code stop_code() const { return m_stop_code; }
    /// True when the search was stopped from outside before it reached the end of the text.
    [[nodiscard]] bool cancelled() const { return m_cancelled; }

    /// Bytes of heap memory the records take.
    [[nodiscard]] std::size_t record_bytes() const { return m_records.bytes(); }

    /// The name the pattern gives capture group `group` (from 1), as UTF-8; empty for a group
    /// without a name.
    [[nodiscard]] std::string_view group_name(std::size_t group) const;

    /// The layer that found the matches.
    [[nodiscard]] matcher_layer layer() const { return m_layer; }

private:
    friend class pattern;
    friend struct detail::result_writer;
    record_store m_records;
    std::shared_ptr<const std::vector<std::string>> m_group_names;  ///< index 0: the whole match
    std::size_t m_stride = 1;
    std::string m_stop_reason;
    error_code m_stop_code = boost::regex_constants::error_ok;
    bool m_cancelled = false;
    matcher_layer m_layer = matcher_layer::plain;
};

/// What a search all may be stopped by and reports its progress to, and how many matches it
/// is to find.
struct search_control {
    std::stop_token stop;                 ///< a stop request ends the search within microseconds
    search_progress* progress = nullptr;  ///< updated as the search goes, when given
    search_limits limits;
    /// The search ends once it has found this many matches (0: every match). They are the first
    /// matches of the whole search, found through the same layers within the same budget; what
    /// lies beyond them (a matcher limit, a malformed byte) is not looked at.
    std::size_t max_matches = 0;
};

class pattern;

/// The outcome of a compile: the compiled pattern, or, when the pattern does not compile, the
/// matcher's error code and (English) message, the parser's Chinese explanation, and the
/// construct at fault, as a byte offset and length and as a character (code point) index.
/// The matcher decides whether a pattern compiles; the place and explanation come from the
/// pattern's syntax tree, and from the matcher only where the parser does not see the fault.
struct compile_result {
    std::shared_ptr<const pattern> compiled;
    std::string message;
    std::ptrdiff_t position = -1;  ///< byte offset of the place; -1 when there is none
    error_code code = boost::regex_constants::error_ok;
    std::ptrdiff_t character = -1;  ///< code points before the place; -1 when there is none
    std::string explanation;    ///< Chinese, e.g. "范围 z-a 的起点大于终点"; may be empty
    std::ptrdiff_t length = 0;  ///< bytes of the construct at fault, at least one character

    explicit operator bool() const { return compiled != nullptr; }
};

/// One compiled pattern: Perl syntax over Unicode code points, read from UTF-8. Immutable once
/// made, so one thread can search with it while another compiles the next.
class pattern {
public:
    /// Compiles `text` (up to its first NUL), ignoring case when `case_sensitive` is false.
    [[nodiscard]] static compile_result compile(std::string_view text, bool case_sensitive = true);

    ~pattern();
    pattern(const pattern&) = delete;
    pattern& operator=(const pattern&) = delete;

    /// Capture groups in the pattern.
    [[nodiscard]] std::size_t group_count() const;
    /// The name of capture group `group` (from 1) as written in the pattern ("(?<year>…)" or
    /// "(?'year'…)"); empty for a group without a name.
    [[nodiscard]] std::string_view group_name(std::size_t group) const;

    /// Every match in `text` (up to its first NUL) with Perl //g semantics; "^" and "$" match at
    /// line breaks inside the text when `multi_line` is on. Never throws: a matcher limit ends
    /// the search with the matches found before and the reason set; a stop request ends it with
    /// cancelled() set. `layers` says which faster layers may be used where they apply.
    [[nodiscard]] result_set search_all(std::string_view text, bool multi_line = true,
                                        const search_control& control = {},
                                        layer_choice layers = {}) const;
    /// The same over a text prepared once for many searches.
    [[nodiscard]] result_set search_all(const prepared_text& text, bool multi_line = true,
                                        const search_control& control = {},
                                        layer_choice layers = {}) const;

private:
    /// Search all through the fastest layer that takes the pattern, without the group names.
    [[nodiscard]] result_set search_layers(const prepared_text& text, bool multi_line,
                                           const search_control& control,
                                           layer_choice layers) const;
    static void use_literal_set(detail::compiled_pattern& made, const syntax::tree& t);
    explicit pattern(std::unique_ptr<detail::compiled_pattern> compiled);
    std::unique_ptr<detail::compiled_pattern> m_compiled;
};

/// The bytes of match i's whole match in `text`, the text that was searched. Stores the match
/// offset in `offset` when given. An empty match gives an empty view.
std::string_view matched_text(const result_set& results, std::size_t i, std::string_view text,
                              std::int32_t* offset = nullptr);

/// `text` up to its first NUL byte: the part that compile and search all look at.
[[nodiscard]] std::string_view until_nul(std::string_view text);

}  // namespace kestrune::search
