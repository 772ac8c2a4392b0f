// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Who makes the program and where to find them: shown by the site link and the about box.
namespace kestrune::ui::site_info {

inline constexpr char16_t site_address[] = u"https://kestrune.example/";
inline constexpr char16_t author_name[] = u"Kestrune";
inline constexpr char16_t contact_address[] = u"kestrune@kestrune.example";
inline constexpr char16_t licences_address[] = u"https://www.gnu.org/licenses/";

}  // namespace kestrune::ui::site_info
