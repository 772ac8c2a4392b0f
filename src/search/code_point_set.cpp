// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "code_point_set.h"

#include <unicode/uchar.h>
#include <unicode/uset.h>

#include <algorithm>
#include <boost/regex/icu.hpp>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kestrune::search::detail {

code_point_set::code_point_set(std::vector<range> ranges) : m_ranges(std::move(ranges)) {
    normalise();
}

void code_point_set::add(char32_t low, char32_t high) {
    m_ranges.emplace_back(low, high);
    normalise();
}

void code_point_set::add(const code_point_set& other) {
    m_ranges.insert(m_ranges.end(), other.m_ranges.begin(), other.m_ranges.end());
    normalise();
}

void code_point_set::normalise() {
    std::sort(m_ranges.begin(), m_ranges.end());
    std::vector<range> merged;
    for (const range& r : m_ranges) {
        if (r.first > r.second) continue;
        if (!merged.empty() && r.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    m_ranges = std::move(merged);
}

code_point_set code_point_set::complement() const {
    std::vector<range> out;
    char32_t next = 0;
    for (const range& r : m_ranges) {
        if (r.first > next) out.emplace_back(next, r.first - 1);
        next = r.second + 1;
    }
    if (next <= last_code_point) out.emplace_back(next, last_code_point);
    return code_point_set(std::move(out));
}

bool code_point_set::contains(char32_t c) const {
    const auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), range{c, last_code_point});
    return it != m_ranges.begin() && std::prev(it)->second >= c;
}

namespace {

using class_mask = boost::icu_regex_traits::char_class_type;

// One traits object for every class: making one opens ICU collators, which class checks never
// use (their checks are const and keep no state).
const boost::icu_regex_traits& class_traits() {
    static const boost::icu_regex_traits traits;
    return traits;
}

class_mask lookup_class(const boost::icu_regex_traits& traits, std::string_view name) {
    std::vector<UChar32> points(name.begin(), name.end());  // class names are ASCII
    return traits.lookup_classname(points.data(), points.data() + points.size());
}

// The bits of a class mask that name general categories; the traits keep their own bits above.
constexpr class_mask category_bits = (class_mask{1} << U_CHAR_CATEGORY_COUNT) - 1;

struct category_range {
    char32_t low;
    char32_t high;
    UCharCategory category;
};

// Every code point in ranges of one general category, in order.
const std::vector<category_range>& category_ranges() {
    static const std::vector<category_range> ranges = [] {
        std::vector<category_range> made;
        u_enumCharTypes(
            [](const void* context, UChar32 start, UChar32 limit, UCharCategory type) -> UBool {
                auto& out = *static_cast<std::vector<category_range>*>(const_cast<void*>(context));
                out.push_back(
                    {static_cast<char32_t>(start), static_cast<char32_t>(limit - 1), type});
                return true;
            },
            &made);
        return made;
    }();
    return ranges;
}

// The code points `traits.isctype` takes for `mask`, built from ICU's ranges of one general
// category rather than by asking about every code point. The traits' own bits beyond the
// categories take whole ranges ("any", "ascii", "unicode") or a few members of a few categories
// (white space in Z and Cc, hex digits in Nd, Lu and Ll, "_" in Pc, and the line separators,
// which the traits find in every plane): only code points of those
// categories are asked one by one. A bit not known here asks every code point.
code_point_set class_members(const boost::icu_regex_traits& traits, class_mask mask) {
    const auto special = [&](std::string_view name) {
        return lookup_class(traits, name) & ~category_bits;
    };
    const class_mask any = special("any");
    const class_mask ascii = special("ascii");
    const class_mask beyond_latin1 = special("unicode");
    const class_mask vertical = special("v");
    const class_mask white = special("blank") | special("space") | special("h") | vertical;
    const class_mask hex = special("xdigit");
    const class_mask underscore = special("w");
    const class_mask known = any | ascii | beyond_latin1 | white | hex | underscore;

    std::vector<code_point_set::range> ranges;
    const auto add = [&](char32_t low, char32_t high) {
        if (!ranges.empty() && ranges.back().second + 1 >= low)
            ranges.back().second = std::max(ranges.back().second, high);
        else
            ranges.emplace_back(low, high);
    };
    const auto ask_each = [&](char32_t low, char32_t high) {
        for (char32_t c = low; c <= high; ++c)
            if (traits.isctype(static_cast<UChar32>(c), mask)) add(c, c);
    };
    if ((mask & ~category_bits & ~known) != 0) {
        ask_each(0, last_code_point);
        return code_point_set(std::move(ranges));
    }
    if ((mask & any) != 0) return code_point_set({{0, last_code_point}});

    std::uint32_t asked = 0;  // categories whose members are asked one by one
    if ((mask & white) != 0) asked |= U_GC_Z_MASK | U_GC_CC_MASK;
    if ((mask & hex) != 0) asked |= U_GC_ND_MASK | U_GC_LU_MASK | U_GC_LL_MASK;
    if ((mask & underscore) != 0) asked |= U_GC_PC_MASK;
    for (const category_range& r : category_ranges()) {
        if ((mask & (class_mask{1} << r.category)) != 0)
            add(r.low, r.high);
        else if ((asked & U_MASK(r.category)) != 0)
            ask_each(r.low, r.high);
    }
    code_point_set made(std::move(ranges));
    if ((mask & ascii) != 0) made.add(0, 0x7F);
    if ((mask & beyond_latin1) != 0) made.add(0x100, last_code_point);
    if ((mask & vertical) != 0) {
        // The traits take a line separator by the last 16 bits of a code point: in every plane.
        std::vector<code_point_set::range> separators;
        for (const code_point_set::range& r : matcher_line_separators().ranges())
            for (char32_t c = r.first; c <= r.second; ++c)
                if (traits.isctype(static_cast<UChar32>(c), mask)) separators.emplace_back(c, c);
        made.add(code_point_set(std::move(separators)));
    }
    return made;
}

}  // namespace

const code_point_set* matcher_class(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const code_point_set>, std::less<>> known;
    const std::lock_guard lock(mutex);
    if (const auto it = known.find(name); it != known.end()) return it->second.get();

    const boost::icu_regex_traits& traits = class_traits();
    const auto mask = lookup_class(traits, name);
    std::unique_ptr<const code_point_set> made;
    if (mask != 0) made = std::make_unique<const code_point_set>(class_members(traits, mask));
    return known.emplace(std::string(name), std::move(made)).first->second.get();
}

const std::unordered_map<char32_t, std::vector<char32_t>>& case_folded_from() {
    static const auto table = [] {
        std::unordered_map<char32_t, std::vector<char32_t>> made;
        const auto fold = [&](UChar32 c) {
            const UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
            if (f != c) made[static_cast<char32_t>(f)].push_back(static_cast<char32_t>(c));
        };
        // Folding changes only characters that are the source (or target) of a case mapping,
        // and ICU lists those ("Changes_When_Casefolded" leaves out U+1FBE, which folds to
        // U+03B9); without the list, every code point is asked.
        UErrorCode status = U_ZERO_ERROR;
        const USet* changed = u_getBinaryPropertySet(UCHAR_CASE_SENSITIVE, &status);
        if (U_SUCCESS(status)) {
            for (int32_t r = 0; r < uset_getItemCount(changed); ++r) {
                UChar32 low = 0;
                UChar32 high = 0;
                if (uset_getItem(changed, r, &low, &high, nullptr, 0, &status) != 0) continue;
                for (UChar32 c = low; c <= high; ++c) fold(c);
            }
        } else {
            for (UChar32 c = 0; c <= static_cast<UChar32>(last_code_point); ++c) fold(c);
        }
        return made;
    }();
    return table;
}

std::vector<char32_t> case_closure(char32_t folded) {
    std::vector<char32_t> out{folded};
    const auto& table = case_folded_from();
    if (const auto found = table.find(folded); found != table.end())
        out.insert(out.end(), found->second.begin(), found->second.end());
    return out;
}

const code_point_set* matcher_class_ignoring_case(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const code_point_set>, std::less<>> known;
    {
        const std::lock_guard lock(mutex);
        if (const auto it = known.find(name); it != known.end()) return it->second.get();
    }
    const boost::icu_regex_traits& traits = class_traits();
    const auto lookup = [&](std::string_view n) { return lookup_class(traits, n); };
    const auto mask = lookup(name);
    std::unique_ptr<const code_point_set> made;
    if (mask != 0) {
        // The matcher compiles a class that holds every lower or every upper case letter as
        // one that holds every letter, and tests the folded character against it.
        auto widened = mask;
        const auto lower = lookup("lower");
        const auto upper = lookup("upper");
        if ((mask & lower) == lower || (mask & upper) == upper) widened |= lookup("alpha");
        code_point_set in_class =
            widened == mask ? *matcher_class(name) : class_members(traits, widened);
        // Only the code points that folding changes are read as another: they are in when
        // what they fold to is.
        std::vector<code_point_set::range> in;
        std::vector<code_point_set::range> out;
        for (const auto& [folded, from] : case_folded_from()) {
            const bool takes = traits.isctype(static_cast<UChar32>(folded), widened);
            for (const char32_t c : from) (takes ? in : out).emplace_back(c, c);
        }
        in_class.add(code_point_set(std::move(in)));
        code_point_set outside = in_class.complement();
        outside.add(code_point_set(std::move(out)));
        made = std::make_unique<const code_point_set>(outside.complement());
    }
    const std::lock_guard lock(mutex);
    return known.emplace(std::string(name), std::move(made)).first->second.get();
}

const code_point_set& matcher_line_separators() {
    static const code_point_set separators = [] {
        code_point_set made;
        made.add(U'\n', U'\n');
        made.add(U'\r', U'\r');
        made.add(U'\f', U'\f');
        for (char32_t plane = 0; plane <= last_code_point; plane += 0x10000) {
            made.add(plane + 0x85, plane + 0x85);
            made.add(plane + 0x2028, plane + 0x2029);
        }
        return made;
    }();
    return separators;
}

}  // namespace kestrune::search::detail
