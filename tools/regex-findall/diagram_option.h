// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <syntax/tree.h>

#include <string>

/// Writes the railroad diagram of `t` to `path`: PNG when it ends in ".png", else SVG. Empty
/// when written, else why not.
std::string write_diagram(const kestrune::syntax::tree& t, const char* path);
