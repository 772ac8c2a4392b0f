// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::search::detail {

/// Looks for the first one to three bytes of a few literals at once, 16 or 32 places at a time:
/// each place is compared with every prefix, so that only places where a whole prefix stands are
/// handed on to be checked in full. Common first bytes ("f", "d", "c" of fox, dog, cat) stop the
/// scan far less often than when only the first byte is compared.
///
/// With `fold_ascii`, the text's ASCII capitals are read as small letters before comparing (the
/// prefixes hold no capitals then); other bytes are compared as they are.
class prefix_scan {
public:
    static constexpr std::size_t max_prefixes = 8;
    static constexpr std::size_t max_length = 3;

    /// The ways of scanning, each giving the same answers; tests hold every one the machine has.
    enum class way { portable, sse2, avx2 };

    /// A scan for `prefixes` (each 1–3 bytes), or nullopt when there are more than max_prefixes
    /// once those that hold a shorter one are left out.
    [[nodiscard]] static std::optional<prefix_scan> of(std::vector<std::string> prefixes,
                                                       bool fold_ascii);

    /// The first place in [at, end) where a prefix stands wholly before `last` (end <= last), or
    /// `end`; in the fastest way this processor has.
    [[nodiscard]] const char* next(const char* at, const char* end, const char* last) const;
    /// The same, in the way given; `way::avx2` only where has_way(way::avx2).
    [[nodiscard]] const char* next(const char* at, const char* end, const char* last,
                                   way how) const;
    [[nodiscard]] static bool has_way(way how);

private:
    [[nodiscard]] const char* next_portable(const char* at, const char* end,
                                            const char* last) const;
    [[nodiscard]] const char* next_sse2(const char* at, const char* end, const char* last) const;
    [[nodiscard]] const char* next_avx2(const char* at, const char* end, const char* last) const;
    [[nodiscard]] bool stands_at(const char* at, const char* last) const;

    /// The prefixes, longest first: `m_count[n - 1]` of n bytes each.
    std::array<std::array<char, max_length>, max_prefixes> m_bytes{};
    std::array<std::uint8_t, max_prefixes> m_length{};
    std::array<int, max_length> m_count{};
    /// Byte k of prefix i in each of 32 places, for the vector compares.
    std::array<std::array<std::array<char, 32>, max_prefixes>, max_length> m_splat{};
    int m_total = 0;
    bool m_fold_ascii = false;
};

}  // namespace kestrune::search::detail
