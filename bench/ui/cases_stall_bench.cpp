// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Typing a pattern into the real main window, offscreen, with thousands of test cases in the
// 测试用例 tab shown: the longest time the window's thread did not answer while typing and until
// the verdicts were shown (the longest gap between ticks of a 5 ms timer), and the time from the
// last key until every case was judged and shown. Prints milliseconds.
//
// usage: cases-stall-bench [--trace] [CASES] [BYTES]   (default 5000 1024; --trace prints every
// event delivery of 20 ms or more)
#include <presenter/search_state.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "case_texts.h"
#include "cases_model.h"
#include "cases_page.h"
#include "event_trace.h"
#include "main_layout.h"
#include "main_window.h"
#include "sample_text.h"
#include "shown_run.h"
#include "stall_meter.h"
#include "text_view.h"
#include "wait_for.h"
#include "workbench.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double stallTargetMs = 50;
constexpr double checkTargetMs = 200;
constexpr int typingIntervalMs = 150;  // a steady typist
constexpr int quickIntervalMs = 30;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void spinFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

class Bench {
public:
    Bench(kestrune::bench::WatchedApplication& app, kestrune::ui::MainWindow& window,
          kestrune::ui::CasesPage& page)
        : m_app(app),
          m_window(window),
          m_page(page),
          m_patternBox(kestrune::ui::findControl<QPlainTextEdit>(
              window, kestrune::ui::control::pattern_box)) {
        // Every case judged for the pattern now shown: the moment that counts.
        QObject::connect(&page, &kestrune::ui::CasesPage::checked, [this] {
            if (m_window.shownRun().pattern() == m_awaited) {
                m_checked = Clock::now();
                m_done = true;
            }
        });
    }

    [[nodiscard]] bool ready() const { return m_patternBox != nullptr; }

    /// Types `keys` into the emptied pattern box, one key every `intervalMs`.
    void type(const std::string& keys, int intervalMs) {
        m_patternBox->clear();
        spinFor(300);
        m_awaited = keys;
        m_done = false;
        m_meter.reset();
        m_app.resetLongestCpu();
        Clock::time_point lastKey;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i) spinFor(intervalMs);
            lastKey = Clock::now();
            QTest::keyClick(m_patternBox, keys[i]);
        }
        kestrune::bench::waitFor([this] { return m_done; });
        spinFor(200);  // stalls that follow the verdicts count too
        const double stallMs = m_meter.longestMs();
        const double checkMs = m_done ? msBetween(lastKey, m_checked) : -1;
        std::printf("%-26s %4zu %6d %9.1f %7.1f %9.0f %10.0f  %-30s %s, %s\n", keys.c_str(),
                    keys.size(), intervalMs, stallMs, m_app.longestCpuMs(), m_meter.longestEndMs(),
                    checkMs, qPrintable(m_page.summary()->text()),
                    stallMs <= stallTargetMs ? "stall met" : "STALL MISSED",
                    m_done && checkMs <= checkTargetMs ? "check met" : "CHECK MISSED");
        std::fflush(stdout);
    }

private:
    kestrune::bench::WatchedApplication& m_app;
    kestrune::ui::MainWindow& m_window;
    kestrune::ui::CasesPage& m_page;
    QPlainTextEdit* m_patternBox;
    kestrune::bench::StallMeter m_meter;
    std::string m_awaited;
    bool m_done = false;
    Clock::time_point m_checked;
};

}  // namespace

int main(int argc, char** argv) {
    const bool trace = argc > 1 && std::string_view(argv[1]) == "--trace";
    const int first = trace ? 2 : 1;
    const std::size_t count = argc > first ? std::strtoul(argv[first], nullptr, 10) : 5000;
    const std::size_t bytes = argc > first + 1 ? std::strtoul(argv[first + 1], nullptr, 10) : 1024;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    kestrune::bench::WatchedApplication app(argc, argv);
    if (trace) app.setTraceThresholdMs(20);
    kestrune::presenter::search_state state;
    kestrune::ui::MainWindow window(state);
    kestrune::ui::CasesPage* page = kestrune::ui::installCasesPage(window);
    window.workbench().setActive(true);
    window.workbench().toolPanel()->setCurrentWidget(page);
    window.resize(1400, 900);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    auto* textBox =
        kestrune::ui::findControl<kestrune::ui::TextView>(window, kestrune::ui::control::text_box);
    if (!textBox) return 1;
    textBox->assign(
        kestrune::document::text_snapshot::from_text(kestrune::bench::sampleText(64 << 10)), false);
    page->model().setCases(kestrune::bench::case_list(count, bytes));
    Bench bench(app, window, *page);
    app.measureCpu(true);
    if (!bench.ready()) return 1;

    std::printf(
        "%zu cases of %zu bytes in the shown 测试用例 tab, 64 KB in the text box.\n"
        "targets: longest stall of the window's thread <= %.0f ms; every case judged and shown\n"
        "<= %.0f ms after the last key. \"cpu ms\": the most CPU time of the window's thread in "
        "one\n"
        "event (a stall less the time other processes held the cores). \"worst at\": when the\n"
        "longest stall ended, ms from the\n"
        "first key.\n\n",
        count, bytes, stallTargetMs, checkTargetMs);
    std::printf("%-26s %4s %6s %9s %7s %9s %10s  %-30s %s\n", "pattern", "keys", "every",
                "stall ms", "cpu ms", "worst at", "checked ms", "summary", "targets");
    for (const char* pattern : {R"((\d{4})-\d\d-\d\d)", R"(\b\w+@\w+\.\w+\b)", R"(^(\S+)$)",
                                R"([\p{Han}]+)", R"((\w+)\s+\1)",
                                // Matches almost nowhere: every text read to its end.
                                R"((\w+)\s+\1\b)"})
        bench.type(pattern, typingIntervalMs);
    bench.type(R"(\w+ \w+ \w+ \w+ \w+ )", quickIntervalMs);
    return 0;
}
