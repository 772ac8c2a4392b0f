// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// A replacement in Boost's Perl format, read into plain text and group numbers, so that engines
// with another format syntax can be given code that builds the same result.
#pragma once

#include <syntax/tree.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::codegen {

/// Plain text when `group` is negative, else the text of group `group` (0: the whole match).
struct replacement_piece {
    std::string text;
    int group = -1;
};

/// The pieces of `format` (`$&`, `$n`, `${n}`, `$+{name}`, `$$`, `\n`-style escapes), or nothing
/// when it holds a part the pieces cannot say (case changes, `$\``, `$'`, an unknown escape).
[[nodiscard]] std::optional<std::vector<replacement_piece>> read_replacement(
    std::string_view format, const syntax::tree& t);

}  // namespace kestrune::codegen
