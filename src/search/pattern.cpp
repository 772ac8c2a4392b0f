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

#include "checked_text_iterator.h"
#include "compiled_pattern.h"
#include "layers/layer.h"
#include "layers/layer_table.h"
#include "layers/prefilter/literal_plan.h"

namespace kestrune::search {

thread_local detail::step_guard* detail::step_guard::t_current = nullptr;
thread_local std::atomic<bool>* detail::step_guard::t_attention = nullptr;

pattern::pattern(std::unique_ptr<detail::compiled_pattern> compiled)
    : m_compiled(std::move(compiled)) {}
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
void pattern::use_literal_set(detail::compiled_pattern& made, const syntax::tree& t) {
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
        std::vector<UChar32> points = code_points_with_guard(source);
        auto made = std::make_unique<detail::compiled_pattern>();
        // Through a pointer to const: Boost then parses our copy, guard and all; from any other
        // iterator it copies the pattern without the guard and reads past the copy's end.
        const UChar32* const begin = points.data();
        made->regex = boost::make_u32regex(begin, begin + points.size() - 1, flags);
        made->points = std::move(points);
        made->flags = flags;
        // The tree of a pattern Boost compiled; the parser reads it too, or the names and the
        // hints stay off.
        syntax::parse_result tree = syntax::parse(source, {.case_sensitive = case_sensitive});
        made->group_names = std::make_shared<std::vector<std::string>>(
            tree ? group_names(*tree.tree, made->regex.mark_count())
                 : std::vector<std::string>(made->regex.mark_count() + 1));
        made->gains_from_utf32 = tree && repeats_dot(*tree.tree);
        std::optional<detail::shape> found;
        if (tree) found = detail::recognise_shape(*tree.tree, case_sensitive);
        if (found) made->shape.emplace(std::move(*found), made->regex);
        if (!made->shape && tree) made->prefilter = detail::plan_prefilter(*tree.tree);
        if (!made->shape && tree) use_literal_set(*made, *tree.tree);
        if (!made->shape && tree)
            for (const syntax::literal_choice& choice : syntax::required_literals(*tree.tree))
                made->required.emplace_back(choice);
        // The automata, the copy over bytes and the copy with the table's class checks are
        // made from these on the first search that reads them.
        made->tree = std::move(tree.tree);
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
    return detail::search_through_layers({*m_compiled, text, multi_line, control, layers});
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
