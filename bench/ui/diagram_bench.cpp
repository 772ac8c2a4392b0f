// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later

// Diagram benchmark: the time to lay out a 300-character pattern's railroad diagram with the
// window's font (measuring every label), and to paint it into an image as the 图示 tab paints
// it; then the same for trees of 4000 and 20 000 nodes, whose painting covers one screen in
// the middle of the drawing (the tab paints only what is in sight). Prints medians in
// milliseconds. Runs offscreen.
//
// usage: diagram-bench [RUNS]   (default 200)

#include <common/median_time.h>
#include <syntax/parse.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "diagram_painter.h"

namespace {

// A pattern of at least `nodes` nodes, made of pieces users write.
std::string pattern_of(std::size_t nodes) {
    const std::string piece = R"((?<d>\d{2,4})[-/.]|\bfoo(?!bar)\w+?|)";
    const std::size_t per_piece = kestrune::syntax::parse(piece + piece).tree->nodes.size() -
                                  kestrune::syntax::parse(piece).tree->nodes.size();
    std::string pattern;
    for (std::size_t made = 0; made < nodes; made += per_piece) pattern += piece;
    return pattern + "end";
}

void large_tree(std::size_t nodes, int runs, const QFont& font) {
    const std::string pattern = pattern_of(nodes);
    const auto parsed = kestrune::syntax::parse(pattern);
    kestrune::explain::diagram d;
    const double layout = kestrune::bench::median_time<std::milli>(
        runs, [&] { d = kestrune::ui::layOutDiagram(*parsed.tree, font); });
    // One screen in the middle of the drawing, as the 图示 tab paints it when scrolled there.
    const QRectF screen(std::max(0.0, d.width / 2 - 640), 0, 1280, 800);
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    std::size_t painted = 0;
    const double paint = kestrune::bench::median_time<std::milli>(runs, [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(-screen.topLeft());
        painted = kestrune::ui::paintDiagram(painter, d, font, std::nullopt, nullptr, screen);
    });
    std::printf("%zu nodes (%zu-byte pattern): %zu boxes, %.0f×%.0f px\n",
                parsed.tree->nodes.size(), pattern.size(), d.boxes.size(), d.width, d.height);
    std::printf(
        "  layout with the window's font: %.2f ms; paint of one 1280×800 screen: %.2f ms "
        "(%zu boxes; medians of %d)\n",
        layout, paint, painted, runs);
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
    const double layout = kestrune::bench::median_time<std::milli>(
        runs, [&] { d = kestrune::ui::layOutDiagram(*parsed.tree, font); });
    QImage image(static_cast<int>(d.width) + 1, static_cast<int>(d.height) + 1,
                 QImage::Format_ARGB32_Premultiplied);
    const double paint = kestrune::bench::median_time<std::milli>(runs, [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        kestrune::ui::paintDiagram(painter, d, font);
    });
    std::printf("diagram of a %zu-byte pattern: %zu boxes, %.0f×%.0f px\n", pattern.size(),
                d.boxes.size(), d.width, d.height);
    std::printf("layout with the window's font: %.2f ms; paint: %.2f ms (medians of %d)\n", layout,
                paint, runs);
    const int large_runs = std::max(3, runs / 20);
    large_tree(4000, large_runs, font);
    large_tree(20000, large_runs, font);
    return 0;
}
