// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <syntax/literals.h>
#include <syntax/tree.h>

#include <cstddef>
#include <optional>

namespace kestrune::search::detail {

/// A set of literal texts one of which every match holds a fixed number of code points after its
/// start: the prefilter layer finds them with one scan and makes one anchored attempt that far
/// before each occurrence.
struct literal_set_plan {
    syntax::literal_choice texts;  ///< case-folded where the pattern ignores case there
    std::size_t distance = 0;      ///< code points from a match's start to the texts

    friend bool operator==(const literal_set_plan&, const literal_set_plan&) = default;
};

/// The plan for the pattern read into `t`, from its tree: the best literal choice (longest
/// shortest text) that starts every match of an item of the top-level sequence, when every item
/// before it matches a fixed number of code points. Nothing for a pattern with `\G`, `\K`, a
/// verb, recursion or a conditional, where an attempt made at a candidate may mean otherwise.
[[nodiscard]] std::optional<literal_set_plan> plan_literal_set(const syntax::tree& t);

}  // namespace kestrune::search::detail
