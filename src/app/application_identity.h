// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

namespace kestrune::app {

inline constexpr QStringView kApplicationName = u"Kestrune正则表达式";
inline constexpr QStringView kOrganisationName = u"Kestrune";
inline constexpr QStringView kOrganisationDomain = u"kestrune.example";
// The desktop entry's, the metainfo's and the icon's name.
inline constexpr QStringView kApplicationId = u"example.kestrune.regex";

// Sets the name, organisation, version, desktop entry and window icon on the application.
void setApplicationIdentity();

}  // namespace kestrune::app
