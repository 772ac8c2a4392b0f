// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Passes over a file's bytes at memory speed, sixteen bytes at a time where the processor
// allows: where the text stops, whether it is UTF-8, where its line breaks are.

#include <cstddef>
#include <string_view>

namespace kestrune::files::detail {

/// The offset of the first NUL or SUB (0x1A) byte, or npos.
[[nodiscard]] std::size_t find_stop_byte(std::string_view bytes);

/// The first NUL or SUB byte and whether the bytes before it are well-formed UTF-8, found in
/// one pass: the bytes are taken in cache-sized stretches, each searched and then checked
/// while it is still in the cache.
struct stop_and_validity {
    std::size_t stop = std::string_view::npos;
    bool valid_utf8 = true;
};
[[nodiscard]] stop_and_validity scan_text(std::string_view bytes);

/// Line breaks as a text box counts them: CR LF, lone CR and LF each count once.
[[nodiscard]] std::size_t count_line_breaks(std::string_view text);

/// The offset of the first byte that may start a line break a text box turns into LF (CR, or
/// the lead byte E2 or EF of U+2029 and U+FDD0/U+FDD1) at or after `from`, or the size.
[[nodiscard]] std::size_t find_break_candidate(std::string_view text, std::size_t from);

}  // namespace kestrune::files::detail
