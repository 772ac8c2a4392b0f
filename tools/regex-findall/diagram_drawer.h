// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace kestrune::tools {

/// regex-findall --diagram: hands the pattern to regex-findall-diagram, found beside this
/// program (never on the PATH), which draws it with Qt Gui and Svg; a plain find-all thus never
/// loads them. Returns only when the drawer could not be run: the exit status, after saying why
/// on stderr.
int run_diagram_drawer(const char* out, std::string_view pattern, bool ignore_case,
                       bool single_line);

}  // namespace kestrune::tools
