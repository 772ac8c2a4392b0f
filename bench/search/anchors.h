// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrune::bench {

/// The matches an outside engine found and the milliseconds its find-all loop took (best run).
struct anchor_figures {
    std::size_t matches = 0;
    double milliseconds = 0;
};

/// PCRE2 with its JIT (UTF, UCP, DOTALL, MULTILINE), counting matches as Perl's //g finds them;
/// nothing when the benchmark was built without PCRE2 or the pattern does not compile.
std::optional<anchor_figures> pcre2_jit_figures(std::string_view pattern, std::string_view text,
                                                int runs);

/// Perl's //gsm loop timed inside Perl around the loop only, over the text in `text_file`
/// decoded once; nothing when Perl cannot be run.
std::optional<anchor_figures> perl_figures(std::string_view pattern, const std::string& text_file,
                                           int runs);

}  // namespace kestrune::bench
