// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>

namespace kestrune::search::detail {

class literal_finder;
struct compiled_pattern;

/// Where a match may start, from a literal every match holds a fixed number of code points after
/// its start (the prefilter's plan): from its start state the forward automaton jumps to the next
/// such place instead of reading the characters before it.
struct dfa_candidates {
    const literal_finder* texts = nullptr;  ///< the texts looked for; else `byte`
    char byte = 0;
    std::size_t distance = 0;  ///< code points from a match's start to the literal

    /// The candidates for `pattern`, when its prefilter plan has a literal at a fixed distance.
    [[nodiscard]] static std::optional<dfa_candidates> of(const compiled_pattern& pattern);
    /// The first place in [at, last) of the well-formed UTF-8 text where a match may start, or
    /// nullptr when none may.
    [[nodiscard]] const char* next(const char* at, const char* last) const;
};

}  // namespace kestrune::search::detail
