// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The session: saved when the window closes, offered at the next start and brought back once;
// damaged files ignored; the history of patterns in the pattern box's menu.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "pattern_box_menu.h"
#include "session_store.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;
using kestrune::ui::control;
using kestrune::ui::test::Window;

namespace {

// The status line shows this offer at start-up only when a readable saved session exists; the
// tests compare against it to tell whether one was found.
const QString offer = u"按 Ctrl+Shift+T 恢复上次的会话"_s;

// Captions of the three option buttons, in the order instant run, multi-line, case.
QStringList captions(const Window& w) {
    return {w.button(control::instant_run_button)->text(),
            w.button(control::multi_line_button)->text(), w.button(control::case_button)->text()};
}

// At every start all three options are on, whatever the saved session holds.
const QStringList captionsAtStart{u"即时执行：真"_s, u"多行模式：真"_s, u"区分大小写：真"_s};

// Esc in the pattern box closes the window, and that close is what writes the session; the check
// makes sure the close really happened.
void pressEsc(const Window& w) {
    QTest::keyClick(w.patternBox(), Qt::Key_Escape);
    QVERIFY(!w.window->isVisible());
}

/// Restores the last session, and waits for a file it names to be read back in.
void pressRestore(const Window& w) {
    QTest::keyClick(w.patternBox(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    w.finishLoad();
}

// Builds a fresh menu on each call and collects the texts of the submenu titled as the history; if
// no such submenu exists the list is empty. The built menu is freed on return, so only copied
// texts leave.
QStringList historyItems(const Window& w) {
    auto* menu = w.window->findChild<kestrune::ui::PatternBoxMenu*>();
    std::unique_ptr<QMenu> built = menu->buildMenu();
    QStringList items;
    for (QAction* action : built->actions()) {
        if (action->menu() && action->text() == QStringView(menu->historyMenuTitle).toString()) {
            for (QAction* item : action->menu()->actions()) items << item->text();
        }
    }
    return items;
}

// Returns null when the menu has no restore entry; callers call isEnabled on the result at once,
// so the entry must always be present.
QAction* restoreItem(const Window& w) {
    auto* menu = w.window->findChild<kestrune::ui::PatternBoxMenu*>();
    std::unique_ptr<QMenu> built = menu->buildMenu();
    for (QAction* action : built->actions())
        if (action->text() == u"恢复上次的会话"_s) return action;
    return nullptr;
}

}  // namespace

class MainSessionTest : public QObject {
    Q_OBJECT

private slots:
    void savedOnCloseOfferedAndRestoredOnce();
    void closingWithEmptyBoxesKeepsTheLastSession();
    void damagedSessionIsIgnored_data();
    void damagedSessionIsIgnored();
    void largeText_data();
    void largeText();
    void patternHistory();
};

void MainSessionTest::savedOnCloseOfferedAndRestoredOnce() {
    QTemporaryDir folder;
    {
        Window first(folder.path());
        // An empty status line means no session file was found, so nothing is offered.
        QCOMPARE(first.statusLine()->text(), QString());  // nothing saved yet: no offer
        QVERIFY(!restoreItem(first)->isEnabled());
        QTest::mouseClick(first.button(control::case_button), Qt::LeftButton);
        first.textBox()->setPlainText(u"2024年 中文\n1999年 2000"_s);
        first.patternBox()->insertPlainText(u"(\\d+)年"_s);
        // Of the three numbers only "2024" and "1999" are followed by 年, so there are two matches.
        QCOMPARE(first.shownLines().size(), 2);
        pressEsc(first);
    }
    const QString path = kestrune::ui::SessionStore::filePath();
    // The session path follows the state folder given to Window, so this run writes only inside
    // the temporary folder.
    QVERIFY2(path.startsWith(folder.path()), qPrintable(path));
    // No group or other permission bit may be set, neither on the session file nor on its folder.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFile::permissions(path) & others, QFile::Permissions());
    QCOMPARE(QFile::permissions(QFileInfo(path).absolutePath()) & others, QFile::Permissions());

    Window second(folder.path());
    // Start-up as always: empty boxes, options on; the status line offers the way back.
    QVERIFY(second.patternBox()->toPlainText().isEmpty());
    QVERIFY(second.textBox()->toPlainText().isEmpty());
    QCOMPARE(captions(second), captionsAtStart);
    QCOMPARE(second.statusLine()->text(), offer);
    QVERIFY(second.statusLine()->toolTip().contains(u"右键菜单"_s));
    QVERIFY(restoreItem(second)->isEnabled());

    // The generation counts runs: restoring the pattern, text and options together must start
    // exactly one run.
    const std::uint64_t before = second.state.generation();
    pressRestore(second);
    QCOMPARE(second.state.generation(), before + 1);  // one run for everything brought back
    QCOMPARE(second.patternBox()->toPlainText(), u"(\\d+)年"_s);
    QCOMPARE(second.textBox()->toPlainText(), u"2024年 中文\n1999年 2000"_s);
    // Only case sensitivity is off, because the first window clicked its button once.
    QCOMPARE(captions(second),
             (QStringList{u"即时执行：真"_s, u"多行模式：真"_s, u"区分大小写：假"_s}));
    QCOMPARE(second.shownLines(), (QStringList{u"2024年"_s, u"1999年"_s}));
    QCOMPARE(second.statusLine()->text(), u"共 2 处匹配"_s);

    second.patternBox()->setPlainText(u"x"_s);
    const std::uint64_t after = second.state.generation();
    // A second restore does nothing: no run, the edited pattern stays, and the menu entry is
    // disabled.
    pressRestore(second);  // only once
    QCOMPARE(second.state.generation(), after);
    QCOMPARE(second.patternBox()->toPlainText(), u"x"_s);
    QVERIFY(!restoreItem(second)->isEnabled());
}

// A start followed by Esc must not wipe out what was saved before.
void MainSessionTest::closingWithEmptyBoxesKeepsTheLastSession() {
    QTemporaryDir folder;
    {
        Window first(folder.path());
        first.textBox()->setPlainText(u"kept text"_s);
        first.patternBox()->setPlainText(u"kept"_s);
        pressEsc(first);
    }
    {
        Window second(folder.path());
        // This start closes with empty boxes; the third start must still offer the first window's
        // session.
        pressEsc(second);
    }
    Window third(folder.path());
    QCOMPARE(third.statusLine()->text(), offer);
    pressRestore(third);
    QCOMPARE(third.patternBox()->toPlainText(), u"kept"_s);
    QCOMPARE(third.textBox()->toPlainText(), u"kept text"_s);
}

void MainSessionTest::damagedSessionIsIgnored_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("folderInPlace");  // a folder where the file should be
    // The length is given as 10 so the leading NUL byte is kept in the data.
    QTest::newRow("garbage") << QByteArray("\x00\xff garbage", 10) << false;
    // The header announces a 5-character pattern but only "ab" follows.
    QTest::newRow("cut short") << QByteArray("kestrune-session 1\noptions 111\npattern 5\nab")
                               << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("folder") << QByteArray() << true;
}

void MainSessionTest::damagedSessionIsIgnored() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, folderInPlace);
    QTemporaryDir folder;
    {
        const kestrune::ui::test::StateFolder state(folder.path());
        const QString path = kestrune::ui::SessionStore::filePath();
        // In the folder row a directory is made at the session file's own path; otherwise only its
        // parent is made, ready for the file.
        QVERIFY(QDir().mkpath(folderInPlace ? path : QFileInfo(path).absolutePath()));
        if (!folderInPlace) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
    }
    Window w(folder.path());
    QCOMPARE(w.statusLine()->text(), QString());
    QVERIFY(!restoreItem(w)->isEnabled());
    // With nothing valid to bring back, restoring leaves the pattern box empty.
    pressRestore(w);
    QVERIFY(w.patternBox()->toPlainText().isEmpty());
    w.patternBox()->setPlainText(u"new"_s);
    w.textBox()->setPlainText(u"new text"_s);
    pressEsc(w);  // saving over it works, or fails and says so
    // Only the folder row makes saving fail, which shows exactly one message box; a damaged file
    // is simply overwritten.
    QCOMPARE(w.dialogs->boxes.size(), folderInPlace ? 1 : 0);
    if (folderInPlace) {
        QCOMPARE(w.dialogs->boxes.constFirst().caption, u"保存会话"_s);
        QVERIFY(w.dialogs->boxes.constFirst().text.startsWith(u"本次会话没有保存：无法写入"_s));
    }

    Window next(folder.path());
    // The next start offers a session only if the save succeeded.
    QCOMPARE(next.statusLine()->text(), folderInPlace ? QString() : offer);
}

void MainSessionTest::largeText_data() {
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("fileGone");
    QTest::newRow("unchanged from its file: the path is kept") << false << false;
    QTest::newRow("edited: left out, and said so") << true << false;
    QTest::newRow("file gone by the restore: said so") << false << true;
}

// A text above 10 MB is not written into the session; a file's path stands in for it while
// the text is the file's, unchanged.
void MainSessionTest::largeText() {
    QFETCH(bool, edited);
    QFETCH(bool, fileGone);
    QTemporaryDir folder;
    const QString textPath = folder.filePath(u"large.txt"_s);
    // Each line is 1024 bytes with its newline; 11 × 1024 lines make 11 MiB, above the 10 MB
    // limit.
    const QByteArray line = QByteArray(1023, 'a') + '\n';
    {
        QFile file(textPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(line.repeated(11 * 1024)) == 11 * 1024 * 1024);
    }
    {
        Window first(folder.path());
        first.patternBox()->setPlainText(u"b"_s);
        first.dialogs->nextFile = textPath;
        QTest::mouseClick(first.button(control::open_file_button), Qt::LeftButton);
        first.finishLoad();
        // The trailing newline leaves an empty last line, hence one line more than written.
        QCOMPARE(first.textBox()->snapshot().line_count(), std::size_t{11 * 1024 + 1});
        if (edited) {
            first.textBox()->setCaret(first.textBox()->snapshot().size());
            // Appending "\nb" at the end makes the text differ from its file.
            first.textBox()->insertText(u"\nb"_s);
        }
        first.finishRun();
        pressEsc(first);
    }
    // A session file under 1 MiB shows the large text itself was not written into it.
    QVERIFY(QFileInfo(kestrune::ui::SessionStore::filePath()).size() < 1024 * 1024);

    // The file is removed after the save and before the next start, so the restore finds the path
    // gone.
    if (fileGone) QVERIFY(QFile::remove(textPath));

    Window second(folder.path());
    pressRestore(second);
    QCOMPARE(second.patternBox()->toPlainText(), u"b"_s);
    if (fileGone) {
        QVERIFY(second.textBox()->toPlainText().isEmpty());
        QCOMPARE(second.dialogs->boxes.size(), 1);
        QCOMPARE(second.dialogs->boxes.constFirst().caption, u"恢复上次的会话"_s);
        QVERIFY2(second.dialogs->boxes.constFirst().text.contains(u"large.txt"_s),
                 qPrintable(second.dialogs->boxes.constFirst().text));
        QCOMPARE(second.statusLine()->text(), u"文本为空"_s);
    } else if (edited) {
        QVERIFY(second.textBox()->toPlainText().isEmpty());
        QCOMPARE(second.statusLine()->toolTip(), u"已恢复上次的会话；文本超过 10 MB，没有保存"_s);
    } else {
        // The file is pure ASCII, so its UTF-16 length equals its 11 MiB byte count.
        QCOMPARE(second.textBox()->snapshot().utf16_size(), std::size_t{11 * 1024 * 1024});
        // The file holds only "a" and newlines, so the pattern "b" finds nothing.
        QCOMPARE(second.statusLine()->text(), u"共 0 处匹配"_s);
    }
}

// Patterns that compiled enter the history once the user moves on from them; it lives on in
// the session file, reachable without restoring anything.
void MainSessionTest::patternHistory() {
    QTemporaryDir folder;
    {
        Window first(folder.path());
        first.textBox()->setPlainText(u"abc"_s);
        QVERIFY(historyItems(first).isEmpty());
        // "a(" does not compile and so never enters the history; moving focus to the text box
        // after each run is what counts as moving on.
        for (const QString& typed : {u"ab"_s, u"a("_s, u"b&c"_s}) {
            first.patternBox()->setFocus();
            first.patternBox()->clear();
            QTest::keyClicks(first.patternBox(), typed);
            first.finishRun();
            first.textBox()->setFocus();  // moving on
        }
        // Newest first; the "&" is shown doubled, since a single "&" in a menu text would mark a
        // shortcut letter.
        QCOMPARE(historyItems(first), (QStringList{u"b&&c"_s, u"ab"_s}));
        pressEsc(first);
    }
    Window second(folder.path());
    QCOMPARE(historyItems(second), (QStringList{u"b&&c"_s, u"ab"_s}));
    QVERIFY(second.patternBox()->toPlainText().isEmpty());

    // Picking one puts it in the box, as an edit that runs.
    second.textBox()->setPlainText(u"abab"_s);
    auto* menu = second.window->findChild<kestrune::ui::PatternBoxMenu*>();
    std::unique_ptr<QMenu> built = menu->buildMenu();
    // The history submenu is taken to be the built menu's last entry; its last item is the oldest
    // pattern, "ab".
    QMenu* recent = built->actions().constLast()->menu();
    QVERIFY(recent);
    recent->actions().constLast()->trigger();
    QCOMPARE(second.patternBox()->toPlainText(), u"ab"_s);
    // "abab" holds two matches of "ab", proving the picked pattern ran.
    QCOMPARE(second.shownLines(), (QStringList{u"ab"_s, u"ab"_s}));
}

QTEST_MAIN(MainSessionTest)
#include "main_session_test.moc"
