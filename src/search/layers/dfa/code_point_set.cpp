// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "code_point_set.h"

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

// Sorting by low end lets one pass merge: a range starting at most one past the last kept end
// joins it, so [0x41,0x43] and [0x44,0x46] become [0x41,0x46]; ranges with low above high are
// dropped.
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

// Emits the gaps between ranges, with next one past the last range's end: {[0x41,0x5A]} gives
// [0,0x40] and [0x5B,0x10FFFF], and the empty set gives [0,0x10FFFF].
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
    // The first range starting after c (ties on start sort before the key) is found; only the
    // range just before it can hold c.
    const auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), range{c, last_code_point});
    return it != m_ranges.begin() && std::prev(it)->second >= c;
}

const code_point_set* matcher_class(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const code_point_set>, std::less<>> known;
    const std::lock_guard lock(mutex);
    // Each name is looked up once and kept for the process under the lock, so returned pointers
    // stay valid; unknown names are kept as nullptr too.
    if (const auto it = known.find(name); it != known.end()) return it->second.get();

    const boost::icu_regex_traits traits;
    std::vector<UChar32> points(name.begin(), name.end());  // class names are ASCII
    const auto mask = traits.lookup_classname(points.data(), points.data() + points.size());
    std::unique_ptr<const code_point_set> made;
    if (mask != 0) {
        std::vector<code_point_set::range> ranges;
        // Asks the traits about every code point, growing the last range while members run on
        // consecutively.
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

const code_point_set& matcher_line_separators() {
    static const code_point_set separators = [] {
        code_point_set made;
        made.add(U'\n', U'\n');
        made.add(U'\r', U'\r');
        made.add(U'\f', U'\f');
        // Adds U+0085, U+2028 and U+2029 in each of the 17 planes, since only their low 16 bits
        // are compared.
        for (char32_t plane = 0; plane <= last_code_point; plane += 0x10000) {
            made.add(plane + 0x85, plane + 0x85);
            made.add(plane + 0x2028, plane + 0x2029);
        }
        return made;
    }();
    return separators;
}

}  // namespace kestrune::search::detail
