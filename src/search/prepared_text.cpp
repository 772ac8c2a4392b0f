// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "prepared_text.h"

#include "pattern.h"
#include "text_positions.h"

namespace kestrune::search {

prepared_text::prepared_text(std::string_view text) : m_subject(until_nul(text)) {}

bool prepared_text::is_utf8() const {
    if (!m_utf8) m_utf8 = is_valid_utf8(m_subject);
    return *m_utf8;
}

}  // namespace kestrune::search
