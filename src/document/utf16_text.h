// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Text that comes as UTF-16 (the clipboard's, a toolkit's string) turned into the document's
// form: UTF-8, with CR LF and a lone CR as LF and an unpaired surrogate as U+FFFD. One pass
// measures the result and one writes it, sixteen units at a time while they are ASCII, so a
// paste of 100 MB costs about two reads of it and one write.

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrune::document {

/// `text` in the document's form.
[[nodiscard]] std::string utf8_from_utf16(std::u16string_view text);

// text_snapshot::from_utf16 (text_document.h) makes a snapshot the same way, its pieces cut
// and counted as they are written, a large text in two halves on two threads.

}  // namespace kestrune::document
