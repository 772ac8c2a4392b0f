// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace kestrune::files {

/// The text of a file's bytes as UTF-8: UTF-16 when the bytes start with its byte order mark,
/// else as they are when they are valid UTF-8 (a byte order mark dropped), else GB18030. The
/// text ends before the first NUL or SUB (0x1A) character.
[[nodiscard]] std::string decode_text_bytes(std::string_view bytes);

}  // namespace kestrune::files
