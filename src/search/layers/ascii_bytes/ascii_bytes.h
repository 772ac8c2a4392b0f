// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <syntax/tree.h>

#include <boost/regex.hpp>
#include <optional>
#include <string_view>

namespace kestrune::search::detail {

/// Boost's regex over bytes, its character classes and case taken from the classic "C" locale
/// whatever locale the process runs in.
using ascii_regex = boost::basic_regex<char, boost::cpp_regex_traits<char>>;

/// The pattern read into `t` compiled over bytes (with the tree's case option), when it is ASCII
/// and uses only constructs that match an all-ASCII text exactly as the Unicode regex does:
/// literals,
/// `.`, `\d`, `\w`, `\b` and their negations, sets of those and of `[:alpha:]`, `[:digit:]`,
/// `[:alnum:]`, `[:xdigit:]`, groups, alternation, quantifiers, look-arounds, back-references,
/// anchors and the flags i, m, s. Never `\s`, `\h`, `[[:space:]]`, `[[:punct:]]`, `[[:print:]]`,
/// `[[:blank:]]` or anything else whose ASCII members differ, nor anything in doubt.
/// The tree tells what each part is; the text each literal and set item was written as must be one
/// of the writings both readings share.
[[nodiscard]] std::optional<ascii_regex> compile_for_ascii(const syntax::tree& t);

/// True when every byte of `text` is below 0x80.
[[nodiscard]] bool is_ascii(std::string_view text);

}  // namespace kestrune::search::detail
