// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

namespace kestrune::bench {

/// A reproducible UTF-8 text of about `bytes` bytes in lines of up to 80 characters: English
/// words, numbers, dates, e-mail addresses and log words ("error", "ERROR"), with runs of
/// Chinese characters making up `chinese_share` (0 to 1) of the characters.
[[nodiscard]] std::string generated_text(std::size_t bytes, double chinese_share);

/// A reproducible text of `bytes` bytes of 'a', 'b', '-', space and line breaks.
[[nodiscard]] std::string dash_text(std::size_t bytes);

/// The share of characters in the UTF-8 `text` that lie in U+4E00 to U+9FA5.
[[nodiscard]] double chinese_share_of(const std::string& text);

}  // namespace kestrune::bench
