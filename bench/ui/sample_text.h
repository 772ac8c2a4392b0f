// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace kestrune::bench {

/// A mixed Chinese and English text of about `bytes` bytes, the same on every run.
[[nodiscard]] std::string sampleText(std::size_t bytes);

/// About `bytes` bytes of `pieces` in a fixed pseudo-random order, the same on every run.
[[nodiscard]] std::string sampleText(std::size_t bytes, std::span<const char* const> pieces);

}  // namespace kestrune::bench
