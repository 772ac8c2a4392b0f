// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <search/search_options.h>
#include <syntax/tree.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::codegen {

/// The C++ engines code is made for.
enum class engine : std::uint8_t {
    boost,  ///< boost::u32regex over UTF-8, as this program matches
};

/// The engine's short name on the command line ("boost").
[[nodiscard]] std::string_view engine_name(engine which);
[[nodiscard]] std::optional<engine> engine_named(std::string_view name);

/// Something of the pattern the engine reads differently from this program, or cannot read.
struct difference {
    syntax::span where;   ///< the construct in the pattern
    std::string text;     ///< in Chinese
    bool blocks = false;  ///< the engine cannot express it: no code is made
};

/// Code for one engine: a function `find_all(std::string_view text)` giving every match's
/// records (byte offset and length of the whole match and of each group, offset -1 for a group
/// that took no part), and what the engine reads differently. `code` is empty when a
/// difference blocks it.
struct generated {
    std::string code;
    std::vector<difference> differences;
};

/// The code for `pattern` (UTF-8, a pattern the program compiles) with `options` on `which`.
[[nodiscard]] generated generate(engine which, std::string_view pattern,
                                 search::search_options options);

/// The code and a `main` that reads the file named by its first argument and prints every match
/// as regex-findall prints it ("matches N", then offsets and lengths); empty when blocked.
[[nodiscard]] std::string program(engine which, std::string_view pattern,
                                  search::search_options options);

/// `text` as a C++ string literal: raw strings with a delimiter `text` does not close, joined
/// with escaped pieces for control characters a raw string would not keep as they are.
[[nodiscard]] std::string string_literal(std::string_view text);

}  // namespace kestrune::codegen
