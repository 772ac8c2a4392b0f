// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace kestrune::presenter {

/// The text box's default character format, kept by the search state.
struct character_format {
    static constexpr std::uint32_t automatic_colour = 0xff000000;
    enum effect : std::uint32_t {
        bold = 1u << 0,
        italic = 1u << 1,
        underline = 1u << 2,
        strike_out = 1u << 3,
        protect = 1u << 4,
    };

    std::string face_name = "宋体";
    std::int32_t size = 9;    ///< points
    std::int32_t offset = 0;  ///< points above the base line
    std::uint32_t effects = 0;
    std::uint32_t colour = automatic_colour;  ///< 0x00BBGGRR, or automatic_colour
};

}  // namespace kestrune::presenter
