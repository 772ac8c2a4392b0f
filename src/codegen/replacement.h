// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// A replacement in Boost's Perl format, read as the program's own replace reads it, into plain
// text and groups, so that engines with another format syntax can be given code that builds
// the same result.
#pragma once

#include <syntax/tree.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::codegen {

/// Plain text when `groups` is empty, else the text of the first of `groups` that took part in
/// the match (one group, or the groups that share a name; 0: the whole match).
struct replacement_piece {
    std::string text;
    std::vector<int> groups;
};

/// Why the program's own replace refuses `format` for the pattern of `t` (e.g. a group the
/// pattern does not have); empty when it takes it.
[[nodiscard]] std::string replacement_fault(std::string_view format, const syntax::tree& t);

/// The pieces of `format` (`$&`, `$n`, `${n}`, `$+{name}`, `$+`, `$$`, `\n`-style escapes), read
/// as the program reads it (`$10` is group 10, never group 1 and "0"); nothing when the program
/// refuses it or it holds a part the pieces cannot say (case changes, `$\``, `$'`).
[[nodiscard]] std::optional<std::vector<replacement_piece>> read_replacement(
    std::string_view format, const syntax::tree& t);

}  // namespace kestrune::codegen
