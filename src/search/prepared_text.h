// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

namespace kestrune::search {

/// A text to search, with what is worked out once per text and then used by every search of it:
/// whether it is well-formed UTF-8 (the matcher then reads it without checking each byte again).
/// Whoever searches one text over and over (typing a pattern) keeps one of these for it. Used by
/// one thread at a time.
class prepared_text {
public:
    /// Over `text`, which the caller keeps alive and unchanged for as long as this is used.
    explicit prepared_text(std::string_view text);

    /// The text a search sees: up to its first NUL byte.
    [[nodiscard]] std::string_view subject() const { return m_subject; }
    /// Whether the subject is well-formed UTF-8; checked the first time it is asked.
    [[nodiscard]] bool is_utf8() const;

private:
    std::string_view m_subject;
    mutable std::optional<bool> m_utf8;
};

}  // namespace kestrune::search
