// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace kestrune::app {

// The file named on the command line (`kestrune-regex FILE`), made absolute against
// `workingFolder` (the program later makes its own folder the current one); empty when none is
// named. `arguments` are the application's, the program first. Options (a leading "-") are
// Qt's or unknown and are passed over; after "--" every argument is a file.
[[nodiscard]] QString startFile(const QStringList& arguments, const QString& workingFolder);

// Loads Qt's own translations for the program's language (Chinese), so that the pattern box's
// edit menu, the file dialog and Yes/No speak it. Returns false when they are not installed.
bool loadQtTranslations(QCoreApplication& application);

}  // namespace kestrune::app
