// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "decimal_field.h"

namespace kestrune::exporting::detail {

namespace {

constexpr std::uint64_t zeros = 0xF6F6F6F6F6F6F6F6ULL;
/// Numbers from here on are written by to_chars: one more digit would not fit in sixteen.
constexpr std::uint64_t packed_limit = 1'000'000'000'000'000ULL;

}  // namespace

void decimal_field::set(std::uint64_t value) {
    m_value = value;
    if (value >= packed_limit) {
        m_size = 17;
        m_limit = 0;
        return;
    }
    m_low = zeros;
    m_high = zeros;
    m_size = 1;
    m_limit = 10;
    while (m_limit <= value) {
        ++m_size;
        m_limit *= 10;
    }
    std::uint64_t rest = value;
    for (unsigned place = 0; rest != 0; ++place, rest /= 10) {
        std::uint64_t& word = place < 8 ? m_low : m_high;
        word += (rest % 10) << (8 * (place % 8));
    }
    if (m_size > 8) {
        m_shift = 8 * (16 - static_cast<unsigned>(m_size));
        m_first = (m_high - to_ascii) << m_shift;
        m_last = m_low - to_ascii;
    } else {
        m_shift = 8 * (8 - static_cast<unsigned>(m_size));
        m_first = (m_low - to_ascii) << m_shift;
    }
}

}  // namespace kestrune::exporting::detail
