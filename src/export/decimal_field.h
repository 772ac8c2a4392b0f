// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kestrune::exporting::detail {

/// A number of a table row kept as its decimal digits, packed one a byte in two words, so that a
/// number that grows by a little from one row to the next (the match number, its line and column,
/// its byte offset) is updated with a few word operations and written with one or two word
/// stores: no division per digit, no single bytes stored and read back as a word.
///
/// Each digit d is kept as the byte 0xF6 + d, the last digit in the lowest byte of `m_low`, the
/// eight before it in `m_high`, unused places as 0xF6 (zero). Adding to the words then carries
/// exactly where decimal addition carries: a byte that passes 0xFF wraps to the new digit (0 to
/// 9) and carries one into the next, and gets 0xF6 back afterwards.
class decimal_field {
public:
    decimal_field() { set(0); }

    void advance_to(std::uint64_t value) {
        // A step of 1 to 9 that keeps the number of digits; anything else is set afresh.
        if (value - m_value - 1 < 9 && value < m_limit) {
            step(value - m_value);
            m_value = value;
        } else if (value != m_value) {
            set(value);
        }
    }

    /// Writes the digits at `at`; up to 20 bytes from `at` on are overwritten.
    char* put(char* at) const {
        if (m_size > 16) return std::to_chars(at, at + 20, m_value).ptr;
        store(at, m_first);
        if (m_size > 8) store(at + m_size - 8, m_last);
        return at + m_size;
    }

private:
    static constexpr std::uint64_t highs = 0x8080808080808080ULL;
    static constexpr std::uint64_t to_ascii = 0xC6C6C6C6C6C6C6C6ULL;  // 0xF6 - '0' a byte

    /// Gives bytes that wrapped past 0xFF (now 0 to 9, their top bit clear) their 0xF6 back.
    static std::uint64_t rebias(std::uint64_t word) { return word + ((~word & highs) >> 7) * 0xF6; }

    /// Stores `word` with its highest byte first in memory.
    static void store(char* at, std::uint64_t word) {
        if constexpr (std::endian::native == std::endian::little) {
            word = (word >> 56) | ((word >> 40) & 0xFF00) | ((word >> 24) & 0xFF0000) |
                   ((word >> 8) & 0xFF000000) | ((word << 8) & 0xFF00000000) |
                   ((word << 24) & 0xFF0000000000) | ((word << 40) & 0xFF000000000000) |
                   (word << 56);
        }
        std::memcpy(at, &word, sizeof word);
    }

    void step(std::uint64_t amount) {
        const std::uint64_t low = m_low + amount;
        if (low < m_low) {  // carried out of the eighth digit into the ninth
            m_high = rebias(m_high + 1);
            m_first = (m_high - to_ascii) << m_shift;
        }
        m_low = rebias(low);
        if (m_size > 8) {
            m_last = m_low - to_ascii;
        } else {
            m_first = (m_low - to_ascii) << m_shift;
        }
    }

    void set(std::uint64_t value);

    std::uint64_t m_low = 0;
    std::uint64_t m_high = 0;
    std::uint64_t m_value = 0;
    std::uint64_t m_limit = 0;  ///< the least number with more digits
    std::uint64_t m_first = 0;  ///< the leading digits as ASCII, the first in the highest byte
    std::uint64_t m_last = 0;   ///< the last eight digits as ASCII when there are more than eight
    std::size_t m_size = 0;     ///< digits; more than 16 when written by to_chars
    unsigned m_shift = 0;       ///< bits that line the first digit up in `m_first`
};

}  // namespace kestrune::exporting::detail
