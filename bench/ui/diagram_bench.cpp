// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later

// Diagram benchmark: the time to lay out a 300-character pattern's railroad diagram with the
// window's font (measuring every label), and to paint it into an image as the 图示 tab paints
// it. Prints medians in milliseconds. Runs offscreen.
//
// usage: diagram-bench [RUNS]   (default 200)

#include <syntax/parse.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "diagram_painter.h"

namespace {

using clock_type = std::chrono::steady_clock;

template <class F>
double median_milliseconds(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = clock_type::now();
        f();
        times.push_back(
            std::chrono::duration<double, std::milli>(clock_type::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[static_cast<std::size_t>(runs / 2)];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const std::string piece =
        R"((?<year>\d{4})-(\d{2})|[A-Za-z_][\w.-]*@(?:[\w-]+\.)+[a-z]{2,}|中文\s+\p{Lu}?(?=x)|)";
    std::string pattern;
    while (pattern.size() < 300) pattern += piece;
    pattern += "end";
    const auto parsed = kestrune::syntax::parse(pattern);
    const QFont font = kestrune::ui::diagramFont();
    kestrune::explain::diagram d;
    const double layout =
        median_milliseconds(runs, [&] { d = kestrune::ui::layOutDiagram(*parsed.tree, font); });
    QImage image(static_cast<int>(d.width) + 1, static_cast<int>(d.height) + 1,
                 QImage::Format_ARGB32_Premultiplied);
    const double paint = median_milliseconds(runs, [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        kestrune::ui::paintDiagram(painter, d, font);
    });
    std::printf("diagram of a %zu-byte pattern: %zu boxes, %.0f×%.0f px\n", pattern.size(),
                d.boxes.size(), d.width, d.height);
    std::printf("layout with the window's font: %.2f ms; paint: %.2f ms (medians of %d)\n", layout,
                paint, runs);
    return 0;
}
