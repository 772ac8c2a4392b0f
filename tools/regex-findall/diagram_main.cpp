// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// regex-findall-diagram: draws a pattern's railroad diagram for regex-findall --diagram, with
// the window's painter on Qt's offscreen platform, so that it runs without a display. It is a
// program of its own so that a plain find-all never loads Qt Gui and Svg; regex-findall has
// checked the pattern and runs it from its own folder.
//
// usage: regex-findall-diagram [--ignore-case] [--single-line] -- OUT PATTERN

#include <syntax/parse.h>

#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <string_view>

#include "diagram_painter.h"

namespace {

constexpr int exit_usage = 1;
constexpr int exit_bad_pattern = 2;
constexpr int exit_bad_file = 3;

// Writes the diagram of `t` to `path`: PNG when it ends in ".png", else SVG. Empty when
// written, else why not.
QString write_diagram(int& argc, char** argv, const kestrune::syntax::tree& t, const char* path) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
    const QFont font = kestrune::ui::diagramFont();
    const kestrune::explain::diagram d = kestrune::ui::layOutDiagram(t, font);
    const QString file = QString::fromLocal8Bit(path);
    using namespace Qt::StringLiterals;
    return file.endsWith(u".png"_s, Qt::CaseInsensitive)
               ? kestrune::ui::writeDiagramPng(d, font, file)
               : kestrune::ui::writeDiagramSvg(d, font, file);
}

}  // namespace

int main(int argc, char** argv) {
    kestrune::syntax::options options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--ignore-case") {
            options.case_sensitive = false;
        } else if (arg == "--single-line") {
            options.multi_line = false;
        } else if (arg == "--") {
            ++i;
            break;
        } else {
            break;
        }
    }
    if (argc - i != 2) {
        std::fputs("usage: regex-findall-diagram [--ignore-case] [--single-line] -- OUT PATTERN\n",
                   stderr);
        return exit_usage;
    }
    const char* const out = argv[i];
    const auto parsed = kestrune::syntax::parse(argv[i + 1], options);
    if (!parsed) {
        std::fprintf(stderr,
                     "regex-findall: the pattern compiles, but its syntax was not read: %s\n",
                     parsed.error->message.c_str());
        return exit_bad_pattern;
    }
    int qt_argc = 1;
    const QString error = write_diagram(qt_argc, argv, *parsed.tree, out);
    if (error.isEmpty()) return 0;
    std::fprintf(stderr, "regex-findall: cannot write the diagram to %s: %s\n", out,
                 error.toLocal8Bit().constData());
    return exit_bad_file;
}
