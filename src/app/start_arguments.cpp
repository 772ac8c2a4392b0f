// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "start_arguments.h"

#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kestrune::app {

QString startFile(const QStringList& arguments, const QString& workingFolder) {
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(u'-')) continue;
        if (argument.isEmpty()) continue;
        return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(argument));
    }
    return {};
}

bool loadQtTranslations(QCoreApplication& application) {
    // Owned by the application: it translates for as long as the program runs.
    auto* translator = new QTranslator(&application);
    // qt_zh_CN gathers the catalogues of Qt's modules (qtbase_zh_CN among them).
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        translator->deleteLater();
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace kestrune::app
