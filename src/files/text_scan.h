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

/// `scan_text` over bytes that arrive a step at a time, each step scanned as it comes in,
/// while it is still in the cache. Each call is given all the bytes so far (they may have
/// moved); a character cut at the end of a step waits for the next.
class text_scanner {
public:
    /// Scans the bytes not scanned yet; `at_end` when no more will come.
    void add(std::string_view bytes_so_far, bool at_end);
    /// The scan of every byte added so far; of all the bytes once one was added `at_end`.
    [[nodiscard]] const stop_and_validity& result() const { return m_result; }

private:
    std::size_t m_scanned = 0;
    stop_and_validity m_result;
};

/// Line breaks as a text box counts them: CR LF, lone CR and LF each count once.
[[nodiscard]] std::size_t count_line_breaks(std::string_view text);

/// The offset of the first byte that may start a line break a text box turns into LF (CR, or
/// the lead byte E2 or EF of U+2029 and U+FDD0/U+FDD1) at or after `from`, or the size.
[[nodiscard]] std::size_t find_break_candidate(std::string_view text, std::size_t from);

}  // namespace kestrune::files::detail
