// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "application_identity.h"

#include <QApplication>
#include <QIcon>

using namespace Qt::StringLiterals;

namespace kestrune::app {

void setApplicationIdentity() {
    QCoreApplication::setApplicationName(kApplicationName.toString());
    QCoreApplication::setOrganizationName(kOrganisationName.toString());
    QCoreApplication::setOrganizationDomain(kOrganisationDomain.toString());
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRUNE_VERSION));
    QGuiApplication::setDesktopFileName(kApplicationId.toString());

    QIcon icon;
    for (int size : {32, 64, 256}) {
        icon.addFile(u":/icons/example.kestrune.regex-%1.png"_s.arg(size), QSize(size, size));
    }
    QApplication::setWindowIcon(icon);
}

}  // namespace kestrune::app
