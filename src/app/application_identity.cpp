// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "application_identity.h"

#include <QApplication>
#include <QIcon>

using namespace Qt::StringLiterals;

namespace kestrune::app {

// Besides the names and version, the window icon is built here from three PNG resources registered
// at their own sizes, so Qt can pick the nearest one; for size 64 the path is ":/icons/", then
// kApplicationId, then "-64.png".
void setApplicationIdentity() {
    QCoreApplication::setApplicationName(kApplicationName.toString());
    QCoreApplication::setOrganizationName(kOrganisationName.toString());
    QCoreApplication::setOrganizationDomain(kOrganisationDomain.toString());
    QCoreApplication::setApplicationVersion(QStringView(identity::version).toString());
    QGuiApplication::setDesktopFileName(kApplicationId.toString());

    QIcon icon;
    for (int size : {32, 64, 256}) {
        icon.addFile(u":/icons/%1-%2.png"_s.arg(kApplicationId).arg(size), QSize(size, size));
    }
    QApplication::setWindowIcon(icon);
}

}  // namespace kestrune::app
