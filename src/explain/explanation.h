// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <syntax/tree.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::explain {

/// One line of a pattern's explanation: a node of the tree in Chinese, at its depth.
struct line {
    std::uint32_t node = 0;  ///< the node's index in the tree (the first of a run of characters)
    unsigned depth = 0;
    std::string text;
    syntax::span where;  ///< the part of the pattern the line explains
};

/// The tree one line a node, depth first. A sequence of one item is left out (its item
/// stands in its place), and plain characters written one after the other read as one line
/// of text. The root line names the program's options; "(?i)" and option groups say what they
/// change.
[[nodiscard]] std::vector<line> explain(const syntax::tree& t);

/// The line of the innermost node at the caret `position` (characters from the pattern's
/// start): the deepest line whose span holds the character after the caret, else the one that
/// ends at the caret. Empty only when `lines` is.
[[nodiscard]] std::optional<std::size_t> line_at(const std::vector<line>& lines,
                                                 std::uint32_t position);

/// The words for what option letters turn on and off, e.g. "不区分大小写；「.」不含换行" for
/// "i-s".
[[nodiscard]] std::string option_words(std::string_view letters);

}  // namespace kestrune::explain
