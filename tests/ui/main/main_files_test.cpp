// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a text file, the two information boxes, the site link and the file dialog's setup.
#include <QAbstractItemView>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "background_job.h"
#include "info_texts.h"
#include "opened_file_mode.h"
#include "recent_files_menu.h"
#include "site_link.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;
using kestrune::ui::control;
using kestrune::ui::MainWindow;
using kestrune::ui::SiteLink;
using kestrune::ui::TextView;
using kestrune::ui::test::Window;

namespace {

// Takes the web addresses the desktop is asked to open, in place of the browser.
class AddressCatcher : public QObject {
    Q_OBJECT

public:
    // Registers this object as the https handler, so QDesktopServices::openUrl calls the named
    // slot instead of a browser. A slot that does not exist makes that call fail.
    explicit AddressCatcher(const char* slot = "open") {
        QDesktopServices::setUrlHandler(u"https"_s, this, slot);
    }
    // Unregisters on destruction, so a later catcher or test never reaches a destroyed object.
    ~AddressCatcher() override { QDesktopServices::unsetUrlHandler(u"https"_s); }
    // Holds every address delivered to open, in order.
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

}  // namespace

// m_dir is one temporary folder for all the test functions, so files made by one can still be
// there for the next. loadFile removes its file; the other functions leave theirs.
class MainFilesTest : public QObject {
    Q_OBJECT

private slots:
    void loadFile_data();
    void loadFile();
    void failedLoadKeepsText_data();
    void failedLoadKeepsText();
    void cancelStillRuns();
    void binaryFileAsksFirst();
    void secondLoadReplacesTheFirst();
    void dialogProposesLastFile();
    void recentFilesAndStartFile();
    void openFileDialogSetup();
    void informationBoxes();
    void siteLink();

private:
    QTemporaryDir m_dir;
};

// The way into the text box; each encoding itself is checked in the decoding table.
void MainFilesTest::loadFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");     // what the status line adds about the file
    QTest::addColumn<QString>("cutInfo");  // what the box about a cut says, or empty: no box
    QTest::newRow("UTF-8") << "ab 中文"_ba << u"ab 中文"_s << QString() << QString();
    // Fourteen characters at two bytes each make 28 bytes, with no byte order mark. The note says
    // the encoding was found automatically.
    QTest::newRow("UTF-16 LE without BOM")
        << QByteArray("H\0e\0l\0l\0o\0,\0 \0w\0o\0r\0l\0d\0!\0\n\0", 28) << u"Hello, world!\n"_s
        << u"文件编码：UTF-16LE（自动识别）"_s << QString();
    QTest::newRow("GBK")
        << "\xD5\xFD\xD4\xF2\xB1\xED\xB4\xEF\xCA\xBD\xD3\xC3\xD3\xDA\xC6\xA5\xC5\xE4\xCE\xC4\xB1\xBE"_ba
        << u"正则表达式用于匹配文本"_s << u"文件编码：GB18030（自动识别）"_s << QString();
    QTest::newRow("cut at NUL") << QByteArray("abc\r\nd\0efgh", 11) << u"abc\nd"_s
                                << u"文件在第 2 行截断"_s
                                << u"第 2 行（第 7 字节）处有一个 NUL 字符"_s;
    // Both \r\n and a lone \r become \n.
    QTest::newRow("CR LF") << "one\r\ntwo\rthree"_ba << u"one\ntwo\nthree"_s << QString()
                           << QString();
    // An empty file loads as an empty text with no box, and the checks on the list further down
    // are skipped for it.
    QTest::newRow("empty") << QByteArray() << QString() << QString() << QString();
    // Goes in slice by slice; 256 KiB is not a whole number of lines here, so a slice ends
    // inside "中" unless it is kept whole.
    QTest::newRow("several slices")
        << "ab中\r\n"_ba.repeated(60000) << u"ab中\n"_s.repeated(60000) << QString() << QString();
}

void MainFilesTest::loadFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, note);
    QFETCH(QString, cutInfo);

    const QString path = m_dir.filePath(u"text.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    // Read-only files load: the file is opened for reading only.
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner));

    Window w;
    // Text and pattern are set first, so the box holds something for the load to replace and the
    // run after the load has a pattern.
    w.textBox()->setPlainText(u"previous"_s);
    w.patternBox()->setPlainText(u"\\S"_s);
    w.dialogs->nextFile = path;
    const kestrune::files::test::opened_file_mode mode;
    QTest::mouseClick(w.button(control::open_file_button), Qt::LeftButton);
    w.finishLoad();
    // Root could open it for writing as well: the descriptor's own mode tells.
    QCOMPARE(mode.get(), O_RDONLY);
    QCOMPARE(w.textBox()->toPlainText(), text);
    if (cutInfo.isEmpty()) {
        // A file that is not cut raises no box at all.
        QVERIFY(w.dialogs->boxes.isEmpty());
    } else {
        QCOMPARE(w.dialogs->boxes.size(), 1);
        QVERIFY2(w.dialogs->boxes.constFirst().text.contains(cutInfo),
                 qPrintable(w.dialogs->boxes.constFirst().text));
    }
    // The run at the end lists the new text (an empty text stops the run: the list stays).
    if (!text.isEmpty()) {
        // With the pattern \S, every non-space character is one line of the list: "ab 中文" gives 4
        // lines, and "abc\nd" gives 4.
        const auto letters =
            std::count_if(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); });
        QCOMPARE(w.shownLines().size(), letters);
        const QString status = w.statusLine()->text();
        // A detected encoding ends the status line; a plain UTF-8 file adds nothing about the
        // file.
        QVERIFY2(note.isEmpty() ? !status.contains(u"文件"_s) : status.endsWith(note),
                 qPrintable(status));
        // The note stays until the user edits the text.
        QTest::keyClicks(w.textBox(), u"x"_s);
        QVERIFY(!w.statusLine()->text().contains(u"文件"_s));
    }
    // Removed at the end of every row, so the next row starts from a new file at the same path.
    QFile::remove(path);
}

void MainFilesTest::failedLoadKeepsText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("outOfMemory");  // the load runs out of memory on its worker
    QTest::newRow("missing file") << u"missing.txt"_s << u"文件不存在"_s << false;
    QTest::newRow("a folder") << u"folder.txt"_s << u"它是一个文件夹"_s << false;
    // The file exists here, so only the failed job can give the error.
    QTest::newRow("out of memory") << u"present.txt"_s << u"：内存不足。"_s << true;
}

void MainFilesTest::failedLoadKeepsText() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QFETCH(bool, outOfMemory);
    // Made on every row, since folder.txt is the path the a folder row opens.
    QDir(m_dir.path()).mkpath(u"folder.txt"_s);
    QFile present(m_dir.filePath(u"present.txt"_s));
    QVERIFY(present.open(QIODevice::WriteOnly));
    present.write("loaded text");
    present.close();

    Window w;
    w.textBox()->setPlainText(u"kept text"_s);
    w.patternBox()->setPlainText(u"e"_s);
    const QString path = m_dir.filePath(name);
    w.dialogs->nextFile = path;
    // Set before the click, so the job that fails is this load.
    if (outOfMemory) kestrune::ui::BackgroundJob::failNextJob();
    QTest::mouseClick(w.button(control::open_file_button), Qt::LeftButton);
    w.finishLoad();

    QCOMPARE(w.textBox()->toPlainText(), u"kept text"_s);
    QCOMPARE(w.dialogs->boxes.size(), 1);
    const auto& box = w.dialogs->boxes.constFirst();
    QVERIFY(box.error);
    // The box names the path in the platform's separators, along with the reason.
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(path)), qPrintable(box.text));
    QVERIFY2(box.text.contains(reason), qPrintable(box.text));
    // "kept text" holds two e, so the list is still the run over the kept text.
    QCOMPARE(w.shownLines(), (QStringList{u"e"_s, u"e"_s}));
}

void MainFilesTest::cancelStillRuns() {
    Window w;
    w.textBox()->setPlainText(u"aaa"_s);
    w.patternBox()->setPlainText(u"a"_s);
    {
        // A change the list has not seen yet.
        const QSignalBlocker quiet(w.textBox());
        w.textBox()->setPlainText(u"a"_s);
    }
    // Still three lines: the list reflects "aaa", not the "a" the box now holds.
    QCOMPARE(w.shownLines().size(), 3);
    // An empty nextFile stands for a dialog the user cancelled.
    w.dialogs->nextFile.clear();
    QTest::mouseClick(w.button(control::open_file_button), Qt::LeftButton);
    QCOMPARE(w.textBox()->toPlainText(), u"a"_s);
    // A cancelled open still runs the search, now over "a".
    QCOMPARE(w.shownLines(), QStringList{u"a"_s});
}

void MainFilesTest::binaryFileAsksFirst() {
    const QString path = m_dir.filePath(u"program"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray program(
        "\x7F"
        "ELF\x02\x01\x01",
        7);
    program.append(QByteArray(64, '\0')).append("\x03\x00\x3E\x00text\x01\x02", 12);
    file.write(program);
    file.close();

    Window w;
    w.textBox()->setPlainText(u"kept text"_s);
    w.dialogs->nextFile = path;
    w.dialogs->answer = false;  // the default: keep the text box as it is
    QTest::mouseClick(w.button(control::open_file_button), Qt::LeftButton);
    w.finishLoad();
    // Declining the question about a binary file leaves the text box as it was.
    QTRY_COMPARE(w.dialogs->questions.size(), 1);
    QVERIFY(w.dialogs->questions.constFirst().text.contains(u"二进制"_s));
    QCOMPARE(w.textBox()->toPlainText(), u"kept text"_s);

    w.dialogs->answer = true;
    QTest::mouseClick(w.button(control::open_file_button), Qt::LeftButton);
    // The second open asks again, and this time the answer lets the load go on.
    QTRY_COMPARE(w.dialogs->questions.size(), 2);
    w.finishLoad();
    // Only the seven bytes before the first NUL reach the box, as in the cut at NUL row of
    // loadFile.
    QCOMPARE(w.textBox()->toPlainText(),
             u"\x7f"
             "ELF\x02\x01\x01"_s);
}

void MainFilesTest::secondLoadReplacesTheFirst() {
    const QString big = m_dir.filePath(u"big.txt"_s);
    QFile bigFile(big);
    QVERIFY(bigFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray line = "a line of the first file, which is large\n";
    // 200,000 lines of 41 bytes, about 8.2 MB, keep the first load busy when the second click
    // comes.
    for (int i = 0; i < 200000; ++i) bigFile.write(line);
    bigFile.close();
    const QString small = m_dir.filePath(u"small.txt"_s);
    QFile smallFile(small);
    QVERIFY(smallFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    smallFile.write("second");
    smallFile.close();

    Window w;
    w.patternBox()->setPlainText(u"\\w+"_s);
    w.dialogs->nextFile = big;
    QTest::mouseClick(w.button(control::open_file_button), Qt::LeftButton);
    QVERIFY(w.window->loadingFile());
    w.dialogs->nextFile = small;
    QTest::mouseClick(w.button(control::open_file_button), Qt::LeftButton);
    w.finishLoad();
    // Only the second file's text and its single \w+ match remain.
    QCOMPARE(w.textBox()->toPlainText(), u"second"_s);
    QCOMPARE(w.shownLines(), QStringList{u"second"_s});
    // The box does not stay read-only after the replaced load.
    QVERIFY(!w.textBox()->isReadOnly());
}

// Files opened come back in the open button's menu, newest first, across a restart, and
// reopen from it; a file named on the command line goes in once the window shows.
void MainFilesTest::recentFilesAndStartFile() {
    QStringList paths;
    // Each file holds its own name, so the loaded text tells which file came in. Each QFile closes
    // as it goes out of scope at the end of the loop body, before any load.
    for (const QString& name : {u"one.txt"_s, u"two.txt"_s}) {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(name.toUtf8());
        paths << file.fileName();
    }
    const auto menuItems = [](const Window& w) {
        // Builds a fresh menu each time: a heading item, then the files, or （没有） when there are
        // none.
        const std::unique_ptr<QMenu> menu = w.window->recentFiles().buildMenu();
        QStringList items;
        for (QAction* action : menu->actions()) items << action->text();
        return items;
    };
    // Both windows use this state folder, which carries the list from the first window to the
    // second.
    QTemporaryDir state;
    {
        Window w(state.path());
        QCOMPARE(menuItems(w), (QStringList{u"最近的文件"_s, u"（没有）"_s}));
        for (const QString& path : paths) {
            w.dialogs->nextFile = path;
            QTest::mouseClick(w.button(control::open_file_button), Qt::LeftButton);
            w.finishLoad();
        }
        // Newest first: two.txt was opened last.
        QCOMPARE(menuItems(w), (QStringList{u"最近的文件"_s, paths[1], paths[0]}));
        w.window->close();
    }
    Window again(state.path());
    const std::unique_ptr<QMenu> menu = again.window->recentFiles().buildMenu();
    QCOMPARE(menu->actions().size(), 3);
    // The heading is at 0, two.txt at 1 and one.txt at 2.
    menu->actions().at(2)->trigger();  // one.txt
    again.finishLoad();
    QCOMPARE(again.textBox()->toPlainText(), u"one.txt"_s);
    // Reopening one.txt moves it to the front.
    QCOMPARE(menuItems(again), (QStringList{u"最近的文件"_s, paths[0], paths[1]}));

    // A plain MainWindow, not yet shown, to see when the start file goes in.
    kestrune::presenter::search_state startState;
    MainWindow started(startState);
    started.openFileWhenShown(paths[1]);
    QVERIFY(!started.loadingFile());  // not while the splash stands in front
    started.show();
    // Once shown, the file loads with no further call, and QTRY waits for it.
    QTRY_COMPARE(kestrune::ui::findControl<TextView>(started, control::text_box)->toPlainText(),
                 u"two.txt"_s);
}

// The first open proposes the home folder. The second, a cancelled dialog since nextFile is empty,
// proposes the file chosen before, although that file is missing and never loaded.
void MainFilesTest::dialogProposesLastFile() {
    Window w;
    const QString path = m_dir.filePath(u"missing-too.txt"_s);
    w.dialogs->nextFile = path;
    QTest::mouseClick(w.button(control::open_file_button), Qt::LeftButton);
    w.dialogs->nextFile.clear();
    QTest::mouseClick(w.button(control::open_file_button), Qt::LeftButton);
    QCOMPARE(w.dialogs->proposed, (QStringList{QDir::homePath(), path}));
}

void MainFilesTest::openFileDialogSetup() {
    const auto dialog = kestrune::ui::makeOpenTextFileDialog(nullptr, m_dir.filePath(u"a.txt"_s));
    QCOMPARE(dialog->windowTitle(), u"打开文本文件（All text files）"_s);
    QCOMPARE(dialog->nameFilters(),
             (QStringList{u"文本文件（*.txt） (*.txt)"_s, u"所有文件 (*)"_s}));
    QCOMPARE(dialog->selectedNameFilter(), u"文本文件（*.txt）"_s);  // shown without details

    // The second filter lists files of any name, such as logs.
    QFile log(m_dir.filePath(u"server.log"_s));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.close();
    // A non-native dialog builds its own widgets, among them the view named listView that the
    // lambda reads.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDirectory(m_dir.path());
    const auto listed = [&] {
        auto* view = dialog->findChild<QAbstractItemView*>(u"listView"_s);
        QStringList names;
        // A missing view gives an empty list, which the QTRY message then prints.
        for (int row = 0; view && row < view->model()->rowCount(view->rootIndex()); ++row)
            names << view->model()->index(row, 0, view->rootIndex()).data().toString();
        return names;
    };
    dialog->show();
    dialog->selectNameFilter(u"所有文件 (*)"_s);
    // QTRY waits until the listing catches up with the chosen filter.
    QTRY_VERIFY2(listed().contains(u"server.log"_s), qPrintable(listed().join(u", "_s)));
    dialog->selectNameFilter(u"文本文件（*.txt） (*.txt)"_s);
    QTRY_VERIFY(!listed().contains(u"server.log"_s));
    dialog->hide();
    QVERIFY(dialog->testOption(QFileDialog::HideNameFilterDetails));
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    // canonicalPath on both sides, so a temporary folder reached through a symbolic link still
    // compares equal.
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(m_dir.path()).canonicalPath());
}

void MainFilesTest::informationBoxes() {
    Window w;
    // Each click adds one box, in order: help first, then the disclaimer.
    QTest::mouseClick(w.button(control::help_button), Qt::LeftButton);
    QTest::mouseClick(w.button(control::disclaimer_button), Qt::LeftButton);
    QCOMPARE(w.dialogs->boxes.size(), 2);

    const auto about = w.dialogs->boxes.at(0);
    QCOMPARE(about.caption, u"帮助And关于"_s);
    const QStringList aboutLines = about.text.split(u'\n');
    // Ten lines, with blank lines at 1, 4, 6 and 8 between the parts.
    QCOMPARE(aboutLines.size(), 10);
    QCOMPARE(aboutLines.at(0), u"欢迎使用"_s + QStringView(kestrune::identity::name_and_version));
    QCOMPARE(aboutLines.at(2), u"如有疑问，请联系作者Kestrune（Kestrune）"_s);
    QCOMPARE(aboutLines.at(3), u"E-mail:kestrune@kestrune.example"_s);
    QVERIFY(aboutLines.at(5).startsWith(u"多行模式：开启时，“^”不仅匹配目标文本的开头"_s));
    // "." takes a line break here, unlike in Perl: the help says so, with Perl's way.
    QCOMPARE(
        aboutLines.at(7),
        u"字符“.”匹配任意一个字符，包括换行符；如不想让它匹配换行符，请写“(?-s).”或“[^\\n]”。"_s);
    QCOMPARE(aboutLines.at(9), u"当前为测试版本，出现BUG在所难免，谢谢！"_s);
    for (int empty : {1, 4, 6, 8}) QVERIFY(aboutLines.at(empty).isEmpty());

    const auto disclaimer = w.dialogs->boxes.at(1);
    QCOMPARE(disclaimer.caption, u"声明"_s);
    const QStringList lines = disclaimer.text.split(u'\n');
    QCOMPARE(lines.size(), 14);
    QCOMPARE(lines.at(0),
             u"    This program is free software: you can redistribute it and/or modify"_s);
    QCOMPARE(lines.at(7), u"    MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the"_s);
    QCOMPARE(lines.at(11),
             u"    along with this program.  If not, see <https://www.gnu.org/licenses/>."_s);
    QCOMPARE(lines.at(13), u"    请您严格遵循GPL（GNU General Public License）协议"_s);
    for (int empty : {4, 9, 12}) QVERIFY(lines.at(empty).isEmpty());
    for (int i = 0; i < 14; ++i)
        if (!lines.at(i).isEmpty()) QVERIFY(lines.at(i).startsWith(u"    "_s));
}

void MainFilesTest::siteLink() {
    Window w;
    // The link starts with the pointing hand and the normal colour.
    auto* link = w.find<SiteLink>(control::site_link);
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(link->address(), QUrl(u"https://kestrune.example/"_s));
    QCOMPARE(link->palette().color(QPalette::WindowText), SiteLink::normalColour);

    {
        // The desktop cannot open it: a handler without the method it names.
        const AddressCatcher broken("missing");
        // openUrl finds no slot by that name and warns. ignoreMessage takes that warning, and it
        // also fails the test if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"No such method"_s));
        QTest::mouseClick(link, Qt::LeftButton);
        // A failed open leaves the link unvisited and its colour unchanged.
        QVERIFY(!link->visited());
        QCOMPARE(link->palette().color(QPalette::WindowText), SiteLink::normalColour);
    }

    // The broken catcher is gone by now, so this registers a fresh handler that takes the address.
    const AddressCatcher desktop;
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(desktop.opened, QList<QUrl>{QUrl(u"https://kestrune.example/"_s)});
    QVERIFY(link->visited());
    QCOMPARE(link->palette().color(QPalette::WindowText), SiteLink::visitedColour);

    // Enter and leave are sent as events, with no real pointer moved. Hover colour wins over
    // visited while the pointer is in, and leaving goes back to visited.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), link->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(link, &enter);
    QCOMPARE(link->palette().color(QPalette::WindowText), SiteLink::hoverColour);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    QCOMPARE(link->palette().color(QPalette::WindowText), SiteLink::visitedColour);
}

QTEST_MAIN(MainFilesTest)
#include "main_files_test.moc"
