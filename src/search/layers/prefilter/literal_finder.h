// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <syntax/literals.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "prefix_scan.h"

namespace kestrune::search::detail {

/// Finds the texts of one literal choice (one of which every match holds) in a well-formed UTF-8
/// text. A case-folded choice is found wherever the text folds to it code point by code point, as
/// the matcher compares ignoring case: every code point whose simple case folding is a literal's
/// first code point may start an occurrence (the Kelvin sign one of "k", long s one of "s").
class literal_finder {
public:
    explicit literal_finder(const syntax::literal_choice& choice);

    /// The start of the first occurrence in [at, last) of any of the texts, or nullptr.
    [[nodiscard]] const char* find(const char* at, const char* last) const;
    /// The start of the last occurrence lying wholly in [first, last), or nullptr.
    [[nodiscard]] const char* find_last(const char* first, const char* last) const;

private:
    /// Whether one of the texts stands at `at`, wholly before `last`.
    [[nodiscard]] bool occurs_at(const char* at, const char* last) const;
    /// The scan for the first bytes of `texts` (of every text folding to one of `folded`).
    [[nodiscard]] static std::optional<prefix_scan> prefix_scan_of(
        const std::vector<std::string>& texts, const std::vector<std::u32string>& folded,
        bool case_folded);
    /// The first byte in [at, end) that may start a text, or `end`.
    [[nodiscard]] const char* next_first_byte(const char* at, const char* end) const;

    std::vector<std::string> m_texts;      ///< exact UTF-8
    std::vector<std::u32string> m_folded;  ///< case-folded code points, for a folded choice
    bool m_case_folded = false;
    std::array<bool, 256> m_first_bytes{};
    int m_first_byte_count = 0;
    char m_only_first_byte = 0;  ///< the first byte, when there is only one
    static constexpr int max_scanned_bytes = 8;
    std::array<char, max_scanned_bytes> m_scanned{};  ///< the first bytes, when they are few
    /// The first bytes of the texts compared at once, when they are several and not too many.
    std::optional<prefix_scan> m_prefix_scan;
};

/// Where the required literals of a pattern still allow a match: the latest place a match may
/// start in [first, last) (each literal choice occurs at or after it), `last` when `finders` is
/// empty, and nullptr when some choice never occurs, so that no match exists.
[[nodiscard]] const char* latest_match_start(const std::vector<literal_finder>& finders,
                                             const char* first, const char* last);

}  // namespace kestrune::search::detail
