// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

#include <boost/regex.hpp>

namespace kestrune::search::detail {

/// Boost's regex over bytes, its character classes and case taken from the classic "C" locale
/// whatever locale the process runs in.
using ascii_regex = boost::basic_regex<char, boost::cpp_regex_traits<char>>;

/// `pattern` (the pattern text up to its first NUL) compiled over bytes, when it is ASCII and
/// uses only constructs that match an all-ASCII text exactly as the Unicode regex does: literals,
/// `.`, `\d`, `\w`, `\b` and their negations, sets of those and of `[:alpha:]`, `[:digit:]`,
/// `[:alnum:]`, `[:xdigit:]`, groups, alternation, quantifiers, look-arounds, back-references,
/// anchors and the flags i, m, s. Never `\s`, `\h`, `[[:space:]]`, `[[:punct:]]`, `[[:print:]]`,
/// `[[:blank:]]` or anything else whose ASCII members differ, nor anything in doubt.
[[nodiscard]] std::optional<ascii_regex> compile_for_ascii(std::string_view pattern,
                                                           bool case_sensitive);

/// True when every byte of `text` is below 0x80.
[[nodiscard]] bool is_ascii(std::string_view text);

}  // namespace kestrune::search::detail
