// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include "identity.h"

namespace kestrune::app {

inline constexpr QStringView kApplicationName = identity::application_name;
inline constexpr QStringView kOrganisationName = identity::organisation_name;
inline constexpr QStringView kOrganisationDomain = u"kestrune.example";
// The desktop entry's, the metainfo's and the icon's name.
inline constexpr QStringView kApplicationId = identity::application_id;

// Sets the name, organisation, version, desktop entry and window icon on the application.
void setApplicationIdentity();

}  // namespace kestrune::app
