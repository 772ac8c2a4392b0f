// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <syntax/tree.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrune::search::detail {

/// Where the prefilter layer lets Boost look for a match: one ASCII character every match holds,
/// found fast in the text, and how to go from an occurrence of it to where a match may start.
struct prefilter_plan {
    enum class restart : std::uint8_t {
        /// Every match holds the literal exactly `distance` code points after its start: one
        /// anchored attempt that many code points before each occurrence.
        fixed_distance,
        /// No match holds a line break: a search over the occurrence's line only.
        line_start,
    };
    char literal = 0;
    restart how = restart::fixed_distance;
    std::size_t distance = 0;  ///< code points from a match's start to the literal

    friend bool operator==(const prefilter_plan&, const prefilter_plan&) = default;
};

/// The plan for the pattern read into `t`, when the analyser fully understands it: an optional
/// leading `(?i)`, then a concatenation of literal characters, sets and classes of one code
/// point, capturing groups without a name and `(?:…)` groups, each with at most one greedy
/// quantifier (`?`, `*`, `+`, `{n}`,
/// `{n,}`, `{n,m}`), and no alternation, anchor, assertion, back-reference or flag. The literal
/// must stand in every match (not under a quantifier that allows none) and, ignoring case, be
/// no letter and nothing a character beyond ASCII folds to. Anything else, or anything in doubt,
/// gives no plan.
/// Literals are taken only as written plainly (themselves, or "\" before punctuation or n, t, r).
[[nodiscard]] std::optional<prefilter_plan> plan_prefilter(const syntax::tree& t);
/// The same for `pattern` (the pattern text up to its first NUL) compiled with `case_sensitive`.
[[nodiscard]] std::optional<prefilter_plan> plan_prefilter(std::string_view pattern,
                                                           bool case_sensitive);

}  // namespace kestrune::search::detail
