// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the real main window offscreen with key events and prints, per scenario, the longest
// time the window's thread did not answer (the longest gap between ticks of a 5 ms timer), the
// time from the last key to the shown result beside that run's own time on its worker, and
// the request runner's cancel latency.
//
// usage: main-window-stall-bench [--no-100mb] [--trace]
//   --no-100mb leaves out the scenarios over 100 MB (most of the run's 3 to 4 minutes);
//   --trace prints each event on the window's thread that takes 20 ms or more.
#include <document/text_document.h>
#include <presenter/search_state.h>
#include <search/pattern.h>

#include <QApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "cancel_latency.h"
#include "event_trace.h"
#include "main_layout.h"
#include "main_window.h"
#include "sample_text.h"
#include "stall_meter.h"
#include "text_view.h"

using namespace Qt::StringLiterals;

namespace {

using kestrune::bench::StallMeter;
using Clock = std::chrono::steady_clock;

constexpr double stallTargetMs = 50;
constexpr double cancelTargetMs = 20;
constexpr double latencySlackMs = 50;
constexpr int typingIntervalMs = 150;  // a steady typist
constexpr int quickIntervalMs = 30;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// Runs the event loop for `ms`.
void spinFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

class Bench {
public:
    Bench(kestrune::bench::WatchedApplication& app, kestrune::ui::MainWindow& window)
        : m_state(window.searchState()),
          m_patternBox(kestrune::ui::findControl<QPlainTextEdit>(
              window, kestrune::ui::control::pattern_box)),
          m_textBox(kestrune::ui::findControl<kestrune::ui::TextView>(
              window, kestrune::ui::control::text_box)) {
        // The result is shown when the event that applied the outcome ends, before any event
        // queued behind it (the list's delayed layout, a stall of its own) runs.
        app.setWatcher([this] {
            if (m_awaitingResult && !m_state.running()) {
                m_awaitingResult = false;
                m_resultShown = Clock::now();
            }
        });
    }

    [[nodiscard]] bool ready() const { return m_patternBox && m_textBox; }

    /// Loads `text` into the text box with an empty pattern box, and waits for quiet.
    void load(const std::string& text) {
        m_patternBox->clear();
        settle();
        m_textBox->assign(kestrune::document::text_snapshot::from_text(text), false);
        settle();
    }

    /// Types `keys` into the pattern box, emptied first, one key every `intervalMs`.
    void typePattern(const char* name, const std::string& keys, int intervalMs) {
        m_patternBox->clear();
        settle();
        type(m_patternBox, name, keys, intervalMs, keys);
    }

    /// With `pattern` in the pattern box, types `keys` into the middle of the text box.
    void typeText(const char* name, const std::string& pattern, const std::string& keys,
                  int intervalMs) {
        m_patternBox->setPlainText(QString::fromStdString(pattern));
        settle();
        m_textBox->setCaret(m_textBox->snapshot().size() / 2);
        type(m_textBox, name, keys, intervalMs, pattern);
    }

    void printHeader() const {
        std::printf("%-34s %7s %5s %9s %9s %9s %9s %9s %9s  %s\n", "scenario", "text", "keys",
                    "stall ms", "worst at", "key->res", "own ms", "res-own", "core ms", "targets");
    }

private:
    void settle() {
        while (m_state.running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        spinFor(100);  // the list's delayed layout and anything else queued
    }

    void type(QWidget* box, const char* name, const std::string& keys, int intervalMs,
              const std::string& finalPattern) {
        m_meter.reset();
        Clock::time_point lastKey;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i) spinFor(intervalMs);
            lastKey = Clock::now();
            QTest::keyClick(box, keys[i]);
        }
        m_awaitingResult = true;
        m_resultShown = Clock::now();
        while (m_state.running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double latencyMs =
            std::chrono::duration<double, std::milli>(m_resultShown - lastKey).count();
        spinFor(200);  // stalls that follow the result count too
        const double stallMs = m_meter.longestMs();
        const double stallAtMs = m_meter.longestEndMs();

        // The shown run's own time, as its worker measured it (writing the text out, compiling
        // and searching): the latency beyond it is the window's and the runner's. The core alone
        // on the same text, measured again here, is printed beside it.
        const double ownMs =
            std::chrono::duration<double, std::milli>(m_state.last_run_time()).count();
        const std::string& text = m_state.lines().text();
        const auto start = Clock::now();
        const auto compiled = kestrune::search::pattern::compile(finalPattern);
        const auto results = compiled.compiled->search_all(text);
        const double coreMs = msSince(start);

        const bool stallMet = stallMs <= stallTargetMs;
        const bool latencyMet = latencyMs <= ownMs + latencySlackMs;
        std::printf("%-34s %6.0fM %5zu %9.1f %9.0f %9.0f %9.0f %9.0f %9.0f  %s, %s\n", name,
                    static_cast<double>(text.size()) / 1048576.0, keys.size(), stallMs, stallAtMs,
                    latencyMs, ownMs, latencyMs - ownMs, coreMs,
                    stallMet ? "stall met" : "STALL MISSED",
                    latencyMet ? "latency met" : "LATENCY MISSED");
        std::fflush(stdout);
    }

    const kestrune::presenter::search_state& m_state;
    QPlainTextEdit* m_patternBox;
    kestrune::ui::TextView* m_textBox;
    StallMeter m_meter;
    bool m_awaitingResult = false;
    Clock::time_point m_resultShown;
};

void typeOverSample(Bench& bench, std::size_t megabytes) {
    const std::string size = std::to_string(megabytes) + " MB";
    const auto start = Clock::now();
    bench.load(kestrune::bench::sampleText(megabytes << 20));
    std::printf("(%s loaded in %.1f s, not counted)\n", size.c_str(), msSince(start) / 1000);
    for (const char* pattern : {".", R"(\w+)", R"((\d{4})-(\d{2})-(\d{2}))"})
        bench.typePattern(pattern, pattern, typingIntervalMs);
}

}  // namespace

int main(int argc, char** argv) {
    bool large = true;
    bool trace = false;
    for (int i = 1; i < argc; ++i) {
        large = large && std::strcmp(argv[i], "--no-100mb") != 0;
        trace = trace || std::strcmp(argv[i], "--trace") == 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    kestrune::bench::WatchedApplication app(argc, argv);
    if (trace) app.setTraceThresholdMs(20);
    kestrune::presenter::search_state state;
    kestrune::ui::MainWindow window(state);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    Bench bench(app, window);
    if (!bench.ready()) return 1;

    std::printf(
        "targets: longest UI stall <= %.0f ms; result latency (last key to the result shown)\n"
        "<= the shown run's own time + %.0f ms; cancel latency <= %.0f ms. Keys every %d ms\n"
        "unless said; \"worst at\": when the longest stall ended, ms from the first key.\n"
        "own ms: the shown run's time on its worker (write the text out, compile, search all);\n"
        "core ms: compile and search all again here, alone, for comparison.\n\n",
        stallTargetMs, latencySlackMs, cancelTargetMs, typingIntervalMs);
    bench.printHeader();

    typeOverSample(bench, 10);
    bench.typePattern("20 keys at 30 ms", R"(\w+ \w+ \w+ \w+ \w+ )", quickIntervalMs);
    bench.typeText("text box keys, \\w+", R"(\w+)", "abcdefghijklmnopqrst", typingIntervalMs);
    bench.typeText("text box keys at 30 ms, \\w+", R"(\w+)", "abcdefghijklmnopqrst",
                   quickIntervalMs);

    bench.load(std::string(20000, 'a') + "!");
    for (const char* pattern : {R"((a+)+\d)", R"((\w+\s?)+$)", "(a|aa)+$"})
        bench.typePattern(pattern, pattern, typingIntervalMs);

    if (large) typeOverSample(bench, 100);

    std::printf("\n");
    kestrune::bench::printCancelLatency(cancelTargetMs);
    return 0;
}
