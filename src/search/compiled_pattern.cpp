// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "compiled_pattern.h"

#include <new>

namespace kestrune::search::detail {

namespace {

// What `make` gives, or nothing when memory runs out: a layer then does not take the search,
// and the plain path reports what it meets.
template <typename Make>
auto or_nothing(Make make) -> decltype(make()) {
    try {
        return make();
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace

const std::optional<ascii_regex>& compiled_pattern::ascii() const {
    return m_ascii.get([&]() -> std::optional<ascii_regex> {
        if (shape || !tree) return std::nullopt;
        return or_nothing([&] { return compile_for_ascii(*tree); });
    });
}

const std::optional<dfa_program>& compiled_pattern::dfa() const {
    return m_dfa.get([&]() -> std::optional<dfa_program> {
        if (shape || !tree) return std::nullopt;
        return or_nothing([&] { return dfa_program::build(*tree); });
    });
}

const engine_regex& compiled_pattern::matcher() const {
    // The same pattern and options as `regex`, which compiled: this compiles too.
    return m_matcher.get(
        [&] { return engine_regex(points.data(), points.data() + points.size() - 1, flags); });
}

}  // namespace kestrune::search::detail
