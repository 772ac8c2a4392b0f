// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the real main window offscreen: the time from the Execute click to the listed lines
// beside the core's own search all, the memory per listed line, and keystroke latency.
#include <malloc.h>
#include <presenter/search_state.h>
#include <search/pattern.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "main_layout.h"
#include "main_window.h"
#include "sample_text.h"
#include "text_view.h"

using namespace Qt::StringLiterals;
using clock_type = std::chrono::steady_clock;
using kestrune::bench::sampleText;

namespace {

// Pointers to widgets owned by the window, found by their control names; they stay valid as long
// as the window does.
struct Controls {
    QPlainTextEdit* patternBox;
    kestrune::ui::TextView* textBox;
    QListView* list;
    QPushButton* execute;
    QPushButton* instantRun;
};

// Trims the heap before reading, so freed memory that was handed back doesn't count. The result is
// in bytes, not megabytes.
double residentBytes() {
    malloc_trim(0);
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double millisecondsSince(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// Set in main before any run. settle only waits for a running search while this is non-null.
const kestrune::presenter::search_state* benchState = nullptr;

/// Waits for the running search's outcome, then lets the list lay out its lines (a delayed
/// layout, run by the next pass of the event loop).
void settle() {
    // WaitForMoreEvents sleeps until an event arrives instead of spinning while the search works.
    while (benchState && benchState->running())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}

/// Empties the list and drops the kept results, with a pattern that matches nothing.
void emptyList(const Controls& c) {
    c.patternBox->setPlainText(u"\\x{1}"_s);
    c.execute->click();
    settle();
}

Controls controlsOf(const QWidget& window) {
    using kestrune::ui::control;
    using kestrune::ui::findControl;
    return {findControl<QPlainTextEdit>(window, control::pattern_box),
            findControl<kestrune::ui::TextView>(window, control::text_box),
            findControl<QListView>(window, control::match_list),
            findControl<QPushButton>(window, control::execute_button),
            findControl<QPushButton>(window, control::instant_run_button)};
}

// The instant-run button is clicked once to turn instant run off and again at the end to turn it
// back on. keystrokes relies on that second click, so the two clicks must stay paired.
void executeRuns(kestrune::presenter::search_state& state, const Controls& c) {
    const std::string text = sampleText(10u << 20);
    c.instantRun->click();  // instant run off: only Execute runs
    c.textBox->setPlainText(QString::fromStdString(text));
    std::printf("text: %.1f MB, %lld characters\n\n", text.size() / 1048576.0,
                static_cast<long long>(c.textBox->snapshot().utf16_size()));
    std::printf("%-28s %10s %12s %12s %7s %14s %16s\n", "pattern", "lines", "window ms", "core ms",
                "ratio", "bytes/line", "beyond results");

    // Each pattern runs twice after emptyList: memory on the first run, time on the second, so
    // resident readings and their trims don't fall inside the timed run.
    for (const char* pattern : {R"(\w+)", ".", R"((\d{4})-(\d{2})-(\d{2}))"}) {
        // Memory first, on a run with freed memory handed back before and after; then the time,
        // on an otherwise equal run, as the program runs it.
        emptyList(c);
        c.patternBox->setPlainText(QString::fromUtf8(pattern));
        const double before = residentBytes();
        QTest::mouseClick(c.execute, Qt::LeftButton);
        settle();
        const double after = residentBytes();

        emptyList(c);
        c.patternBox->setPlainText(QString::fromUtf8(pattern));
        const auto start = clock_type::now();
        QTest::mouseClick(c.execute, Qt::LeftButton);
        settle();
        const double windowMs = millisecondsSince(start);

        const auto& lines = state.lines();
        const auto listed = static_cast<std::size_t>(c.list->model()->rowCount());
        // The core compiles the pattern and searches the same text the state kept, outside the
        // window, which gives the ratio's denominator. A count that differs from the listed rows
        // is printed.
        const auto core = kestrune::search::pattern::compile(pattern).compiled;
        const auto coreStart = clock_type::now();
        const auto results = core->search_all(lines.text());
        const double coreMs = millisecondsSince(coreStart);
        if (results.size() != listed) std::printf("  (core found %zu)\n", results.size());

        // The resident growth per listed line: 40 MB more over 2 M lines gives 40 × 1048576 /
        // 2000000 ≈ 21 B. beyond results subtracts the result set's match records from that growth
        // first.
        const double perLine = (after - before) / static_cast<double>(listed);
        const auto records = static_cast<double>(lines.results().record_bytes());
        std::printf("%-28s %10zu %12.0f %12.0f %7.2f %14.1f %16.1f\n", pattern, listed, windowMs,
                    coreMs, windowMs / coreMs, perLine,
                    (after - before - records) / static_cast<double>(listed));
    }
    std::printf(
        "\nbytes/line: resident memory grown by the run, per listed line (the list starts\n"
        "empty and the previous run kept a text of the same size); beyond results: the\n"
        "same less the match records of the result set.\n");
    c.instantRun->click();
}

// Takes the vector by value and only partly orders it. With the 31 samples each caller passes,
// index 15 is the true median.
double medianOf(std::vector<double> times) {
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// With instant run on, typing + turns the pattern into pattern+ and runs it. Only that keystroke
// is timed through settle, and backspace restores the pattern before the next round. The core's
// pattern+ is compiled once and timed over the same text for comparison.
void keystrokes(const Controls& c) {
    const std::string text = sampleText(1u << 20);
    c.textBox->setPlainText(QString::fromStdString(text));
    for (const char* pattern : {R"(\w)", "中"}) {
        c.patternBox->setPlainText(QString::fromUtf8(pattern));
        // Puts the cursor at the end, so the typed + appends to the pattern.
        c.patternBox->moveCursor(QTextCursor::End);
        settle();
        std::vector<double> times, coreTimes;
        int lines = 0;
        const auto core = kestrune::search::pattern::compile(std::string(pattern) + "+").compiled;
        for (int i = 0; i < 31; ++i) {
            const auto start = clock_type::now();
            QTest::keyClick(c.patternBox, Qt::Key_Plus, Qt::NoModifier);
            settle();
            times.push_back(millisecondsSince(start));
            lines = c.list->model()->rowCount();
            QTest::keyClick(c.patternBox, Qt::Key_Backspace);
            settle();
            const auto coreStart = clock_type::now();
            (void)core->search_all(text);
            coreTimes.push_back(millisecondsSince(coreStart));
        }
        std::printf(
            "keystroke over 1 MB, pattern %s+ (%d lines): median %.1f ms (core's search "
            "all: median %.1f ms)\n",
            pattern, lines, medianOf(times), medianOf(coreTimes));
    }
}

}  // namespace

// executeRuns must come before keystrokes because it turns instant run back on when it finishes.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kestrune::presenter::search_state state;
    benchState = &state;
    kestrune::ui::MainWindow window(state);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    const Controls controls = controlsOf(window);

    executeRuns(state, controls);
    std::printf("\n");
    keystrokes(controls);
    return 0;
}
