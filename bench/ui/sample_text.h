// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

namespace kestrune::bench {

/// A mixed Chinese and English text of about `bytes` bytes, the same on every run.
[[nodiscard]] std::string sampleText(std::size_t bytes);

}  // namespace kestrune::bench
