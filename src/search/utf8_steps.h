// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <text/utf8_steps.h>

// The steps through well-formed UTF-8, for the matcher's iterators and the layers.
namespace kestrune::search::detail {
using text::decode_utf8;
using text::is_utf8_continuation;
using text::utf8_length;
}  // namespace kestrune::search::detail
