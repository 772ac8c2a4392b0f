// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pattern.h"

#include <syntax/literals.h>
#include <syntax/parse.h>
#include <syntax/tree.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <boost/regex/icu.hpp>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "ascii_bytes.h"
#include "checked_text_iterator.h"
#include "dfa_program.h"
#include "dfa_search.h"
#include "literal_finder.h"
#include "literal_plan.h"
#include "prefilter_iterator.h"
#include "shape_matcher.h"

namespace kestrune::search {

thread_local detail::step_guard* detail::step_guard::t_current = nullptr;
thread_local std::atomic<bool>* detail::step_guard::t_attention = nullptr;

struct pattern::compiled {
    boost::u32regex regex;
    std::shared_ptr<const std::vector<std::string>> group_names;
    /// Set when the pattern has a shape the shape layer finds without Boost.
    std::optional<detail::shape_matcher> shape;
    /// Set when the pattern means the same over bytes as over code points on an ASCII text.
    std::optional<detail::ascii_regex> ascii;
    /// Set when Boost skips a run with one jump over code points it can index (`.*`): over
    /// UTF-8 it steps through the run, and for other patterns the copy gains nothing.
    bool gains_from_utf32 = false;
    /// Set when every match holds a literal the prefilter layer finds before Boost runs.
    std::optional<detail::prefilter_plan> prefilter;
    /// Set when the prefilter looks for a set of texts from the syntax tree, not one character.
    std::optional<detail::literal_finder> prefilter_texts;
    /// The literals every match holds (from the syntax tree): where one never occurs there is
    /// no match, and the prefilter layer makes no attempt where they do not follow.
    std::vector<detail::literal_finder> required;
    /// Set when the pattern is one the automata of the dfa layer read exactly.
    std::optional<detail::dfa_program> dfa;
};

namespace {
constexpr std::array all_layers = {matcher_layer::plain,       matcher_layer::shape,
                                   matcher_layer::ascii_bytes, matcher_layer::utf32,
                                   matcher_layer::prefilter,   matcher_layer::dfa};
}  // namespace

std::string_view layer_name(matcher_layer layer) {
    switch (layer) {
        case matcher_layer::plain:
            return "plain";
        case matcher_layer::shape:
            return "shape";
        case matcher_layer::ascii_bytes:
            return "bytes";
        case matcher_layer::utf32:
            return "utf32";
        case matcher_layer::prefilter:
            return "prefilter";
        case matcher_layer::dfa:
            return "dfa";
    }
    return "?";
}

std::optional<matcher_layer> layer_named(std::string_view name) {
    for (const matcher_layer layer : all_layers)
        if (layer_name(layer) == name) return layer;
    return std::nullopt;
}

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

// Each group's name, from 1 to `count` (empty for a group without one), as the tree reads them.
// Groups that share a number under "(?|…)" take the first name written.
std::vector<std::string> group_names(const syntax::tree& t, std::size_t count) {
    std::vector<std::string> names(count + 1);
    for (const syntax::node& n : t.nodes) {
        if (n.kind != syntax::node_kind::capture || n.name.empty() || n.number <= 0) continue;
        const auto g = static_cast<std::size_t>(n.number);
        if (g <= count && names[g].empty()) names[g] = n.name;
    }
    return names;
}

// Boost quotes the pattern in its message with each code point cut to one byte; quote it again
// as UTF-8, so a pattern with Chinese in it reads right.
std::string requoted_message(const std::string& message, std::string_view source,
                             std::ptrdiff_t place) {
    constexpr std::string_view quote_start = "  The error occurred while parsing";
    const std::size_t cut = message.find(quote_start);
    if (cut == std::string::npos || place < 0) return message;
    const auto at = std::min(static_cast<std::size_t>(place), source.size());
    return message.substr(0, cut) + "  The error occurred while parsing the regular expression: '" +
           std::string(source.substr(0, at)) + ">>>HERE>>>" + std::string(source.substr(at)) + "'.";
}

// Whether the pattern repeats "." (more than once): `.*`, `.+`, `.{n,m}`, as its tree reads it.
bool repeats_dot(const syntax::tree& t) {
    return std::any_of(t.nodes.begin(), t.nodes.end(), [&](const syntax::node& n) {
        return n.kind == syntax::node_kind::quantifier && n.max >= 2 &&
               t.at(n.children.front()).kind == syntax::node_kind::any_char;
    });
}

// The construct at fault and its explanation, from the pattern's syntax tree. Where the parser
// reads the pattern as valid (it and Boost disagree), the matcher's own place stands, kept inside
// the pattern.
void place_error(compile_result& result, std::string_view source, bool case_sensitive,
                 std::ptrdiff_t boost_character) {
    const syntax::parse_result parsed = syntax::parse(source, {.case_sensitive = case_sensitive});
    if (!parsed) {
        const syntax::span& where = parsed.error->where;
        result.explanation = parsed.error->message;
        result.position = where.byte_begin;
        result.character = where.char_begin;
        result.length = std::max<std::ptrdiff_t>(where.byte_end - where.byte_begin, 0);
        return;
    }
    if (boost_character < 0 || source.empty()) return;
    std::ptrdiff_t characters = 0;
    for (std::size_t i = 0; i < source.size(); ++i)
        if ((static_cast<unsigned char>(source[i]) & 0xC0) != 0x80) ++characters;
    result.character = std::min(boost_character, characters - 1);
    result.position = byte_offset(source, result.character);
    result.length = byte_offset(source, result.character + 1) - result.position;
}

}  // namespace

// Lets the prefilter look for the texts the tree says start an item of every match, where that
// is a clear win over the one character the pattern's own reading may have found: texts of more
// than one byte, so that few places are candidates, each checked before an attempt.
void pattern::use_literal_set(compiled& made, const syntax::tree& t) {
    std::optional<detail::literal_set_plan> plan = detail::plan_literal_set(t);
    if (!plan) return;
    std::size_t shortest = SIZE_MAX;
    for (const std::string& text : plan->texts.texts) shortest = std::min(shortest, text.size());
    if (shortest < 2) return;
    made.prefilter =
        detail::prefilter_plan{0, detail::prefilter_plan::restart::fixed_distance, plan->distance};
    made.prefilter_texts.emplace(plan->texts);
}

compile_result pattern::compile(std::string_view text, bool case_sensitive) {
    const std::string_view source = until_nul(text);
    boost::regex_constants::syntax_option_type flags = boost::regex_constants::perl;
    if (!case_sensitive) flags |= boost::regex_constants::icase;
    try {
        const std::vector<UChar32> points = code_points_with_guard(source);
        const UChar32* begin = points.data();
        auto made = std::make_unique<compiled>(
            compiled{boost::make_u32regex(begin, begin + points.size() - 1, flags),
                     nullptr,
                     {},
                     {},
                     false,
                     {},
                     {},
                     {},
                     {}});
        // The tree of a pattern Boost compiled; the parser reads it too, or the names and the
        // hints stay off.
        const syntax::parse_result tree = syntax::parse(source, {.case_sensitive = case_sensitive});
        made->group_names = std::make_shared<std::vector<std::string>>(
            tree ? group_names(*tree.tree, made->regex.mark_count())
                 : std::vector<std::string>(made->regex.mark_count() + 1));
        made->gains_from_utf32 = tree && repeats_dot(*tree.tree);
        std::optional<detail::shape> found;
        if (tree) found = detail::recognise_shape(*tree.tree, case_sensitive);
        if (found)
            made->shape.emplace(std::move(*found), made->regex);
        else if (tree)
            made->ascii = detail::compile_for_ascii(*tree.tree);
        if (!made->shape && tree) made->prefilter = detail::plan_prefilter(*tree.tree);
        if (!made->shape && tree) use_literal_set(*made, *tree.tree);
        if (!made->shape && tree)
            for (const syntax::literal_choice& choice : syntax::required_literals(*tree.tree))
                made->required.emplace_back(choice);
        if (!made->shape && tree) made->dfa = detail::dfa_program::build(*tree.tree);
        compile_result result;
        result.compiled = std::shared_ptr<const pattern>(new pattern(std::move(made)));
        return result;
    } catch (const boost::regex_error& e) {
        // Boost's place quotes its own message; the place shown is the parser's.
        const std::ptrdiff_t boost_place =
            e.position() < 0 ? -1 : byte_offset(source, e.position());
        // Boost reports a ")" without its "(" as error_paren too; its own code for that case
        // keeps the two apart for whoever words the message.
        auto code = e.code();
        if (code == boost::regex_constants::error_paren && boost_place >= 0 &&
            static_cast<std::size_t>(boost_place) < source.size() && source[boost_place] == ')')
            code = boost::regex_constants::error_right_paren;
        compile_result result;
        result.message = requoted_message(e.what(), source, boost_place);
        result.code = code;
        place_error(result, source, case_sensitive, e.position());
        return result;
    } catch (const std::bad_alloc& e) {
        compile_result result;
        result.message = e.what();
        result.code = boost::regex_constants::error_space;
        return result;
    } catch (const std::exception& e) {
        // Invalid UTF-8 in the pattern.
        compile_result result;
        result.message = e.what();
        result.code = boost::regex_constants::error_unknown;
        place_error(result, source, case_sensitive, -1);
        return result;
    }
}

std::size_t pattern::group_count() const {
    return m_compiled->regex.mark_count();
}

std::string_view pattern::group_name(std::size_t group) const {
    const auto& names = *m_compiled->group_names;
    return group < names.size() ? std::string_view(names[group]) : std::string_view();
}

std::string_view result_set::group_name(std::size_t group) const {
    if (!m_group_names || group >= m_group_names->size()) return {};
    return (*m_group_names)[group];
}

result_set pattern::search_all(std::string_view text, bool multi_line,
                               const search_control& control, layer_choice layers) const {
    return search_all(prepared_text(text), multi_line, control, layers);
}

result_set pattern::search_all(const prepared_text& text, bool multi_line,
                               const search_control& control, layer_choice layers) const {
    result_set results = search_layers(text, multi_line, control, layers);
    results.m_group_names = m_compiled->group_names;
    return results;
}

result_set pattern::search_layers(const prepared_text& text, bool multi_line,
                                  const search_control& control, layer_choice layers) const {
    const std::string_view subject = text.subject();
    if (subject.empty()) return {};
    if (control.stop.stop_requested()) {
        result_set results;
        results.m_cancelled = true;
        return results;
    }
    if (subject.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        result_set results;
        results.m_stop_reason = "the text is larger than 2 GiB";
        results.m_stop_code = boost::regex_constants::error_size;
        return results;
    }

    // The step limit of one attempt also counts the scan between two matches, which a shape
    // search does not do step by step, and Boost over bytes steps differently from Boost over
    // UTF-8: with a limit set, only the plain path's own count gives its outcome.
    const bool no_limit = control.limits.max_steps_per_attempt == 0;
    if (layers.shape && m_compiled->shape && no_limit) {
        result_set results;
        results.m_layer = matcher_layer::shape;
        // A search for the first few matches grows an ordinary array instead.
        if (!control.max_matches) results.m_records.reserve_up_to(subject.size() + 1);
        switch (m_compiled->shape->find_all(text, results.m_records, control.stop, control.progress,
                                            control.max_matches)) {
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
    // A pattern that repeats '.' gains more from the UTF-32 copy, where Boost jumps over a run.
    // Where a literal every match holds never occurs, no layer need look (with the prefilter
    // let in: the plain path alone is Boost's own answer, which may be to give up).
    const auto search_with = [&](matcher_layer layer) {
        return search_boost(text, multi_line, control, layer, layers.prefilter && no_limit);
    };
    const bool utf32_first = layers.utf32 && m_compiled->gains_from_utf32;
    if (layers.dfa && m_compiled->dfa && no_limit && text.is_utf8() && !utf32_first)
        return search_with(matcher_layer::dfa);
    if (layers.prefilter && m_compiled->prefilter && no_limit && text.is_utf8() && !utf32_first)
        return search_with(matcher_layer::prefilter);
    if (layers.ascii_bytes && m_compiled->ascii && no_limit && text.is_ascii())
        return search_with(matcher_layer::ascii_bytes);
    if (layers.utf32 && (m_compiled->gains_from_utf32 || layers.wherever_it_applies) && no_limit &&
        text.utf32())
        return search_with(matcher_layer::utf32);
    return search_with(matcher_layer::plain);
}

result_set pattern::search_boost(const prepared_text& text, bool multi_line,
                                 const search_control& control, matcher_layer layer,
                                 bool literals_first) const {
    const std::string_view subject = text.subject();
    result_set results;
    results.m_layer = layer;

    const char* const first = subject.data();
    const char* const last = first + subject.size();
    const auto flags = multi_line ? boost::match_default : boost::match_single_line;
    const std::size_t stride = group_count() + 1;
    results.m_stride = stride;
    // Matches never overlap and two empty matches never share a place, so a text of n bytes
    // has at most 2n + 1 of them. A search for the first few grows an ordinary array instead.
    if (subject.size() < SIZE_MAX / 2 / stride && !control.max_matches)
        results.m_records.reserve_up_to((2 * subject.size() + 1) * stride);

    // The guard watches the steps through what the matcher reads: the UTF-32 copy, or the text.
    const utf32_copy* const copy = layer == matcher_layer::utf32 ? text.utf32() : nullptr;
    const char* const read_first = copy ? reinterpret_cast<const char*>(copy->begin()) : first;
    const char* const read_last = copy ? reinterpret_cast<const char*>(copy->end()) : last;
    const double bytes_per_unit =
        read_last > read_first
            ? static_cast<double>(subject.size()) / static_cast<double>(read_last - read_first)
            : 1.0;
    detail::step_guard guard(read_first, read_last, control.stop, control.progress,
                             control.limits.max_steps_per_attempt, bytes_per_unit);
    // The prefilter's attempts for one match share what the plain path's one search may use.
    const std::size_t max_states = control.limits.max_states_per_match;
    detail::state_budget budget(
        max_states ? static_cast<std::ptrdiff_t>(std::min<std::size_t>(max_states, PTRDIFF_MAX))
                   : BOOST_REGEX_MAX_STATE_COUNT,
        layer == matcher_layer::prefilter);
    using text_iterator = detail::checked_text_iterator;
    try {
        // No match starts after the last place where every required literal still follows.
        const bool gated =
            (literals_first || layer == matcher_layer::prefilter || layer == matcher_layer::dfa) &&
            !m_compiled->required.empty() && text.is_utf8();
        const char* const latest_start =
            gated ? detail::latest_match_start(m_compiled->required, first, last) : last;
        if (!latest_start) {
            results.m_records.trim();
            return results;
        }
        // The iterator gives Perl's //g: later searches see the text before them, and an
        // empty match is never followed by another empty match at the same place.
        // `offset_of` gives the byte offset in the text of a place the matcher reports.
        const auto collect = [&](auto it, auto offset_of) {
            const decltype(it) end;
            for (; it != end; ++it) {
                const auto& m = *it;
                for (std::size_t g = 0; g < stride; ++g) {
                    const auto& sub = m[static_cast<int>(g)];
                    if (sub.matched) {
                        const std::int32_t start = offset_of(sub.first);
                        results.m_records.push_back({start, offset_of(sub.second) - start});
                    } else {
                        results.m_records.push_back({});
                    }
                }
                const std::size_t found = results.m_records.size() / stride;
                guard.attempt_done(found);
                if (found == control.max_matches) break;
                budget.refill();
            }
        };
        const auto byte_offset = [first](const auto& at) {
            return static_cast<std::int32_t>(at.base() - first);
        };
        if (layer == matcher_layer::dfa) {
            const bool has_groups = stride > 1;
            detail::dfa_find_all(
                *m_compiled->dfa, m_compiled->regex, multi_line, has_groups, first, last,
                latest_start,
                [&](const char* start, const char* end,
                    const boost::match_results<detail::checked_utf8_iterator>* groups) {
                    if (groups) {
                        for (std::size_t g = 0; g < stride; ++g) {
                            const auto& sub = (*groups)[static_cast<int>(g)];
                            if (sub.matched) {
                                const std::int32_t at = byte_offset(sub.first);
                                results.m_records.push_back({at, byte_offset(sub.second) - at});
                            } else {
                                results.m_records.push_back({});
                            }
                        }
                    } else {
                        const auto at = static_cast<std::int32_t>(start - first);
                        results.m_records.push_back({at, static_cast<std::int32_t>(end - start)});
                    }
                    const std::size_t found = results.m_records.size() / stride;
                    guard.attempt_done(found);
                    budget.refill();
                    return found != control.max_matches;
                });
        } else if (layer == matcher_layer::prefilter) {
            const detail::literal_finder* const texts =
                m_compiled->prefilter_texts ? &*m_compiled->prefilter_texts : nullptr;
            // Over an ASCII text through Boost over bytes where that applies.
            if (m_compiled->ascii && text.is_ascii()) {
                collect(detail::prefilter_iterator<text_iterator, detail::ascii_regex>(
                            first, last, *m_compiled->ascii, flags, *m_compiled->prefilter,
                            latest_start, texts),
                        byte_offset);
            } else {
                collect(detail::prefilter_iterator<detail::checked_utf8_iterator, boost::u32regex>(
                            first, last, m_compiled->regex, flags, *m_compiled->prefilter,
                            latest_start, texts),
                        byte_offset);
            }
        } else if (layer == matcher_layer::ascii_bytes) {
            collect(boost::regex_iterator<text_iterator, char, boost::cpp_regex_traits<char>>(
                        text_iterator(first), text_iterator(last), *m_compiled->ascii, flags),
                    byte_offset);
        } else if (copy) {
            using points = detail::checked_pointer<UChar32>;
            utf32_copy::offsets offsets(*copy);
            collect(boost::regex_iterator<points, UChar32, boost::icu_regex_traits>(
                        points(copy->begin()), points(copy->end()), m_compiled->regex, flags),
                    [&](const points& at) {
                        return offsets.of(static_cast<std::size_t>(at.base() - copy->begin()));
                    });
        } else if (text.is_utf8()) {
            using decoder = detail::checked_utf8_iterator;
            collect(boost::regex_iterator<decoder, UChar32, boost::icu_regex_traits>(
                        decoder(first), decoder(last), m_compiled->regex, flags),
                    byte_offset);
        } else {
            using decoder = detail::checked_boost_utf8_iterator;
            collect(boost::regex_iterator<decoder, UChar32, boost::icu_regex_traits>(
                        decoder(first, first, last), decoder(last, first, last), m_compiled->regex,
                        flags),
                    byte_offset);
        }
    } catch (const detail::search_stopped&) {
        results.m_cancelled = true;
    } catch (const detail::attempt_too_long&) {
        results.m_stop_reason = "one match attempt took too many steps";
        results.m_stop_code = boost::regex_constants::error_complexity;
    } catch (const std::bad_alloc&) {
        results.m_stop_reason = "out of memory";
        results.m_stop_code = boost::regex_constants::error_space;
    } catch (const boost::regex_error& e) {
        // The matcher's own guards: its state count (complexity) and its stack.
        results.m_stop_reason = e.what();
        results.m_stop_code = e.code();
    } catch (const std::exception& e) {
        results.m_stop_reason = e.what();
        results.m_stop_code = boost::regex_constants::error_unknown;
    }
    if (results.m_stop_code != boost::regex_constants::error_ok && results.m_stop_reason.empty())
        results.m_stop_reason = "the matcher gave up";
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
