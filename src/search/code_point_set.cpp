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

const code_point_set* matcher_class(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const code_point_set>, std::less<>> known;
    const std::lock_guard lock(mutex);
    if (const auto it = known.find(name); it != known.end()) return it->second.get();

    const boost::icu_regex_traits traits;
    std::vector<UChar32> points(name.begin(), name.end());  // class names are ASCII
    const auto mask = traits.lookup_classname(points.data(), points.data() + points.size());
    std::unique_ptr<const code_point_set> made;
    if (mask != 0) {
        std::vector<code_point_set::range> ranges;
        for (char32_t c = 0; c <= last_code_point; ++c) {
            if (!traits.isctype(static_cast<UChar32>(c), mask)) continue;
            if (!ranges.empty() && ranges.back().second + 1 == c)
                ranges.back().second = c;
            else
                ranges.emplace_back(c, c);
        }
        made = std::make_unique<const code_point_set>(std::move(ranges));
    }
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
    const boost::icu_regex_traits traits;
    const auto lookup = [&](std::string_view n) {
        std::vector<UChar32> points(n.begin(), n.end());  // class names are ASCII
        return traits.lookup_classname(points.data(), points.data() + points.size());
    };
    const auto mask = lookup(name);
    std::unique_ptr<const code_point_set> made;
    if (mask != 0) {
        // The matcher compiles a class that holds every lower or every upper case letter as
        // one that holds every letter, and tests the folded character against it.
        auto widened = mask;
        const auto lower = lookup("lower");
        const auto upper = lookup("upper");
        if ((mask & lower) == lower || (mask & upper) == upper) widened |= lookup("alpha");
        code_point_set in_class;
        if (widened == mask) {
            in_class = *matcher_class(name);
        } else {
            std::vector<code_point_set::range> ranges;
            for (char32_t c = 0; c <= last_code_point; ++c) {
                if (!traits.isctype(static_cast<UChar32>(c), widened)) continue;
                if (!ranges.empty() && ranges.back().second + 1 == c)
                    ranges.back().second = c;
                else
                    ranges.emplace_back(c, c);
            }
            in_class = code_point_set(std::move(ranges));
        }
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
