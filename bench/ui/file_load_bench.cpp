// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Loads generated text files into the real main window (offscreen) through the open-file
// button and prints, per file: load time, the longest UI stall during the load, and resident
// memory after the load, after "." over it, and after then loading a 1 KB file and running.
// Run from a release build: build/bench/ui/file-load-bench [--no-100mb]
#include <malloc.h>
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
#include <fstream>
#include <string>

#include <unicode/ucnv.h>

#include <presenter/search_state.h>

#include "main_layout.h"
#include "main_window.h"
#include "sample_text.h"
#include "stall_meter.h"
#include "window_dialogs.h"

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

double residentMb() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

/// Answers the open-file dialog with the file named last.
struct ScriptedDialogs final : kestrune::ui::WindowDialogs {
    QString next;
    QString chooseTextFile(QWidget*, const QString&) override { return next; }
    void showInformation(QWidget*, const QString&, const QString&) override {}
    void showError(QWidget*, const QString&, const QString& text) override {
        std::printf("  error: %s\n", qPrintable(text));
    }
    bool askYesNo(QWidget*, const QString&, const QString&) override { return false; }
};

std::string toGb18030(const std::string& utf8) {
    UErrorCode status = U_ZERO_ERROR;
    std::string out(utf8.size() * 2 + 16, '\0');
    const int32_t n = ucnv_convert("GB18030", "UTF-8", out.data(), static_cast<int32_t>(out.size()),
                                   utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(n) : 0);
    return out;
}

struct Bench {
    kestrune::presenter::search_state state;
    kestrune::ui::MainWindow window{state};
    ScriptedDialogs* dialogs = nullptr;
    QPushButton* open = nullptr;
    QPlainTextEdit* patternBox = nullptr;

    void waitIdle() {
        while (window.loadingFile() || state.running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::processEvents();
    }
    void load(const QString& path) {
        dialogs->next = path;
        open->click();
        waitIdle();
    }
};

void measure(Bench& b, const QString& path, const QString& small, const char* name,
             double fileMb) {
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

    b.patternBox->setPlainText(u"."_s);
    b.waitIdle();
    malloc_trim(0);
    const double afterDot = residentMb();
    const auto matches = static_cast<double>(b.state.lines().size());

    b.load(small);
    b.waitIdle();
    QCoreApplication::processEvents();
    malloc_trim(0);
    const double afterSmall = residentMb();

    std::printf("%-22s %8.1f %9.2f %10.0f %11.0f %6.2fx %11.0f %9.1f %12.0f\n", name, fileMb,
                seconds, stall, afterLoad, afterLoad / fileMb, afterDot,
                matches > 0 ? (afterDot - afterLoad) * 1048576.0 / matches : 0.0, afterSmall);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool big = !(argc > 1 && std::string(argv[1]) == "--no-100mb");
    QTemporaryDir dir;

    Bench b;
    auto dialogs = std::make_unique<ScriptedDialogs>();
    b.dialogs = dialogs.get();
    b.window.setDialogs(std::move(dialogs));
    b.window.show();
    if (!QTest::qWaitForWindowExposed(&b.window)) return 1;
    using kestrune::ui::control;
    b.open = kestrune::ui::findControl<QPushButton>(b.window, control::open_file_button);
    b.patternBox = kestrune::ui::findControl<QPlainTextEdit>(b.window, control::pattern_box);

    const QString small = dir.filePath(u"small.txt"_s);
    {
        QFile f(small);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(QByteArray::fromStdString(kestrune::bench::sampleText(1024)));
    }
    std::printf("baseline RSS %.0f MB (window shown, nothing loaded)\n\n", residentMb());
    std::printf("%-22s %8s %9s %10s %11s %7s %11s %9s %12s\n", "file", "MB", "load s",
                "stall ms", "RSS load MB", "/file", "RSS '.' MB", "B/match", "RSS 1 KB MB");
    for (const std::size_t mb : {std::size_t{10}, std::size_t{100}}) {
        if (mb == 100 && !big) continue;
        const std::string utf8 = kestrune::bench::sampleText(mb << 20);
        for (const bool gb : {false, true}) {
            const std::string bytes = gb ? toGb18030(utf8) : utf8;
            const QString path = dir.filePath(QString::number(mb) + (gb ? u"-gb.txt"_s : u"-utf8.txt"_s));
            {
                QFile f(path);
                if (!f.open(QIODevice::WriteOnly)) return 1;
                f.write(bytes.data(), static_cast<qint64>(bytes.size()));
            }
            const std::string name = std::to_string(mb) + " MB " + (gb ? "GB18030" : "UTF-8");
            measure(b, path, small, name.c_str(), static_cast<double>(bytes.size()) / 1048576.0);
            QFile::remove(path);
        }
    }
    std::printf("\ntargets (100 MB): stall <= 100 ms, load <= 6 s, RSS after load <= 6x the file,\n"
                "'.' <= 8 B per match more, after the 1 KB file <= 150 MB.\n");
    return 0;
}
