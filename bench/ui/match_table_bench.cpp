// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The workbench's match table offscreen: showing a run of 7 M matches with group columns, one
// scroll step and its repaint over them, and sorts and a filter of 1 M rows on the worker; then
// the real window's workbench over 100 MB and millions of matches, resized as a user drags its
// edge and maximizes it, with the longest time its thread stayed away from its event loop.
// usage: match-table-bench [--no-100mb] [--workbench-only]
#include <presenter/search_state.h>
#include <search/pattern.h>
#include <text/text_positions.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "main_window.h"
#include "match_list_model.h"
#include "match_table.h"
#include "match_table_model.h"
#include "match_table_view.h"
#include "sample_text.h"
#include "shown_run.h"
#include "stall_meter.h"
#include "text_view.h"
#include "workbench.h"

using namespace Qt::StringLiterals;
using clock_type = std::chrono::steady_clock;
namespace search = kestrune::search;
namespace text = kestrune::text;
using kestrune::ui::MatchTable;

namespace {

double millisecondsSince(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

/// CPU time the calling thread has used, in milliseconds: unlike the wall clock, it leaves out
/// the time other processes held the CPU.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double loadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

/// `count` matches of "(?<word>[a-z]+)-(\d+)(x)?" in lines of ten, the words and numbers mixed so
/// that a sort has work to do.
search::match_lines matchesOf(std::size_t count) {
    static const char* const words[] = {"pear", "apple", "fig", "grape", "plum", "kiwi", "lime"};
    auto text = std::make_shared<std::string>();
    text->reserve(count * 12);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 1103515245 + 12345;
        *text += words[(seed >> 16) % 7];
        *text += '-';
        *text += std::to_string((seed >> 8) % 100000);
        if (i % 3 == 0) *text += 'x';
        *text += i % 10 == 9 ? '\n' : ' ';
    }
    const auto compiled = search::pattern::compile(R"((?<word>[a-z]+)-(\d+)(x)?)");
    auto results = std::make_shared<const search::result_set>(compiled.compiled->search_all(*text));
    std::shared_ptr<const std::string> shared = std::move(text);
    return {shared, results, std::make_shared<const text::text_index>(*shared)};
}

struct Bench {
    kestrune::ui::ShownRun run;
    kestrune::ui::MatchTableModel matches;
    kestrune::ui::MatchListModel listModel{matches};
    QListView list;
    std::unique_ptr<MatchTable> table;

    Bench() {
        list.setModel(&listModel);
        table = std::make_unique<MatchTable>(run, matches, &list);
        table->resize(1000, 700);
        table->show();
        if (!QTest::qWaitForWindowExposed(table.get())) std::printf("table not exposed\n");
    }
    double show(const search::match_lines& lines) {
        const auto start = clock_type::now();
        listModel.setLines(lines);
        search::search_outcome outcome;
        outcome.lines = lines;
        run.show(outcome, {}, {});
        QCoreApplication::processEvents();
        table->view()->viewport()->repaint();
        return millisecondsSince(start);
    }
    /// Time from the order asked for to its rows shown.
    double order(const std::function<void()>& ask) {
        bool done = false;
        const auto connection =
            QObject::connect(table.get(), &MatchTable::ordered, [&done] { done = true; });
        const auto start = clock_type::now();
        ask();
        while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        table->view()->viewport()->repaint();
        const double ms = millisecondsSince(start);
        QObject::disconnect(connection);
        return ms;
    }
};

void scrollSteps(Bench& b) {
    QScrollBar* bar = b.table->view()->verticalScrollBar();
    std::vector<double> times;
    std::vector<double> cpu;
    bar->setValue(bar->maximum() / 2);
    QCoreApplication::processEvents();
    for (int step = 0; step < 300; ++step) {
        const auto start = clock_type::now();
        const double cpuStart = threadCpuMs();
        bar->triggerAction(step % 50 < 25 ? QAbstractSlider::SliderSingleStepAdd
                                          : QAbstractSlider::SliderPageStepAdd);
        b.table->view()->viewport()->repaint();
        times.push_back(millisecondsSince(start));
        cpu.push_back(threadCpuMs() - cpuStart);
    }
    const auto print = [](const char* what, std::vector<double>& figures) {
        std::sort(figures.begin(), figures.end());
        double sum = 0;
        for (double t : figures) sum += t;
        std::printf("  scroll step + repaint (%s): mean %.2f ms, median %.2f ms, worst %.2f ms\n",
                    what, sum / static_cast<double>(figures.size()), figures[figures.size() / 2],
                    figures.back());
    };
    print("wall", times);
    print("window thread CPU", cpu);
    std::printf(
        "  (%zu steps, a single step then a page, %d columns, %d rows in sight, load %.2f)\n",
        times.size(), b.table->model().columnCount(),
        b.table->view()->viewport()->height() / b.table->view()->rowHeight(), loadAverage());
}

/// The real window's workbench over `megabytes` MB of sample text and its matches of `pattern`:
/// sizes a drag of the window's edge passes through, with the maximized size between, each one
/// laid out and painted. Prints the slowest step and the longest stall the stall meter saw.
void resizeWorkbench(std::size_t megabytes, const QString& pattern) {
    QTemporaryDir session;  // the window keeps its session there, not in the user's
    qputenv("XDG_DATA_HOME", QFile::encodeName(session.path()));
    kestrune::presenter::search_state state;
    kestrune::ui::MainWindow window(state);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return;
    window.workbench().setActive(true);
    auto* textBox = window.findChild<kestrune::ui::TextView*>(u"文本内容"_s);
    auto* patternBox = window.findChild<QPlainTextEdit*>(u"正则表达式"_s);
    auto* table = window.findChild<MatchTable*>();
    const auto settle = [&state] {
        while (state.running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QTest::qWait(200);  // delayed layouts and anything else queued
    };
    auto start = clock_type::now();
    textBox->setPlainText(QString::fromStdString(kestrune::bench::sampleText(megabytes << 20)));
    settle();
    patternBox->setPlainText(pattern);
    settle();
    std::printf(
        "workbench over %zu MB (load average %.2f): text in and %d matches of %s found in %.1f s\n",
        megabytes, loadAverage(), table->model().rowCount(), qPrintable(pattern),
        millisecondsSince(start) / 1000);

    // A 1920×1080 screen: maximized, then dragged smaller and back in 20 px steps, maximized
    // and restored between, as a window manager delivers them (one size per frame).
    const QSize screen(1920, 1080);
    std::vector<QSize> sizes{screen};
    for (int w = screen.width(), h = screen.height(); w > 900; w -= 20, h -= 11)
        sizes.emplace_back(w, h);
    const QSize smallest = sizes.back();
    for (auto i = sizes.size(); i-- > 0;) sizes.push_back(sizes[i]);
    for (int i = 0; i < 5; ++i) {
        sizes.push_back(kestrune::ui::Workbench::default_size);
        sizes.push_back(screen);
    }
    // What one size costs, part by part, at the largest size.
    window.resize(screen);
    QCoreApplication::processEvents();
    const auto timed = [](const std::function<void()>& work) {
        const auto begin = clock_type::now();
        for (int i = 0; i < 5; ++i) work();
        return millisecondsSince(begin) / 5;
    };
    const double textPaint = timed([&] { textBox->viewport()->repaint(); });
    const double tablePaint = timed([&] { table->view()->viewport()->repaint(); });
    const double windowPaint = timed([&] { window.repaint(); });
    const double layout = timed([&] {
                              window.resize(screen - QSize(20, 11));
                              QCoreApplication::processEvents();
                              window.resize(screen);
                              QCoreApplication::processEvents();
                          }) /
                          2;
    std::printf(
        "  at %d×%d: text box paint %.1f ms, table paint %.1f ms, whole window paint %.1f ms, "
        "resize and layout (no paint) %.1f ms\n",
        screen.width(), screen.height(), textPaint, tablePaint, windowPaint, layout);

    kestrune::bench::StallMeter meter;
    std::vector<double> steps;
    std::vector<double> cpu;
    struct Step {
        double ms;
        QSize from;
        QSize to;
    };
    std::vector<Step> slowest;
    QSize previous = window.size();
    for (const QSize& size : sizes) {
        const auto begin = clock_type::now();
        const double cpuBegin = threadCpuMs();
        window.resize(size);
        QCoreApplication::processEvents();
        window.repaint();
        steps.push_back(millisecondsSince(begin));
        cpu.push_back(threadCpuMs() - cpuBegin);
        slowest.push_back({cpu.back(), previous, size});
        previous = size;
        QTest::qWait(16);
    }
    std::sort(slowest.begin(), slowest.end(),
              [](const auto& a, const auto& b) { return a.ms > b.ms; });
    std::printf("  slowest steps (CPU):");
    for (std::size_t i = 0; i < 4 && i < slowest.size(); ++i)
        std::printf(" %.1f ms %d×%d→%d×%d;", slowest[i].ms, slowest[i].from.width(),
                    slowest[i].from.height(), slowest[i].to.width(), slowest[i].to.height());
    std::printf("\n");
    QTest::qWait(200);
    std::sort(steps.begin(), steps.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf(
        "  resize + layout + paint of the whole window: median %.1f ms, slowest %.1f ms (%zu "
        "sizes from %d×%d to %d×%d)\n"
        "  the same in the window thread's CPU time: median %.1f ms, slowest %.1f ms\n"
        "  longest stall of the window's thread meanwhile: %.1f ms (target 50 ms)\n",
        steps[steps.size() / 2], steps.back(), steps.size(), smallest.width(), smallest.height(),
        screen.width(), screen.height(), cpu[cpu.size() / 2], cpu.back(), meter.longestMs());
    window.showMaximized();
    QCoreApplication::processEvents();
    meter.reset();
    start = clock_type::now();
    window.showNormal();
    QCoreApplication::processEvents();
    window.repaint();
    window.showMaximized();
    QCoreApplication::processEvents();
    window.repaint();
    QTest::qWait(200);
    std::printf(
        "  maximized → restored → maximized (%d×%d offscreen): %.1f ms, longest stall %.1f ms\n",
        window.width(), window.height(), millisecondsSince(start), meter.longestMs());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::printf("load average at start: %.2f\n", loadAverage());
    bool large = true;
    bool tableOnly = true;
    for (int i = 1; i < argc; ++i) {
        large = large && std::strcmp(argv[i], "--no-100mb") != 0;
        tableOnly = tableOnly && std::strcmp(argv[i], "--workbench-only") != 0;
    }
    // The same over 1 MB first: what the window costs whatever the size of the text.
    const QString words = u"(?<word>[A-Za-z]+)( ?\\d+)?"_s;
    if (!tableOnly) {
        resizeWorkbench(1, words);
        if (large) resizeWorkbench(100, words);
        return 0;
    }
    Bench b;

    {
        auto start = clock_type::now();
        const search::match_lines lines = matchesOf(7'000'000);
        std::printf("7 M rows: %zu matches found in %.0f ms (text %.1f MB)\n", lines.size(),
                    millisecondsSince(start), lines.text().size() / 1048576.0);
        std::printf("  run shown in the table: %.1f ms\n", b.show(lines));
        // A pattern that stops compiling dims every row, and the next run that compiles lights
        // them again.
        auto dimStart = clock_type::now();
        b.matches.setDimmed(true);
        QCoreApplication::processEvents();
        b.table->view()->viewport()->repaint();
        b.matches.setDimmed(false);
        QCoreApplication::processEvents();
        b.table->view()->viewport()->repaint();
        std::printf("  every row dimmed and lit again: %.1f ms\n", millisecondsSince(dimStart));
        scrollSteps(b);
        b.table->sortBy(kestrune::ui::text_column, Qt::AscendingOrder);
        // Sorted rows draw the same way, through the order.
        while (b.table->ordering()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        std::printf("  sorted by text (7 M rows) in the background; scrolling the sorted table:\n");
        scrollSteps(b);
        b.table->sortBy(kestrune::ui::number_column, Qt::AscendingOrder);
    }
    {
        const search::match_lines lines = matchesOf(1'000'000);
        std::printf("1 M rows:\n  run shown in the table: %.1f ms\n", b.show(lines));
        const struct {
            const char* what;
            int column;
        } sorts[] = {{"text", kestrune::ui::text_column},
                     {"group word", kestrune::ui::first_group},
                     {"line", kestrune::ui::line_column},
                     {"number, descending", kestrune::ui::number_column}};
        for (const auto& sort : sorts) {
            const double ms = b.order([&] {
                b.table->sortBy(sort.column, sort.column == kestrune::ui::number_column
                                                 ? Qt::DescendingOrder
                                                 : Qt::AscendingOrder);
            });
            std::printf("  sort by %-20s %8.0f ms\n", sort.what, ms);
        }
        const double ms = b.order([&] { b.table->filterBox()->setText(u"plum-1"_s); });
        std::printf("  filter \"plum-1\" (sorted)   %8.0f ms, %d rows kept\n", ms,
                    b.table->model().rowCount());
    }
    b.table.reset();
    resizeWorkbench(1, words);
    if (large) resizeWorkbench(100, words);
    std::printf("load average at end: %.2f\n", loadAverage());
    return 0;
}
