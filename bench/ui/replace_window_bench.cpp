// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the workbench's 替换 tab over a large text offscreen and prints: the longest time the
// window's thread did not answer while a replacement is typed (and until its result shows),
// the memory the result takes against the result's bytes, the longest stall of Page Down in
// the text box with the result following it, and of copying the result, and the peak memory
// while a new result is made over the one shown.
//
// usage: replace-window-bench [MEGABYTES] [--trace]
#include <document/text_document.h>
#include <malloc.h>
#include <presenter/search_state.h>

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "event_trace.h"
#include "main_layout.h"
#include "main_window.h"
#include "replace_page.h"
#include "sample_text.h"
#include "stall_meter.h"
#include "text_view.h"
#include "workbench.h"

namespace {

using Clock = std::chrono::steady_clock;
using kestrune::bench::StallMeter;

constexpr double stallTargetMs = 50;
constexpr double memoryTarget = 1.1;
constexpr int typingIntervalMs = 150;

void spinFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

/// Bytes of heap in use: every arena's allocations and the mapped blocks.
double heapBytes() {
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

double mb(double bytes) {
    return bytes / 1e6;
}

/// A field of /proc/self/status in bytes (VmRSS, VmHWM), or -1.
double statusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":")) return std::atof(line.c_str() + field.size() + 1) * 1024;
    return -1;
}

/// Starts the peak of the resident memory (VmHWM) afresh from now; false where Linux cannot.
bool resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t megabytes = 100;
    bool trace = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--trace") == 0)
            trace = true;
        else
            megabytes = std::strtoul(argv[i], nullptr, 10);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    kestrune::bench::WatchedApplication app(argc, argv);
    if (trace) app.setTraceThresholdMs(20);
    kestrune::presenter::search_state state;
    kestrune::ui::MainWindow window(state);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    kestrune::ui::ReplacePage* page = kestrune::ui::installReplacePage(window);
    auto* patternBox =
        kestrune::ui::findControl<QPlainTextEdit>(window, kestrune::ui::control::pattern_box);
    auto* textBox =
        kestrune::ui::findControl<kestrune::ui::TextView>(window, kestrune::ui::control::text_box);
    if (!page || !patternBox || !textBox) return 1;
    window.workbench().setActive(true);
    const auto settle = [&] {
        while (state.running() || page->busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        spinFor(200);
    };

    const std::string pattern = R"(\w+)";
    const std::string format = "<$&>";
    textBox->assign(
        kestrune::document::text_snapshot::from_text(kestrune::bench::sampleText(megabytes << 20)),
        false);
    settle();
    patternBox->setPlainText(QString::fromStdString(pattern));
    settle();
    std::printf("text %zu MB, %s, %s; keys every %d ms\n", megabytes, pattern.c_str(),
                qPrintable(page->countLine()->text()), typingIntervalMs);

    // Typing the format: each key supersedes the result being made.
    StallMeter meter;
    Clock::time_point lastKey;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (i) spinFor(typingIntervalMs);
        lastKey = Clock::now();
        QTest::keyClick(page->formatBox(), format[i]);
    }
    while (page->busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double latencyMs =
        std::chrono::duration<double, std::milli>(Clock::now() - lastKey).count();
    spinFor(300);
    const double typingStall = meter.longestMs();
    std::printf(
        "typing %s: longest stall %.1f ms (target <= %.0f: %s), last key to result %.0f ms\n",
        format.c_str(), typingStall, stallTargetMs, typingStall <= stallTargetMs ? "met" : "MISSED",
        latencyMs);
    std::printf("  %s\n", qPrintable(page->countLine()->text()));

    // Page Down in the text box: the result follows, its marks made for what is in sight.
    meter.reset();
    textBox->setFocus();
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(textBox, Qt::Key_PageDown);
        QCoreApplication::processEvents();
    }
    spinFor(100);
    std::printf(
        "20 Page Downs in the text box, result following: longest stall %.1f ms, %zu "
        "marks in sight\n",
        meter.longestMs(), page->resultView()->marks().size());

    // Copying the result: made into a QString on a worker.
    QSignalSpy copied(page, &kestrune::ui::ReplacePage::copied);
    meter.reset();
    for (auto* button : page->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("复制结果")) button->click();
    while (copied.isEmpty()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    spinFor(100);
    std::printf("copying the result: longest stall %.1f ms\n", meter.longestMs());

    // A new result over the one shown (the same size): the peak of the resident memory above
    // what it was with the old result shown, plus that result, against the result.
    QApplication::clipboard()->clear();
    malloc_trim(0);
    const double oldResult = static_cast<double>(page->resultView()->snapshot().size());
    const double residentBefore = statusBytes("VmRSS");
    if (resetPeak()) {
        page->formatBox()->setText(QStringLiteral("[$&]"));
        settle();
        const double peak = statusBytes("VmHWM") - residentBefore + oldResult;
        const double newResult = static_cast<double>(page->resultView()->snapshot().size());
        std::printf(
            "new result over the one shown: peak memory %.1f MB for a result of %.1f MB: %.3f "
            "x (target <= %.1f: %s)\n",
            mb(peak), mb(newResult), peak / newResult, memoryTarget,
            peak / newResult <= memoryTarget ? "met" : "MISSED");
    } else {
        std::printf("new result over the one shown: peak memory not measured here\n");
    }

    // Result memory: the heap with the result shown, less the heap once it is gone (a format
    // fault shows none); the run's own memory is in both.
    const double resultBytes = static_cast<double>(page->resultView()->snapshot().size());
    const double withResult = heapBytes();
    page->formatBox()->setText(QStringLiteral("$9"));
    settle();
    const double without = heapBytes();
    const double ratio = (withResult - without) / resultBytes;
    std::printf("result memory %.1f MB for a result of %.1f MB: %.3f x (target <= %.1f: %s)\n",
                mb(withResult - without), mb(resultBytes), ratio, memoryTarget,
                ratio <= memoryTarget ? "met" : "MISSED");
    return 0;
}
