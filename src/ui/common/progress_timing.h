// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kestrune::ui {

/// A background job shows its progress once it has run this long (a quick one shows none)...
inline constexpr int progress_delay_ms = 200;
/// ...and then updates it this often.
inline constexpr int progress_interval_ms = 100;

}  // namespace kestrune::ui
