// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

// The ways of checking UTF-8 that is_valid_utf8 chooses from, each given the same answers;
// tests hold every one available here to the same table.
namespace kestrune::text::detail {

/// A byte at a time with ICU's decoder, ASCII eight bytes at a time.
[[nodiscard]] bool is_valid_utf8_portable(std::string_view bytes);

/// Sixteen bytes at a time with SSE2; the portable check where SSE2 is not built in.
[[nodiscard]] bool is_valid_utf8_sse2(std::string_view bytes);

/// Whether this processor runs is_valid_utf8_avx2.
[[nodiscard]] bool has_avx2();

/// Thirty-two bytes at a time with AVX2 by three table lookups per block; only where has_avx2().
[[nodiscard]] bool is_valid_utf8_avx2(std::string_view bytes);

}  // namespace kestrune::text::detail
