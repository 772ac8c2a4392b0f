// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "tree.h"

namespace kestrune::syntax {

/// Texts one of which every match holds.
struct literal_choice {
    std::vector<std::string> texts;  ///< UTF-8; one of them is in every match
    /// The texts are case-folded (simple folding per code point): look for them in the folded
    /// match, since the pattern ignores case there.
    bool case_folded = false;

    friend bool operator==(const literal_choice&, const literal_choice&) = default;
};

/// The literals every match of `t` must hold, each a choice (one text, or one of several under
/// alternation), in the order they stand in the pattern. Empty when nothing is certain. Parts
/// the matcher may leave outside the match (lookarounds, `\K`, `(*ACCEPT)`) or that match
/// varying text (backreferences, recursion, conditionals) give nothing.
[[nodiscard]] std::vector<literal_choice> required_literals(const tree& t);

}  // namespace kestrune::syntax
