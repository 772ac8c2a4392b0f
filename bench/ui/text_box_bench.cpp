// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The text box under the real main window, offscreen: for each text, the longest stall of the
// window's thread during each action a user takes, and the memory once the text is loaded.
// The pattern box holds a pattern that finds nothing, so the figures are the text box's.
//
// Run it from a release build: build/bench/ui/text-box-bench [--no-100mb | --only-100mb] [--trace]
//                                         [--pattern P]
// --trace prints each event on the window's thread that takes 20 ms or more; --pattern P puts
// P in the pattern box instead of one that finds nothing, to see the searches' results shown.
//
// Today's figures with the old QPlainTextEdit text box (measured by hand on this machine's
// build, 2 busy cores; the window's answers to clipboard requests timed after each action):
//   paste 10 MB ordinary (174 k lines): 2.5 s; select all 4.0 s; paste over it 8.5 s; undo 4.9 s
//   paste 1 M short lines (2.6 MB): 23.4 s, 579 MB
//   open 2 M short lines (4 MB): 43-47 s to load; select all 53 s, Delete 14.5 s, undo 43 s
//   open a 30 MB single line: 37 minutes to load, blocks of 11-17.5 s
//   open 100 MB: 668 MB resident (6.7x the text); restore a 100 MB session: 39.7 s
//
// Before: the TextView over a stand-in document that copied the whole text on every edit
// (so typing, paste and delete on the large texts were the document's cost), offscreen:
//   text              load  paste selall delete undo type@0 @mid @end scr-mid scr-end PgDn50 RSS
//   10 MB ordinary      50     81     8     11   14     52   97  102      5       5      6  1.44x
//   1 M short lines     13    205     7      9    5     57   62   39      5       5      6  3.16x
//   30 MB one line      43    125     5     12   10    234  271  307      6       5      7  1.01x
//   100 MB ordinary     16    545     5     48   12    629  833 1139      5       5      5  1.00x
// (longest stall in ms; load of 100 MB until shown and searchable 2.06 s on 2 busy cores)
//
// After: the same view over the piece table, offscreen, 2 cores at load average 4-6 (the
// other helpers' builds); the spread over five runs is given where it was wide:
//   text              load  paste selall delete undo type@0  @mid  @end scr-mid scr-end PgDn50
//   10 MB ordinary    9-29  8-24      5    5-6  7-20   8-14  9-45 10-16     5-8     5-7    5-8
//   1 M short lines   8-17  7-19    5-9    5-9  5-10   5-19  9-17  8-22     5-8     5-6   6-17
//   30 MB one line   10-29 10-29   5-10    5-9  7-36  12-45 10-24  9-38    5-10     5-9   5-18
//   100 MB ordinary  12-49 17-120  5-10    5-9 12-22  19-46 16-48 18-53       5     5-6   5-18
// load until shown and searchable: 10 MB 0.22-0.28 s, 30 MB 0.31-0.52 s, 100 MB 0.77-1.84 s;
// paste until shown and searchable: 10 MB 0.41-0.57 s, 30 MB 1.0-1.2 s, 100 MB 2.4-4.0 s;
// resident after loading: 1.47x the text for 10 MB, 1.01x for the others; resident with an
// empty box 35 MB, after a small text following the 100 MB one 273 MB (malloc_stats: about
// 150 MB still in use in mmapped blocks, so something keeps a large buffer alive).
// Under xvfb-run (xcb) one run: 10 MB 28 21 5 6 10 8 14 9 5 5 6; 1 M lines 14 20 5 5 5 10 10 12
// 5 5 5; 30 MB 11 9 5 5 11 8 17 12 10 5 5; 100 MB 14 19 6 5 12 24 19 21 5 5 6; load of 100 MB
// 0.88 s, paste 3.20 s; 276 MB after a small text.
//
// A paste converted from UTF-16 in one measured pass on two threads into a buffer given huge
// pages (it was toUtf8, a copy for line breaks and a count, each filling fresh 4 KB pages),
// offscreen, 2 cores at load average 12-16 (so every wall time is several times a quiet one):
//   paste until shown and searchable, before -> after: 10 MB 0.97 -> 0.41 s, 1 M lines 0.29 ->
//   0.20 s, 30 MB 2.57 -> 0.81 s, 100 MB 11.71 -> 4.83 s (load of 100 MB in the same run 3.67 s).
//   The conversion of 100 MB alone, CPU time of the process: 0.75 s -> 0.16-0.25 s.
//
// "pasted s" is the time until the text is in and the window answers, "searched" until the
// first search over it is shown too. Before the match list stopped asking a size hint per line
// when it dims (load average 8-13): 100 MB pasted 1.12-1.46 s, searched 2.48-3.25 s. After,
// offscreen, load average 8.2-8.5 (2 cores):
//   text              load  paste selall delete undo type@0  @mid  @end scr-mid scr-end PgDn50
//   10 MB ordinary      19     29      9      8   21     17    41    29       8       5     14
//   1 M short lines     20     24      5     10    9     11    20    10       8       9     12
//   30 MB one line      41     24      9      6   25     28    32    48       5       9      8
//   100 MB ordinary     29     32      5      9   21     36    32    40       9       8      6
// pasted / searched: 10 MB 0.15 / 0.27 s, 30 MB 0.29 / 0.46 s, 100 MB 0.73 / 1.66 s; load of
// 100 MB 1.79 s. With --pattern '\w+' (17 M matches over 100 MB), load average 7.9: pasted
// 0.72 s, searched 1.86 s, longest stall 64 ms (the window's events then took 1-9 ms of CPU;
// the rest was the busy machine).
#include <malloc.h>
#include <presenter/search_state.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "event_trace.h"
#include "main_layout.h"
#include "main_window.h"
#include "sample_text.h"
#include "stall_meter.h"
#include "text_view.h"
#include "wait_for.h"
#include "window_dialogs.h"

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

double residentMb() {
    malloc_trim(0);
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

struct ScriptedDialogs final : kestrune::ui::WindowDialogs {
    QString next;
    QString chooseTextFile(QWidget*, const QString&) override { return next; }
    void showInformation(QWidget*, const QString&, const QString&) override {}
    void showError(QWidget*, const QString&, const QString& text) override {
        std::printf("  error: %s\n", qPrintable(text));
    }
    bool askYesNo(QWidget*, const QString&, const QString&) override { return true; }
};

void spinFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Bench {
    kestrune::presenter::search_state state;
    kestrune::ui::MainWindow window{state};
    ScriptedDialogs* dialogs = nullptr;
    kestrune::ui::TextView* box = nullptr;
    QPlainTextEdit* patternBox = nullptr;
    QPushButton* open = nullptr;
    bool pasting = false;
    /// When the text last changed and when the window's thread next answered after that.
    Clock::time_point changed, answered;

    /// Waits until nothing is loading, pasting or searching, then a little more.
    void settle() {
        kestrune::bench::waitFor(
            [this] { return !window.loadingFile() && !state.running() && !pasting; },
            std::chrono::minutes(10));
        spinFor(50);
    }

    /// Runs `action`, waits for quiet and prints the longest stall of the window's thread.
    template <typename Action>
    double measure(Action action) {
        settle();
        kestrune::bench::StallMeter meter;
        spinFor(20);
        meter.reset();
        const auto start = Clock::now();
        action();
        settle();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        (void)seconds;
        return meter.longestMs();
    }

    void keys(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, int times = 1) {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(box, key, modifiers);
            QCoreApplication::processEvents();
        }
    }
};

void row(Bench& b, const char* name, const std::string& text, const QString& path) {
    std::printf("%-16s", name);
    std::fflush(stdout);
    const auto cell = [](double ms) {
        std::printf(" %8.0f", ms);
        std::fflush(stdout);
    };
    b.box->clear();
    b.settle();
    const double before = residentMb();
    const auto loadStart = Clock::now();
    cell(b.measure([&] {
        b.dialogs->next = path;
        b.open->click();
    }));
    const double loadSeconds = std::chrono::duration<double>(Clock::now() - loadStart).count();
    const double resident = residentMb() - before;

    b.box->clear();
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    b.box->setFocus();
    const auto pasteStart = Clock::now();
    cell(b.measure([&] { b.keys(Qt::Key_V, Qt::ControlModifier); }));
    const double pasteSeconds = std::chrono::duration<double>(Clock::now() - pasteStart).count();
    const double shownSeconds = std::chrono::duration<double>(b.answered - pasteStart).count();
    QGuiApplication::clipboard()->clear();
    cell(b.measure([&] { b.keys(Qt::Key_A, Qt::ControlModifier); }));
    cell(b.measure([&] { b.keys(Qt::Key_Delete); }));
    cell(b.measure([&] { b.keys(Qt::Key_Z, Qt::ControlModifier); }));
    for (const double at : {0.0, 0.5, 1.0}) {
        b.box->setCaret(
            static_cast<std::size_t>(static_cast<double>(b.box->snapshot().size()) * at));
        cell(b.measure([&] { b.keys(Qt::Key_X, {}, 20); }));
    }
    QScrollBar* bar = b.box->verticalScrollBar();
    cell(b.measure([&] {
        bar->setValue(bar->maximum() / 2);
        b.box->viewport()->repaint();
    }));
    cell(b.measure([&] {
        bar->setValue(bar->maximum());
        b.box->viewport()->repaint();
    }));
    b.box->setCaret(0);
    cell(b.measure([&] { b.keys(Qt::Key_PageDown, {}, 50); }));
    std::printf(" %8.2f %8.2f %8.2f %8.0f %6.2fx\n", loadSeconds, shownSeconds, pasteSeconds,
                resident, resident / (static_cast<double>(text.size()) / 1048576.0));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    kestrune::bench::WatchedApplication app(argc, argv);
    bool big = true;
    bool onlyBig = false;
    QString pattern = u"\\x{1}"_s;
    for (int i = 1; i < argc; ++i) {
        big = big && std::strcmp(argv[i], "--no-100mb") != 0;
        onlyBig = onlyBig || std::strcmp(argv[i], "--only-100mb") == 0;
        if (std::strcmp(argv[i], "--trace") == 0) app.setTraceThresholdMs(20);
        if (std::strcmp(argv[i], "--pattern") == 0 && i + 1 < argc)
            pattern = QString::fromLocal8Bit(argv[++i]);
    }

    Bench b;
    auto dialogs = std::make_unique<ScriptedDialogs>();
    b.dialogs = dialogs.get();
    b.window.setDialogs(std::move(dialogs));
    b.window.show();
    if (!QTest::qWaitForWindowExposed(&b.window)) return 1;
    using kestrune::ui::control;
    b.box = kestrune::ui::findControl<kestrune::ui::TextView>(b.window, control::text_box);
    b.patternBox = kestrune::ui::findControl<QPlainTextEdit>(b.window, control::pattern_box);
    b.open = kestrune::ui::findControl<QPushButton>(b.window, control::open_file_button);
    QObject::connect(b.box, &kestrune::ui::TextView::pasting,
                     [&b](bool busy) { b.pasting = busy; });
    // The window answers once the event that changed the text is handled: a zero timer set
    // then fires as soon as the window's thread is free.
    QObject::connect(b.box, &kestrune::ui::TextView::textChanged, [&b] {
        b.changed = Clock::now();
        QTimer::singleShot(0, [&b, at = b.changed] {
            if (at == b.changed) b.answered = Clock::now();
        });
    });
    b.patternBox->setPlainText(pattern);
    b.settle();
    const double empty = residentMb();

    struct Text {
        const char* name;
        std::string text;
    };
    std::vector<Text> texts;
    if (!onlyBig) texts.push_back({"10 MB ordinary", kestrune::bench::sampleText(10u << 20)});
    if (!onlyBig) {
        std::string lines;
        for (int i = 0; i < 1'000'000; ++i) lines += std::to_string(i % 100) + '\n';
        texts.push_back({"1 M short lines", std::move(lines)});
    }
    if (!onlyBig) {
        std::string line = kestrune::bench::sampleText(30u << 20);
        for (char& c : line)
            if (c == '\n') c = ' ';
        texts.push_back({"30 MB one line", std::move(line)});
    }
    if (big) texts.push_back({"100 MB ordinary", kestrune::bench::sampleText(100u << 20)});

    std::printf(
        "Longest stall of the window's thread per action, ms; load time, resident memory.\n");
    std::printf("%-16s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %7s\n", "text",
                "load", "paste", "sel all", "delete", "undo", "type@0", "type@mid", "type@end",
                "scr mid", "scr end", "PgDn x50", "load s", "pasted s", "searched", "RSS MB",
                "/text");
    QTemporaryDir dir;
    for (Text& t : texts) {
        const QString path = dir.filePath(u"text.txt"_s);
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly)) return 1;
            f.write(t.text.data(), static_cast<qint64>(t.text.size()));
        }
        row(b, t.name, t.text, path);
        QFile::remove(path);
        // Gives the bytes back: assigning an empty string would keep the capacity.
        std::string().swap(t.text);
    }
    // A small text after the large ones: the memory they took goes back.
    b.box->setPlainText(u"a small text"_s);
    b.settle();
    std::printf(
        "resident with an empty text box %.0f MB; after a small text following the large "
        "ones %.0f MB\n",
        empty, residentMb());
    return 0;
}
