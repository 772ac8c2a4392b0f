// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <boost/regex/icu.hpp>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>

#include "checked_text_iterator.h"
#include "compiled_pattern.h"
#include "layers/layer.h"

// The frame every layer that runs Boost shares: the step guard, the state budget, the gate of
// the literals every match holds, the records of the matches and the matcher's limits.
namespace kestrune::search::detail {

/// What sets one Boost layer's frame apart from another's.
struct boost_frame_options {
    matcher_layer layer = matcher_layer::plain;
    /// The UTF-32 copy Boost reads instead of the text, if any: the step guard watches that.
    const utf32_copy* reads = nullptr;
    /// The prefilter's attempts for one match share what the plain path's one search may use.
    bool shares_state_budget = false;
    /// Whether the layer looks only before the last place where every literal every match holds
    /// still follows, also with the prefilter not let in.
    bool always_gated = false;
};

/// One search all through Boost, as a layer's body sees it.
class boost_run {
public:
    boost_run(const layer_request& request, result_set& results, step_guard& guard,
              state_budget& budget, const char* latest_start)
        : request(request),
          first(request.text.subject().data()),
          last(first + request.text.subject().size()),
          latest_start(latest_start),
          flags(request.multi_line ? boost::match_default : boost::match_single_line),
          stride(request.pattern.regex.mark_count() + 1),
          m_results(results),
          m_guard(guard),
          m_budget(budget) {}

    const layer_request& request;
    const char* const first;
    const char* const last;
    /// No match starts after this place.
    const char* const latest_start;
    const boost::match_flag_type flags;
    /// Records per match.
    const std::size_t stride;

    /// The byte offset in the text of a place in it that an iterator over it reports.
    [[nodiscard]] auto byte_offset() const {
        return [first = first](const auto& at) {
            return static_cast<std::int32_t>(at.base() - first);
        };
    }

    /// Records every match `it` finds. The iterator gives Perl's //g: later searches see the
    /// text before them, and an empty match is never followed by another empty match at the
    /// same place. `offset_of` gives the byte offset in the text of a place the matcher reports.
    template <typename Iterator, typename OffsetOf>
    void collect(Iterator it, OffsetOf offset_of) {
        const Iterator end;
        for (; it != end; ++it) {
            push_groups(*it, offset_of);
            const std::size_t found = records().size() / stride;
            m_guard.attempt_done(found);
            if (found == request.control.max_matches) break;
            m_budget.refill();
        }
    }

    /// Records the whole match and the groups of one match.
    template <typename Match, typename OffsetOf>
    void push_groups(const Match& m, OffsetOf offset_of) {
        for (std::size_t g = 0; g < stride; ++g) {
            const auto& sub = m[static_cast<int>(g)];
            if (sub.matched) {
                const std::int32_t start = offset_of(sub.first);
                records().push_back({start, offset_of(sub.second) - start});
            } else {
                records().push_back({});
            }
        }
    }

    [[nodiscard]] record_store& records() { return result_writer::records(m_results); }
    [[nodiscard]] step_guard& guard() { return m_guard; }
    [[nodiscard]] state_budget& budget() { return m_budget; }

private:
    result_set& m_results;
    step_guard& m_guard;
    state_budget& m_budget;
};

/// Every match `body` finds through Boost (it is called with a boost_run), within the limits of
/// the request; a matcher limit or a stop request ends the search with the matches found before.
template <typename Body>
result_set search_through_boost(const layer_request& request, const boost_frame_options& options,
                                Body&& body) {
    const std::string_view subject = request.text.subject();
    const search_control& control = request.control;
    const compiled_pattern& compiled = request.pattern;
    result_set results;
    result_writer::set_layer(results, options.layer);

    const char* const first = subject.data();
    const char* const last = first + subject.size();
    const std::size_t stride = compiled.regex.mark_count() + 1;
    result_writer::set_stride(results, stride);
    record_store& records = result_writer::records(results);
    // Matches never overlap and two empty matches never share a place, so a text of n bytes
    // has at most 2n + 1 of them. A search for the first few grows an ordinary array instead.
    if (subject.size() < SIZE_MAX / 2 / stride && !control.max_matches)
        records.reserve_up_to((2 * subject.size() + 1) * stride);

    // The guard watches the steps through what the matcher reads: the UTF-32 copy, or the text.
    const utf32_copy* const copy = options.reads;
    const char* const read_first = copy ? reinterpret_cast<const char*>(copy->begin()) : first;
    const char* const read_last = copy ? reinterpret_cast<const char*>(copy->end()) : last;
    const double bytes_per_unit =
        read_last > read_first
            ? static_cast<double>(subject.size()) / static_cast<double>(read_last - read_first)
            : 1.0;
    step_guard guard(read_first, read_last, control.stop, control.progress,
                     control.limits.max_steps_per_attempt, bytes_per_unit);
    const std::size_t max_states = control.limits.max_states_per_match;
    state_budget budget(
        max_states ? static_cast<std::ptrdiff_t>(std::min<std::size_t>(max_states, PTRDIFF_MAX))
                   : BOOST_REGEX_MAX_STATE_COUNT,
        options.shares_state_budget);
    try {
        // No match starts after the last place where every required literal still follows.
        // Where a literal every match holds never occurs, no layer need look (with the
        // prefilter let in: the plain path alone is Boost's own answer, which may be to give up).
        const bool literals_first = request.layers.prefilter && request.no_step_limit();
        const bool gated = (literals_first || options.always_gated) && !compiled.required.empty() &&
                           request.text.is_utf8();
        const char* const latest_start =
            gated ? latest_match_start(compiled.required, first, last) : last;
        if (!latest_start) {
            records.trim();
            return results;
        }
        boost_run run(request, results, guard, budget, latest_start);
        body(run);
    } catch (const search_stopped&) {
        result_writer::cancel(results);
    } catch (const attempt_too_long&) {
        result_writer::stop(results, "one match attempt took too many steps",
                            boost::regex_constants::error_complexity);
    } catch (const std::bad_alloc&) {
        result_writer::stop(results, "out of memory", boost::regex_constants::error_space);
    } catch (const boost::regex_error& e) {
        // The matcher's own guards: its state count (complexity) and its stack.
        result_writer::stop(results, e.what(), e.code());
    } catch (const std::exception& e) {
        result_writer::stop(results, e.what(), boost::regex_constants::error_unknown);
    }
    if (results.stop_code() != boost::regex_constants::error_ok && results.stop_reason().empty())
        result_writer::stop(results, "the matcher gave up", results.stop_code());
    records.trim();
    return results;
}

}  // namespace kestrune::search::detail
