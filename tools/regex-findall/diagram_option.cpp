// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// regex-findall --diagram: the window's painter on Qt's offscreen platform, so that it runs
// without a display.
#include "diagram_option.h"

#include <QGuiApplication>
#include <QString>

#include "diagram_painter.h"

std::string write_diagram(const kestrune::syntax::tree& t, const char* path) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "regex-findall";
    char* argv[] = {name, nullptr};
    const QGuiApplication application(argc, argv);
    const QFont font = kestrune::ui::diagramFont();
    const kestrune::explain::diagram d = kestrune::ui::layOutDiagram(t, font);
    const QString file = QString::fromLocal8Bit(path);
    using namespace Qt::StringLiterals;
    const QString error = file.endsWith(u".png"_s, Qt::CaseInsensitive)
                              ? kestrune::ui::writeDiagramPng(d, font, file)
                              : kestrune::ui::writeDiagramSvg(d, font, file);
    return error.toStdString();
}
