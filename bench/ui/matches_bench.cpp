// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Every match marked over a large text, and the export of all of them: the real main window
// offscreen repainting and scrolling its text box with the marks and without them, then the
// window's export of every match to CSV (rows formatted while a writer thread writes the pieces
// before them through QSaveFile), beside the same on one thread and writing the same bytes with a
// plain buffered writer, with and without a sync, and the memory the export takes.
#include <export/match_table.h>
#include <presenter/search_state.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "export_file.h"
#include "main_window.h"
#include "sample_text.h"
#include "text_view.h"

using namespace Qt::StringLiterals;
using clock_type = std::chrono::steady_clock;

namespace {

/// A mixed Chinese and English text of about `bytes` bytes in short lines, the same every run.
std::string shortLinesText(std::size_t bytes) {
    static const char* const pieces[] = {"The quick brown fox jumps over the lazy dog. ",
                                         "正则表达式用于匹配文本中的模式。",
                                         "Order 4711 shipped on 2024-05-17 to Berlin. ",
                                         "我们在二〇二四年五月十七日发货，共计三百件。\n",
                                         "error: value out of range (code 42)\n",
                                         "中文与English混合排版，第12章第3节。\n",
                                         "Meeting moved to 2025-01-09, room B-204. ",
                                         "天气晴朗，适合外出散步。😀\n"};
    return kestrune::bench::sampleText(bytes, pieces);
}

double loadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

double millisecondsSince(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

long statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field)) return std::stol(line.substr(std::strlen(field) + 1));
    return 0;
}

struct Figures {
    double repaintMs = 0;    ///< mean of one repaint of the text box
    double stepMeanMs = 0;   ///< mean of one scroll step and its repaint
    double stepWorstMs = 0;  ///< the slowest scroll step
};

Figures paintFigures(kestrune::ui::TextView* textBox) {
    QScrollBar* bar = textBox->verticalScrollBar();
    Figures figures;
    bar->setValue(bar->maximum() / 2);
    QCoreApplication::processEvents();
    constexpr int repaints = 50;
    const auto start = clock_type::now();
    for (int i = 0; i < repaints; ++i) textBox->viewport()->repaint();
    figures.repaintMs = millisecondsSince(start) / repaints;

    constexpr int steps = 50;
    bar->setValue(0);
    textBox->viewport()->repaint();
    double total = 0;
    for (int step = 1; step <= steps; ++step) {
        const auto begin = clock_type::now();
        bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * step / steps));
        textBox->viewport()->repaint();
        const double ms = millisecondsSince(begin);
        total += ms;
        figures.stepWorstMs = std::max(figures.stepWorstMs, ms);
    }
    figures.stepMeanMs = total / steps;
    return figures;
}

void settle(const kestrune::presenter::search_state& state) {
    while (state.running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kestrune::presenter::search_state state;
    kestrune::ui::MainWindow window(state);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    auto* patternBox = window.findChild<QPlainTextEdit*>(u"正则表达式"_s);
    auto* textBox = window.findChild<kestrune::ui::TextView*>(u"文本内容"_s);
    auto* instantRun = window.findChild<QPushButton*>(u"即时执行按钮"_s);
    auto* execute = window.findChild<QPushButton*>(u"执行按钮"_s);

    const std::string text = shortLinesText(10u << 20);
    instantRun->click();
    textBox->setPlainText(QString::fromStdString(text));
    const auto run = [&](const QString& pattern) {
        patternBox->setPlainText(pattern);
        execute->click();
        settle(state);
    };

    run(u"\\x{1}"_s);  // nothing to mark
    const Figures without = paintFigures(textBox);
    std::printf(
        "text %.1f MB; the text box without marks: repaint %.2f ms, scroll step mean "
        "%.2f ms, slowest %.2f ms\n\n",
        text.size() / 1048576.0, without.repaintMs, without.stepMeanMs, without.stepWorstMs);
    std::printf("%-14s %9s %14s %14s %16s %16s\n", "with marks of", "matches", "repaint ms",
                "extra ms", "step mean ms", "step slowest ms");
    // The first leaves gaps at spaces and punctuation, so every match is a mark of its own; "."
    // marks every character (touching matches share a mark) and its matches are exported.
    for (const QString& pattern : {u"[^\\s，。]"_s, u"."_s}) {
        run(pattern);
        const Figures with = paintFigures(textBox);
        std::printf("%-14s %9zu %14.2f %14.2f %16.2f %16.2f\n", qPrintable(pattern),
                    state.lines().size(), with.repaintMs, with.repaintMs - without.repaintMs,
                    with.stepMeanMs, with.stepWorstMs);
    }
    std::printf("targets: <= 5 ms extra per repaint; no scroll step over 16 ms\n\n");
    const std::size_t matches = state.lines().size();

    // The export as the window runs it (rows formatted while the pieces before them are written
    // on another thread, into QSaveFile, whose commit syncs the file to disk before it renames
    // it), the same on one thread taking turns, the same into a plain QFile (no sync), the
    // writer alone, and the same bytes written with a plain buffered writer, with and without a
    // sync at the end. Each in turns, `rounds` times, the best time of each counting (the first
    // write of a large file pays for fresh page-cache pages; another build may share the cores).
    constexpr int rounds = 5;
    QTemporaryDir dir;
    const kestrune::search::match_lines& lines = state.lines();
    constexpr auto csv = kestrune::exporting::table_format::csv;
    const std::string bytes = kestrune::exporting::table_text(csv, lines.text(), lines.results());
    const QString exportPath = dir.filePath(u"export.csv"_s);
    const auto exportOnce = [&] {
        std::atomic<std::size_t> rowsDone{0};
        const auto start = clock_type::now();
        if (!kestrune::ui::writeMatchesFile(lines, exportPath, csv, {}, rowsDone).isEmpty())
            return -1.0;
        return millisecondsSince(start);
    };
    // Formatting and writing taking turns on one thread, as the export did before.
    const auto oneThreadOnce = [&] {
        const auto start = clock_type::now();
        QSaveFile file(exportPath);
        if (!file.open(QIODevice::WriteOnly)) return -1.0;
        kestrune::exporting::write_table(csv, lines.text(), lines.results(),
                                         [&file](std::string_view piece) {
                                             const auto size = static_cast<qint64>(piece.size());
                                             return file.write(piece.data(), size) == size;
                                         });
        if (!file.commit()) return -1.0;
        return millisecondsSince(start);
    };
    // The same bytes, already made, through QSaveFile as the export writes them: what the
    // window's path costs with no formatting at all.
    const auto savedOnce = [&] {
        const auto start = clock_type::now();
        QSaveFile file(exportPath);
        if (!file.open(QIODevice::WriteOnly)) return -1.0;
        constexpr std::size_t piece = 1 << 16;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            file.write(bytes.data() + at, static_cast<qint64>(std::min(piece, bytes.size() - at)));
        if (!file.commit()) return -1.0;
        return millisecondsSince(start);
    };
    const QString unsyncedPath = dir.filePath(u"unsynced.csv"_s);
    const auto unsyncedOnce = [&] {
        const auto start = clock_type::now();
        QFile file(unsyncedPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return -1.0;
        kestrune::exporting::write_table_overlapped(
            csv, lines.text(), lines.results(), [&file](std::string_view piece) {
                const auto size = static_cast<qint64>(piece.size());
                return file.write(piece.data(), size) == size;
            });
        file.close();
        return millisecondsSince(start);
    };
    const auto formatOnce = [&] {
        const auto start = clock_type::now();
        kestrune::exporting::write_table(csv, lines.text(), lines.results(),
                                         [](std::string_view) { return true; });
        return millisecondsSince(start);
    };
    const std::string plainPath = dir.filePath(u"plain.csv"_s).toStdString();
    const auto plainOnce = [&](bool sync) {
        const auto start = clock_type::now();
        std::FILE* out = std::fopen(plainPath.c_str(), "wb");
        if (!out) return -1.0;
        std::vector<char> buffer(1 << 16);
        std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
        constexpr std::size_t piece = 4096;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            std::fwrite(bytes.data() + at, 1, std::min(piece, bytes.size() - at), out);
        std::fflush(out);
        if (sync) fdatasync(fileno(out));  // as QSaveFile's commit does before it renames
        std::fclose(out);
        return millisecondsSince(start);
    };

    double exportMs = 1e300;
    double oneThreadMs = 1e300;
    double savedMs = 1e300;
    double unsyncedMs = 1e300;
    double formatMs = 1e300;
    double plainMs = 1e300;
    double syncedMs = 1e300;
    long peakGrowth = 0;
    for (int round = 0; round < rounds; ++round) {
        plainMs = std::min(plainMs, plainOnce(false));
        syncedMs = std::min(syncedMs, plainOnce(true));
        const long residentBefore = statusKilobytes("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5";  // restart the peak from here
        exportMs = std::min(exportMs, exportOnce());
        peakGrowth = std::max(peakGrowth, statusKilobytes("VmHWM:") - residentBefore);
        oneThreadMs = std::min(oneThreadMs, oneThreadOnce());
        savedMs = std::min(savedMs, savedOnce());
        unsyncedMs = std::min(unsyncedMs, unsyncedOnce());
        formatMs = std::min(formatMs, formatOnce());
    }

    QFile written(exportPath);
    const bool same = written.open(QIODevice::ReadOnly) &&
                      written.readAll() == QByteArrayView(bytes.data(), qsizetype(bytes.size()));
    std::printf("export of %zu matches to CSV: %.1f MB; best of %d, load average %.2f\n", matches,
                bytes.size() / 1048576.0, rounds, loadAverage());
    std::printf("%-36s %9.1f ms   (%s)\n", "window's export (QSaveFile, synced)", exportMs,
                same ? "the file holds the table" : "THE FILE DIFFERS FROM THE TABLE");
    std::printf("%-36s %9.1f ms\n", "the same taking turns on one thread", oneThreadMs);
    std::printf("%-36s %9.1f ms\n", "same bytes through QSaveFile", savedMs);
    std::printf("%-36s %9.1f ms\n", "window's writing into QFile, no sync", unsyncedMs);
    std::printf("%-36s %9.1f ms\n", "table writer, no output", formatMs);
    std::printf("%-36s %9.1f ms\n", "plain buffered writer", plainMs);
    std::printf("%-36s %9.1f ms\n", "plain buffered writer + fdatasync", syncedMs);
    std::printf("%-36s %9.2f x    target <= 2 x (both sync)\n", "window's export / plain + sync",
                exportMs / syncedMs);
    std::printf("%-36s %9.2f x    (both sync)\n", "one thread / plain + sync",
                oneThreadMs / syncedMs);
    std::printf("%-36s %9.2f x    (only the export syncs: not the target's measure)\n",
                "window's export / plain", exportMs / plainMs);
    std::printf("%-36s %9.2f x    (neither syncs)\n", "writer, no sync / plain",
                unsyncedMs / plainMs);
    std::printf("%-36s %9.1f MB   (the output is %.1f MB)\n", "memory growth, peak",
                peakGrowth / 1024.0, bytes.size() / 1048576.0);
    return 0;
}
