// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kestrune::bench {

/// Prints how long the window's search runner takes from a superseding request to its outcome on
/// the window's thread while a slow request runs: a catastrophic match attempt and long ordinary
/// searches.
void printCancelLatency(double targetMs);

}  // namespace kestrune::bench
