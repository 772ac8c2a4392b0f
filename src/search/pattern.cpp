// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pattern.h"

#include <unicode/utf8.h>

#include "ascii_bytes.h"
#include "checked_text_iterator.h"
#include "shape_matcher.h"

#include <boost/regex/icu.hpp>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kestrune::search {

thread_local detail::step_guard* detail::step_guard::t_current = nullptr;
thread_local std::int32_t detail::step_guard::t_countdown = 0;

struct pattern::compiled {
    boost::u32regex regex;
    /// Set when the pattern has a shape the shape layer finds without Boost.
    std::optional<detail::shape_matcher> shape;
    /// Set when the pattern means the same over bytes as over code points on an ASCII text.
    std::optional<detail::ascii_regex> ascii;
};

pattern::pattern(std::unique_ptr<compiled> compiled) : m_compiled(std::move(compiled)) {}
pattern::~pattern() = default;

std::string_view until_nul(std::string_view text) {
    return text.substr(0, std::min(text.find('\0'), text.size()));
}

namespace {

// The pattern as code points, followed by one 0 that is not part of it: Boost's parser can look
// one element past the end (a pattern ending in "[\\"), and must then read ours, not the heap.
std::vector<UChar32> code_points_with_guard(std::string_view source) {
    using decoder = boost::u8_to_u32_iterator<const char*, UChar32>;
    const char* first = source.data();
    const char* last = first + source.size();
    std::vector<UChar32> points(decoder(first, first, last), decoder(last, first, last));
    points.push_back(0);
    return points;
}

// The byte offset in `source` (valid UTF-8) of code point `index`.
std::ptrdiff_t byte_offset(std::string_view source, std::ptrdiff_t index) {
    if (index <= 0) return 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(source.data());
    const auto length = static_cast<std::int32_t>(
        std::min<std::size_t>(source.size(), std::numeric_limits<std::int32_t>::max()));
    std::int32_t offset = 0;
    U8_FWD_N(bytes, offset, length, index);
    return offset;
}

}  // namespace

compile_result pattern::compile(std::string_view text, bool case_sensitive) {
    const std::string_view source = until_nul(text);
    boost::regex_constants::syntax_option_type flags = boost::regex_constants::perl;
    if (!case_sensitive) flags |= boost::regex_constants::icase;
    try {
        const std::vector<UChar32> points = code_points_with_guard(source);
        const UChar32* begin = points.data();
        auto made = std::make_unique<compiled>(
            compiled{boost::make_u32regex(begin, begin + points.size() - 1, flags), {}, {}});
        if (auto found = detail::recognise_shape(source, case_sensitive))
            made->shape.emplace(std::move(*found), made->regex);
        else
            made->ascii = detail::compile_for_ascii(source, case_sensitive);
        return {std::shared_ptr<const pattern>(new pattern(std::move(made))), {}, -1};
    } catch (const boost::regex_error& e) {
        return {nullptr, e.what(), byte_offset(source, e.position())};
    } catch (const std::exception& e) {
        // Invalid UTF-8 in the pattern, or no memory.
        return {nullptr, e.what(), -1};
    }
}

std::size_t pattern::group_count() const {
    return m_compiled->regex.mark_count();
}

result_set pattern::search_all(std::string_view text, bool multi_line,
                               const search_control& control, layer_choice layers) const {
    const std::string_view subject = until_nul(text);
    if (subject.empty()) return {};
    if (control.stop.stop_requested()) {
        result_set results;
        results.m_cancelled = true;
        return results;
    }
    if (subject.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        result_set results;
        results.m_stop_reason = "the text is larger than 2 GiB";
        return results;
    }

    // The step limit of one attempt also counts the scan between two matches, which a shape
    // search does not do step by step, and Boost over bytes steps differently from Boost over
    // UTF-8: with a limit set, only the plain path's own count gives its outcome.
    const bool no_limit = control.limits.max_steps_per_attempt == 0;
    if (layers.shape && m_compiled->shape && no_limit) {
        result_set results;
        results.m_layer = matcher_layer::shape;
        results.m_records.reserve_up_to(subject.size() + 1);
        switch (m_compiled->shape->find_all(subject, results.m_records, control.stop,
                                            control.progress)) {
            case detail::shape_outcome::done:
                results.m_records.trim();
                return results;
            case detail::shape_outcome::stopped:
                results.m_cancelled = true;
                results.m_records.trim();
                return results;
            case detail::shape_outcome::not_utf8:
                break;  // Boost says where the text goes wrong, with the matches before it
        }
    }
    const bool ascii_bytes =
        layers.ascii_bytes && m_compiled->ascii && no_limit && detail::is_ascii(subject);
    return search_boost(subject, multi_line, control, ascii_bytes);
}

result_set pattern::search_boost(std::string_view subject, bool multi_line,
                                 const search_control& control, bool ascii_bytes) const {
    result_set results;
    results.m_layer = ascii_bytes ? matcher_layer::ascii_bytes : matcher_layer::plain;

    const char* const first = subject.data();
    const char* const last = first + subject.size();
    const auto flags = multi_line ? boost::match_default : boost::match_single_line;
    const std::size_t stride = group_count() + 1;
    results.m_stride = stride;
    // Matches never overlap and two empty matches never share a place, so a text of n bytes
    // has at most 2n + 1 of them.
    if (subject.size() < SIZE_MAX / 2 / stride)
        results.m_records.reserve_up_to((2 * subject.size() + 1) * stride);

    detail::step_guard guard(first, last, control.stop, control.progress,
                             control.limits.max_steps_per_attempt);
    using text_iterator = detail::checked_text_iterator;
    try {
        // The iterator gives Perl's //g: later searches see the text before them, and an
        // empty match is never followed by another empty match at the same place.
        const auto collect = [&](auto it) {
            const decltype(it) end;
            for (; it != end; ++it) {
                const auto& m = *it;
                for (std::size_t g = 0; g < stride; ++g) {
                    const auto& sub = m[static_cast<int>(g)];
                    if (sub.matched) {
                        results.m_records.push_back(
                            {static_cast<std::int32_t>(sub.first.base() - first),
                             static_cast<std::int32_t>(sub.second.base() - sub.first.base())});
                    } else {
                        results.m_records.push_back({});
                    }
                }
                guard.attempt_done(results.m_records.size() / stride);
            }
        };
        if (ascii_bytes) {
            collect(boost::regex_iterator<text_iterator, char, boost::cpp_regex_traits<char>>(
                text_iterator(first), text_iterator(last), *m_compiled->ascii, flags));
        } else {
            collect(boost::u32regex_iterator<text_iterator>(
                text_iterator(first), text_iterator(last), m_compiled->regex, flags));
        }
    } catch (const detail::search_stopped&) {
        results.m_cancelled = true;
    } catch (const detail::attempt_too_long&) {
        results.m_stop_reason = "one match attempt took too many steps";
    } catch (const std::bad_alloc&) {
        results.m_stop_reason = "out of memory";
    } catch (const std::exception& e) {
        results.m_stop_reason = e.what();
        if (results.m_stop_reason.empty()) results.m_stop_reason = "the matcher gave up";
    }
    results.m_records.trim();
    return results;
}

std::string_view matched_text(const result_set& results, std::size_t i, std::string_view text,
                              std::int32_t* offset) {
    if (i >= results.size()) return {};
    const match_record& whole = results.whole(i);
    if (!whole.matched()) return {};
    if (offset) *offset = whole.offset;
    const auto start = static_cast<std::size_t>(whole.offset);
    if (whole.length <= 0 || start >= text.size()) return {};
    return text.substr(start, static_cast<std::size_t>(whole.length));
}

}  // namespace kestrune::search
