// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Loads generated text files into the real main window (offscreen) through the open-file
// button and prints, per file: load time, the longest UI stall during the load, and resident
// memory after the load, after "." over it, and after then loading a 1 KB file and running.
// Run from a release build: build/bench/ui/file-load-bench [--no-100mb] [--trace]
//   --no-100mb skips the 100 MB files;
//   --trace prints each event on the window's thread that takes 20 ms or more, and the phases
//   of each load: read and decode on the worker, insertion into the text box, the first run.
#include <malloc.h>
#include <presenter/search_state.h>
#include <sys/resource.h>
#include <unicode/ucnv.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "event_trace.h"
#include "file_loader.h"
#include "main_layout.h"
#include "main_window.h"
#include "sample_text.h"
#include "stall_meter.h"
#include "wait_for.h"
#include "window_dialogs.h"

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

// Reads the second field of /proc/self/statm, the resident page count, and converts it with the
// system page size: 25600 pages of 4096 bytes give 100 MB. If the file can't be read, resident
// stays 0 and so does the result.
double residentMb() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

/// CPU time of the calling thread so far.
double threadCpuSeconds() {
    // Uses RUSAGE_THREAD, so only the calling thread's user and system time count. Seconds and
    // microseconds are added separately and then joined: 1 s 600000 µs plus 0 s 500000 µs gives
    // 2.1 s.
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

/// Answers the open-file dialog with the file named last.
struct ScriptedDialogs final : kestrune::ui::WindowDialogs {
    // load() sets this just before it clicks the open button, so each click opens the file that
    // load() was given.
    QString next;
    QString chooseTextFile(QWidget*, const QString&) override { return next; }
    void showInformation(QWidget*, const QString&, const QString&) override {}
    void showError(QWidget*, const QString&, const QString& text) override {
        std::printf("  error: %s\n", qPrintable(text));
    }
    // Declines every yes/no question, so nothing that asks one goes ahead during the bench.
    bool askYesNo(QWidget*, const QString&, const QString&) override { return false; }
};

std::string toGb18030(const std::string& utf8) {
    UErrorCode status = U_ZERO_ERROR;
    // The buffer holds twice the input plus 16 bytes. If the conversion fails, including a result
    // too large for the buffer, status reports failure and the string is cut to empty, so
    // writeSample then writes an empty file.
    std::string out(utf8.size() * 2 + 16, '\0');
    const int32_t n = ucnv_convert("GB18030", "UTF-8", out.data(), static_cast<int32_t>(out.size()),
                                   utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(n) : 0);
    return out;
}

/// Writes `bytes` of sample text, in GB18030 or UTF-8, to `path`. The text is gone once this
/// returns, so the figures measured after it count the window's memory only.
bool writeSample(const QString& path, std::size_t bytes, bool gb) {
    std::string text = kestrune::bench::sampleText(bytes);
    if (gb) text = toGb18030(text);
    QFile f(path);
    // Fails if the file can't be opened or if fewer bytes are written than the text holds; main
    // then exits with 1.
    return f.open(QIODevice::WriteOnly) && f.write(text.data(), static_cast<qint64>(text.size())) ==
                                               static_cast<qint64>(text.size());
}

// state is declared before window because members are built in declaration order and the window is
// constructed from state. dialogs points at an object the window owns, and open and patternBox are
// filled in by main.
struct Bench {
    bool trace = false;
    kestrune::presenter::search_state state;
    kestrune::ui::MainWindow window{state};
    ScriptedDialogs* dialogs = nullptr;
    QPushButton* open = nullptr;
    QPlainTextEdit* patternBox = nullptr;

    // Polls for up to ten minutes until no file is loading and no search runs, then makes one more
    // event pass so work posted as they finished is done too.
    void waitIdle() {
        kestrune::bench::waitFor([this] { return !window.loadingFile() && !state.running(); },
                                 std::chrono::minutes(10));
        QCoreApplication::processEvents();
    }
    void load(const QString& path) {
        const auto start = Clock::now();
        auto decoded = start, inserted = start;
        double cpuDecoded = 0, cpuInserted = 0;
        // The lambdas capture this function's locals by reference, so both connections are dropped
        // before load returns. If a signal never fires, its time stays at start.
        auto* loader = window.findChild<kestrune::ui::FileLoader*>();
        const QMetaObject::Connection c1 =
            QObject::connect(loader, &kestrune::ui::FileLoader::decoded, [&] {
                decoded = Clock::now();
                cpuDecoded = threadCpuSeconds();
            });
        const QMetaObject::Connection c2 =
            QObject::connect(loader, &kestrune::ui::FileLoader::inserted, [&] {
                inserted = Clock::now();
                cpuInserted = threadCpuSeconds();
            });
        dialogs->next = path;
        open->click();
        waitIdle();
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        const auto s = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
        // read+decode runs from the click to decoded, insert from decoded to inserted, and run
        // from inserted until idle. If decoded never fired, read+decode prints 0 and insert
        // absorbs that time.
        if (trace)
            std::printf(
                "    [phases] read+decode %.2f s, insert %.2f s (window's thread CPU "
                "%.2f s), run %.2f s\n",
                s(decoded - start), s(inserted - decoded), cpuInserted - cpuDecoded,
                s(Clock::now() - inserted));
    }
};

// Sets a pattern first, so the load's own run keeps no lines and the RSS after the load is mostly
// the text. malloc_trim(0) before each reading hands freed heap back, so resident memory follows
// live data. The stall meter covers the load only.
void measure(Bench& b, const QString& path, const QString& small, const char* name, double fileMb) {
    b.patternBox->setPlainText(u"\\x{1}"_s);  // a pattern that finds nothing
    b.waitIdle();
    malloc_trim(0);
    kestrune::bench::StallMeter meter;
    const auto start = Clock::now();
    b.load(path);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double stall = meter.longestMs();
    malloc_trim(0);
    const double afterLoad = residentMb();

    // B/match is the growth over the matches: 80 MB more over 10 M matches gives 80 × 1048576 /
    // 10000000 ≈ 8.4 B.
    b.patternBox->setPlainText(u"."_s);
    b.waitIdle();
    malloc_trim(0);
    const double afterDot = residentMb();
    const auto matches = static_cast<double>(b.state.lines().size());

    // Replacing the large text with the 1 KB file shows how much of its memory the window gives
    // back.
    b.load(small);
    b.waitIdle();
    QCoreApplication::processEvents();
    malloc_trim(0);
    const double afterSmall = residentMb();

    // /file is the RSS after the load over the file size, so 600 MB after a 100 MB file prints
    // 6.00x. B/match prints 0 when nothing matched, to avoid dividing by zero.
    std::printf("%-22s %8.1f %9.2f %10.0f %11.0f %6.2fx %11.0f %9.1f %12.0f\n", name, fileMb,
                seconds, stall, afterLoad, afterLoad / fileMb, afterDot,
                matches > 0 ? (afterDot - afterLoad) * 1048576.0 / matches : 0.0, afterSmall);
}

}  // namespace

int main(int argc, char** argv) {
    // Runs without a display unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    kestrune::bench::WatchedApplication app(argc, argv);
    bool big = true, trace = false;
    // The flags may come in any order, and arguments that match neither flag are ignored.
    for (int i = 1; i < argc; ++i) {
        big = big && std::strcmp(argv[i], "--no-100mb") != 0;
        trace = trace || std::strcmp(argv[i], "--trace") == 0;
    }
    if (trace) app.setTraceThresholdMs(20);
    QTemporaryDir dir;

    Bench b;
    b.trace = trace;
    auto dialogs = std::make_unique<ScriptedDialogs>();
    b.dialogs = dialogs.get();
    // The window takes ownership of the dialogs, and b.dialogs keeps a raw pointer that stays
    // valid as long as the window lives.
    b.window.setDialogs(std::move(dialogs));
    b.window.show();
    if (!QTest::qWaitForWindowExposed(&b.window)) return 1;
    using kestrune::ui::control;
    b.open = kestrune::ui::findControl<QPushButton>(b.window, control::open_file_button);
    b.patternBox = kestrune::ui::findControl<QPlainTextEdit>(b.window, control::pattern_box);

    // The small file is written in its own block, so QFile closes and flushes it before any load
    // reads it.
    const QString small = dir.filePath(u"small.txt"_s);
    {
        QFile f(small);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(QByteArray::fromStdString(kestrune::bench::sampleText(1024)));
    }
    std::printf("baseline RSS %.0f MB (window shown, nothing loaded)\n\n", residentMb());
    std::printf("%-22s %8s %9s %10s %11s %7s %11s %9s %12s\n", "file", "MB", "load s", "stall ms",
                "RSS load MB", "/file", "RSS '.' MB", "B/match", "RSS 1 KB MB");
    // mb << 20 turns megabytes into bytes (100 << 20 = 104857600). The size passed to measure is
    // read back from disk because GB18030 conversion changes the byte count.
    for (const std::size_t mb : {std::size_t{10}, std::size_t{100}}) {
        if (mb == 100 && !big) continue;
        for (const bool gb : {false, true}) {
            const QString path =
                dir.filePath(QString::number(mb) + (gb ? u"-gb.txt"_s : u"-utf8.txt"_s));
            if (!writeSample(path, mb << 20, gb)) return 1;
            const std::string name = std::to_string(mb) + " MB " + (gb ? "GB18030" : "UTF-8");
            measure(b, path, small, name.c_str(),
                    static_cast<double>(QFile(path).size()) / 1048576.0);
            // Each file is removed after its row, so the temporary directory holds at most one
            // large file at a time.
            QFile::remove(path);
        }
    }
    std::printf(
        "\ntargets (100 MB): stall <= 100 ms, load <= 6 s, RSS after load <= 6x the file,\n"
        "'.' <= 8 B per match more, after the 1 KB file <= 150 MB.\n");
    return 0;
}
