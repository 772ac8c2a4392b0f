// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The list menu's items that take every match out: copy all, copy as a table, export to a file.
#include <export/match_table.h>
#include <search/pattern.h>
#include <sys/resource.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

#include "export_file.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;
using kestrune::ui::control;
using kestrune::ui::test::Window;

namespace {

// Line breaks, tabs, quotes, commas, CJK and an emoji; a group that never takes part.
const QString text = u"名字,\"甲\"\t😀;\n第二行 x;\tz"_s;
// The greedy [^;]+ also swallows the "x" before each semicolon, so (x)? is left out of every
// match. The three matches are 名字,"甲"\t😀, then \n第二行 x (it starts with the line break after the
// first semicolon), then \tz.
const QString pattern = u"([^;]+)(x)?"_s;

/// The list menu, opened over line `row`, and its items by text.
QMenu* openMenu(const Window& w, int row) {
    w.clickLine(row, Qt::RightButton);
    // Takes the first QMenu child of the window, possibly before it shows, which is why callers
    // wait on isVisible. To find the list menu, the list menu must be the first QMenu child the
    // window has.
    auto* menu = w.window->findChild<QMenu*>();
    return menu;
}

// Matches the whole item text, the ellipsis of 导出匹配… included, and returns nullptr when no item
// has that text.
QAction* item(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text) return action;
    return nullptr;
}

QByteArray expectedTable(const Window& w, kestrune::exporting::table_format format) {
    // Builds the expected bytes with the same table_text formatter over the state's current text
    // and results. The export check therefore needs the state to still hold the run that was
    // exported.
    const kestrune::search::match_lines& lines = w.state.lines();
    return QByteArray::fromStdString(
        kestrune::exporting::table_text(format, lines.text(), lines.results()));
}

}  // namespace

// The menu cases drive a fixture window with the text and pattern above. The stop and full-device
// cases call writeMatchesFile on their own, without a window.
class MainExportTest : public QObject {
    Q_OBJECT

private slots:
    void menuItemsFollowCopy();
    void copyAllAndCopyAsTable();
    void exportWritesTheFormatOfItsFileType_data();
    void exportWritesTheFormatOfItsFileType();
    void exportThatCannotBeWrittenReportsAndLeavesNoFile();
    void stoppedExportLeavesNoFile();
    void exportOntoAFullDeviceReportsAndLeavesNoFile();
};

void MainExportTest::menuItemsFollowCopy() {
    Window w;
    w.textBox()->setPlainText(text);
    w.patternBox()->setPlainText(pattern);
    QMenu* menu = openMenu(w, 0);
    QTRY_VERIFY(menu->isVisible());
    QStringList texts;
    for (const QAction* action : menu->actions()) texts << action->text();
    QCOMPARE(texts, (QStringList{u"复制"_s, u"复制全部匹配"_s, u"复制为表格"_s, u"导出匹配…"_s}));
    for (const QAction* action : menu->actions()) QVERIFY(action->isEnabled());
    menu->close();

    // With no lines, nothing can be taken out.
    w.patternBox()->setPlainText(u"nothing"_s);
    QVERIFY(w.shownLines().isEmpty());
    // The click at (10, 10) lands on the empty viewport, where no line is drawn. The check on the
    // next line goes through the pointer from the first opening, so the window must reuse that one
    // menu object.
    QTest::mouseClick(w.matchList()->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    QTRY_VERIFY(menu->isVisible());
    for (const QAction* action : menu->actions()) QVERIFY(!action->isEnabled());
    menu->close();
}

void MainExportTest::copyAllAndCopyAsTable() {
    Window w;
    w.textBox()->setPlainText(text);
    w.patternBox()->setPlainText(pattern);
    QMenu* menu = openMenu(w, 1);
    QTRY_VERIFY(menu->isVisible());
    // Copy all takes every match, whatever row the menu opened over (row 1 here), and joins them
    // with line breaks. The two line breaks of the join plus the \n that starts the second match
    // give the blank line in the expected text.
    item(menu, u"复制全部匹配"_s)->trigger();
    menu->close();
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"名字,\"甲\"\t😀\n\n第二行 x\n\tz"_s);
    QCOMPARE(w.find<QLabel>(control::status_line)->text(), u"已复制 3 处匹配"_s);

    menu = openMenu(w, 0);
    QTRY_VERIFY(menu->isVisible());
    item(menu, u"复制为表格"_s)->trigger();
    menu->close();
    QTRY_COMPARE(QGuiApplication::clipboard()->text(),
                 u"1\t1\t1\t0\t17\t\"名字,\"\"甲\"\"\t😀\"\t\"名字,\"\"甲\"\"\t😀\"\t\n"
                 "2\t1\t10\t18\t12\t\"\n第二行 x\"\t\"\n第二行 x\"\t\n"
                 "3\t2\t7\t31\t2\t\"\tz\"\t\"\tz\"\t\n"_s);
}

void MainExportTest::exportWritesTheFormatOfItsFileType_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("format");
    // The suffix picks the format. A suffix with no format of its own, such as .txt, gets CSV.
    QTest::newRow("CSV") << u"导出.csv"_s << int(kestrune::exporting::table_format::csv);
    QTest::newRow("JSON Lines") << u"out.jsonl"_s << int(kestrune::exporting::table_format::jsonl);
    QTest::newRow("no known type") << u"out.txt"_s << int(kestrune::exporting::table_format::csv);
}

void MainExportTest::exportWritesTheFormatOfItsFileType() {
    QFETCH(QString, fileName);
    QFETCH(int, format);
    QTemporaryDir dir;
    Window w;
    w.textBox()->setPlainText(text);
    w.patternBox()->setPlainText(pattern);
    // This is the path the fixture's dialogs hand back when the window asks where to export.
    w.dialogs->nextExportFile = dir.filePath(fileName);
    QMenu* menu = openMenu(w, 0);
    QTRY_VERIFY(menu->isVisible());
    item(menu, u"导出匹配…"_s)->trigger();
    menu->close();

    QTRY_COMPARE(w.find<QLabel>(control::status_line)->text(), u"已导出 3 处匹配"_s);
    QFile written(w.dialogs->nextExportFile);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(),
             expectedTable(w, static_cast<kestrune::exporting::table_format>(format)));
    // A successful export reports only on the status line, with no message box.
    QVERIFY(w.dialogs->boxes.isEmpty());
}

// The suite runs as root, which may write anywhere: a path under a regular file fails for
// everyone.
void MainExportTest::exportThatCannotBeWrittenReportsAndLeavesNoFile() {
    QTemporaryDir dir;
    QFile regular(dir.filePath(u"a-file"_s));
    QVERIFY(regular.open(QIODevice::WriteOnly));
    regular.close();
    Window w;
    w.textBox()->setPlainText(text);
    w.patternBox()->setPlainText(pattern);
    // The parent of the target is a regular file, so the file cannot be created at all.
    const QString target = dir.filePath(u"a-file/matches.csv"_s);
    w.dialogs->nextExportFile = target;
    QMenu* menu = openMenu(w, 0);
    QTRY_VERIFY(menu->isVisible());
    item(menu, u"导出匹配…"_s)->trigger();
    menu->close();

    QTRY_COMPARE(w.dialogs->boxes.size(), 1);
    const auto& box = w.dialogs->boxes.constFirst();
    QVERIFY(box.error);
    QCOMPARE(box.caption, u"导出匹配"_s);
    QVERIFY2(box.text.startsWith(u"无法写入文件“"_s) && box.text.contains(u"matches.csv"_s),
             qPrintable(box.text));
    QVERIFY(!QFile::exists(target));
    // Only the regular file remains, with no partial or temporary file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{u"a-file"_s});
}

// Stopped from another thread, as the window stops it, while rows are formatted and written.
void MainExportTest::stoppedExportLeavesNoFile() {
    // Two million single-character matches make the write long enough to be stopped partway.
    auto text = std::make_shared<const std::string>(2'000'000, 'x');
    auto results = std::make_shared<const kestrune::search::result_set>(
        kestrune::search::pattern::compile("\\w").compiled->search_all(*text));
    const kestrune::search::match_lines lines(text, results);
    QTemporaryDir dir;
    const QString target = dir.filePath(u"matches.csv"_s);
    std::atomic<std::size_t> rowsDone{0};
    std::atomic<bool> ended{false};
    // This starts non-empty, so the empty comparison below shows that the call returned and
    // reported nothing.
    QString error = u"not ended"_s;
    std::jthread worker([&](std::stop_token stop) {
        error = kestrune::ui::writeMatchesFile(
            lines, target, kestrune::exporting::table_format::csv, stop, rowsDone);
        ended = true;
    });
    while (rowsDone.load() == 0 && !ended.load()) std::this_thread::yield();
    worker.request_stop();
    // The join makes error and rowsDone final before they are read; error is a plain QString
    // written by the worker.
    worker.join();
    QVERIFY(rowsDone.load() < lines.size());
    // A stop is not an error: the call ends with an empty message, and the folder is left empty.
    QCOMPARE(error, QString());
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// A device that fills while the table is written: the file opens, then writes fail, and the
// last flush on commit fails too. The export must say so and leave nothing behind. The file size
// limit stands in for the full device (with SIGXFSZ ignored, a write past it fails with EFBIG).
void MainExportTest::exportOntoAFullDeviceReportsAndLeavesNoFile() {
    // 400,000 rows, each at least a byte, run past the 64 KiB limit set below.
    auto text = std::make_shared<const std::string>(400'000, 'x');
    auto results = std::make_shared<const kestrune::search::result_set>(
        kestrune::search::pattern::compile("\\w").compiled->search_all(*text));
    const kestrune::search::match_lines lines(text, results);
    QTemporaryDir dir;
    const QString target = dir.filePath(u"matches.csv"_s);
    std::atomic<std::size_t> rowsDone{0};

    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    // Without this, going past the limit raises SIGXFSZ, whose default action ends the process.
    // The old action is kept so it can be put back.
    QCOMPARE(sigaction(SIGXFSZ, &ignore, &before), 0);
    rlimit limit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Only the soft limit drops. The hard limit stays, so the old soft limit can be set again.
    const rlimit full{64 * 1024, limit.rlim_max};
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &full), 0);
    const QString error = kestrune::ui::writeMatchesFile(
        lines, target, kestrune::exporting::table_format::csv, {}, rowsDone);
    // Both are put back before any check, since a failing check returns from the function and
    // would leave the limit in place for the rest of the suite.
    setrlimit(RLIMIT_FSIZE, &limit);
    sigaction(SIGXFSZ, &before, nullptr);

    QVERIFY2(!error.isEmpty(), "a failed write was reported as written");
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

QTEST_MAIN(MainExportTest)
#include "main_export_test.moc"
