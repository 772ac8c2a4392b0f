// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Typing, the option buttons, the status line, showing a match and the list menu.
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>

#include "window_fixture.h"
#include "window_search_view.h"

using namespace Qt::StringLiterals;
using kestrune::ui::control;
using kestrune::ui::test::Window;

class MainInteractionsTest : public QObject {
    Q_OBJECT

private slots:
    void typingInEitherBoxLists();
    void optionButtons_data();
    void optionButtons();
    void executeWithInstantRunOff();
    void typingWhileASlowSearchRuns();
    void closingTheWindowMidSearch();
    void editsReachTheSearchedText();
    void invalidPatternKeepsList();
    void cutShortRunSaysSo();
    void showMatch_data();
    void showMatch();
    void doubleClickEqualsClick();
    void showMatchAfterTheTextShrank();
    void lineBreaksShowAsArrow();
    void longListPicksTheLineUnderThePointer();
    void copyTheLineUnderThePointer();
    void copyWithNoLineKeepsClipboard();
};

void MainInteractionsTest::typingInEitherBoxLists() {
    Window w;
    QTest::keyClicks(w.textBox(), u"aA"_s);
    // With no pattern yet, nothing runs.
    QVERIFY(w.shownLines().isEmpty());  // no pattern yet
    QTest::keyClicks(w.patternBox(), u"a"_s);
    // Case is told apart by default, so "a" finds only the lowercase a in "aA".
    QCOMPARE(w.shownLines(), QStringList{u"a"_s});
    QTest::keyClicks(w.textBox(), u"ba"_s);
    // The text is now "aAba", with two lowercase a.
    QCOMPARE(w.shownLines(), (QStringList{u"a"_s, u"a"_s}));
    QCOMPARE(w.statusLine()->text(), u"共 2 处匹配"_s);

    // Clearing a box stops the run before it starts, and the list with it.
    w.patternBox()->clear();
    QVERIFY(w.shownLines().isEmpty());
}

// Each row gives the lines with the option on, as it starts, and with it off after one click. Case
// on finds only "a" in "aA", and off finds both. Multi-line on lets ^ match after the \n, and off
// finds nothing.
void MainInteractionsTest::optionButtons_data() {
    QTest::addColumn<control>("button");
    QTest::addColumn<QString>("offCaption");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("linesOn");
    QTest::addColumn<QStringList>("linesOff");
    QTest::newRow("case") << control::case_button << u"区分大小写：假"_s << u"a"_s << u"aA"_s
                          << QStringList{u"a"_s} << QStringList{u"a"_s, u"A"_s};
    QTest::newRow("multi-line") << control::multi_line_button << u"多行模式：假"_s << u"^b"_s
                                << u"a\nb"_s << QStringList{u"b"_s} << QStringList{};
}

void MainInteractionsTest::optionButtons() {
    QFETCH(control, button);
    QFETCH(QString, offCaption);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(QStringList, linesOn);
    QFETCH(QStringList, linesOff);

    Window w;
    w.textBox()->setPlainText(text);
    w.patternBox()->setPlainText(pattern);
    QCOMPARE(w.shownLines(), linesOn);

    // The first click turns the option off and, with instant run on, runs at once.
    QTest::mouseClick(w.button(button), Qt::LeftButton);
    QCOMPARE(w.button(button)->text(), offCaption);
    QCOMPARE(w.shownLines(), linesOff);

    // With instant run off, the toggle only flips its caption; Execute runs.
    QTest::mouseClick(w.button(control::instant_run_button), Qt::LeftButton);
    QCOMPARE(w.button(control::instant_run_button)->text(), u"即时执行：假"_s);
    // This click turns the option back on, but the list still shows the off result until Execute.
    QTest::mouseClick(w.button(button), Qt::LeftButton);
    QCOMPARE(w.shownLines(), linesOff);
    QTest::mouseClick(w.button(control::execute_button), Qt::LeftButton);
    QCOMPARE(w.shownLines(), linesOn);

    // Turning instant run on runs at once.
    QTest::mouseClick(w.button(button), Qt::LeftButton);
    QTest::mouseClick(w.button(control::instant_run_button), Qt::LeftButton);
    QCOMPARE(w.button(control::instant_run_button)->text(), u"即时执行：真"_s);
    QCOMPARE(w.shownLines(), linesOff);
}

void MainInteractionsTest::executeWithInstantRunOff() {
    Window w;
    // Instant run goes off before typing, so neither box runs the search.
    QTest::mouseClick(w.button(control::instant_run_button), Qt::LeftButton);
    QTest::keyClicks(w.patternBox(), u"\\d+"_s);
    QTest::keyClicks(w.textBox(), u"a1b22"_s);
    QVERIFY(w.shownLines().isEmpty());
    QTest::mouseClick(w.button(control::execute_button), Qt::LeftButton);
    QCOMPARE(w.shownLines(), (QStringList{u"1"_s, u"22"_s}));
}

void MainInteractionsTest::typingWhileASlowSearchRuns() {
    Window w;
    // The "!" after 30,000 a keeps $ from matching where the run of a ends.
    w.textBox()->setPlainText(QString(30000, u'a') + u'!');
    // "(a+)+$" backtracks for seconds over this text; the next key must supersede it at once.
    QTest::keyClicks(w.patternBox(), u"(a+)+$"_s);
    // The keys returned while the run is still going.
    QVERIFY(w.state.running());
    // After a moment the status line says how far it has got.
    auto* status = w.find<QLabel>(control::status_line);
    QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(u"正在搜索…"_s), 5000);
    QVERIFY(w.state.running());
    // Backspace leaves (a+)+, which matches the whole run of a in one match.
    QTest::keyClick(w.patternBox(), Qt::Key_Backspace);
    const QStringList lines = w.shownLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.constFirst().startsWith(u"aaaa"_s));
    QCOMPARE(w.statusLine()->text(), u"共 1 处匹配"_s);
    // The state holds one match, so nothing from the abandoned run took its place.
    QCOMPARE(w.state.lines().size(), 1u);
}

void MainInteractionsTest::closingTheWindowMidSearch() {
    Window w;
    w.textBox()->setPlainText(QString(30000, u'a'));
    // \d never matches in a text of only a, so the run is still busy when the window goes.
    w.patternBox()->setPlainText(u"(a+)+\\d"_s);
    QVERIFY(w.state.running());
    w.window.reset();  // stops the worker and waits for it; nothing may reach the window now
    // Whatever the worker sent before it ended is queued by now: deliver it all.
    QCoreApplication::sendPostedEvents();
    QVERIFY(w.state.running());  // the stopped run's outcome never came
}

// The searched text follows every kind of edit of the text box: typing, deleting, pasting
// across lines, undo and redo, replacing the whole text.
void MainInteractionsTest::editsReachTheSearchedText() {
    Window w;
    w.patternBox()->setPlainText(u"(?s).+"_s);
    kestrune::ui::TextView* box = w.textBox();
    auto* model = qobject_cast<kestrune::ui::MatchListModel*>(w.matchList()->model());
    // (?s).+ takes the whole text as one match, so the first line is the searched text itself. No
    // row means an empty text.
    const auto searched = [&] {
        w.finishRun();
        return model->rowCount() == 0 ? QString() : model->lineText(0);
    };
    QTest::keyClicks(box, u"abc"_s);
    QCOMPARE(searched(), u"abc"_s);
    // The caret goes after the a, so the insert lands between a and bc.
    box->setCaret(1);
    box->insertText(u"中😀\n文"_s);
    QCOMPARE(searched(), u"a中😀\n文bc"_s);
    // Positions 2 to 6 count UTF-16 units of a中😀\n文bc: 😀 takes 2 and 3, the break 4 and 文 5.
    box->setSelection(w.bytes(2), w.bytes(6));  // the emoji, the line break and 文
    box->deleteSelection();
    QCOMPARE(searched(), u"a中bc"_s);
    box->undo();
    QCOMPARE(searched(), u"a中😀\n文bc"_s);
    box->redo();
    QCOMPARE(searched(), u"a中bc"_s);
    // The caret goes to the end of the snapshot.
    box->setCaret(box->snapshot().size());
    box->insertText(u"x\r\ny"_s);
    // Whatever the box makes of \r\n, the searched text is the same as its plain text.
    QCOMPARE(searched(), box->toPlainText());
    box->setPlainText(u"new\ntext"_s);
    QCOMPARE(searched(), u"new\ntext"_s);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);  // an empty box runs nothing and empties the list
    QCOMPARE(searched(), QString());
    QTest::keyClicks(box, u"z"_s);
    QCOMPARE(searched(), u"z"_s);
}

void MainInteractionsTest::invalidPatternKeepsList() {
    Window w;
    w.textBox()->setPlainText(u"ab(c"_s);
    QTest::keyClicks(w.patternBox(), u"b"_s);
    QCOMPARE(w.shownLines(), QStringList{u"b"_s});
    QCOMPARE(w.statusLine()->palette().color(QPalette::WindowText), QColor(Qt::black));

    // "b(" does not compile, so the list keeps the last good result.
    QTest::keyClicks(w.patternBox(), u"("_s);
    QCOMPARE(w.shownLines(), QStringList{u"b"_s});
    QVERIFY2(w.statusLine()->text().startsWith(u"表达式错误："_s),
             qPrintable(w.statusLine()->text()));
    // The prefix is followed by a message.
    QVERIFY(w.statusLine()->text().size() > u"表达式错误："_s.size());
    QCOMPARE(w.statusLine()->palette().color(QPalette::WindowText),
             kestrune::ui::WindowSearchView::errorColour);

    // Back to "b", the count returns in black.
    QTest::keyClick(w.patternBox(), Qt::Key_Backspace);
    QCOMPARE(w.statusLine()->text(), u"共 1 处匹配"_s);
    QCOMPARE(w.statusLine()->palette().color(QPalette::WindowText), QColor(Qt::black));
}

void MainInteractionsTest::cutShortRunSaysSo() {
    Window w;
    // Two matches come before the run of 30 a, which holds no b or c for the pattern to end on.
    w.textBox()->setPlainText(u"b ab "_s + QString(30, u'a'));
    // A set, not a literal: the prefilter would skip the run of "a" that has no "b" at all.
    w.patternBox()->setPlainText(u"(a*)*[bc]"_s);
    QCOMPARE(w.shownLines(), (QStringList{u"b"_s, u"ab"_s}));
    const QString status = w.statusLine()->text();
    // The cut run reports how many matches it kept, in black and not as an error.
    QCOMPARE(status, u"匹配过于复杂，已在第 2 处匹配后停止"_s);
    QCOMPARE(w.statusLine()->palette().color(QPalette::WindowText), QColor(Qt::black));
}

// start counts UTF-16 units in the text box: "😀a😀b" puts b at 5, each emoji taking two. In
// "a\naaa" the matches of a sit at 0, 2, 3 and 4, so row 2 starts at 3. x* on "abc" matches empty
// at 0 to 3, so row 2 selects nothing at 2.
void MainInteractionsTest::showMatch_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("selected");

    const QString lines = u"cat\ndog\ncow"_s;
    QTest::newRow("ASCII") << u"xx abc"_s << u"abc"_s << 0 << 3 << u"abc"_s;
    QTest::newRow("after CJK") << u"中文abc"_s << u"abc"_s << 0 << 2 << u"abc"_s;
    QTest::newRow("CJK match") << u"ab中文c"_s << u"中文"_s << 0 << 2 << u"中文"_s;
    QTest::newRow("after emoji") << u"😀a😀b"_s << u"b"_s << 0 << 5 << u"b"_s;
    QTest::newRow("emoji match") << u"a😀b"_s << u"."_s << 1 << 1 << u"😀"_s;
    QTest::newRow("cat") << lines << u"cat|dog|cow"_s << 0 << 0 << u"cat"_s;
    QTest::newRow("dog") << lines << u"cat|dog|cow"_s << 1 << 4 << u"dog"_s;
    QTest::newRow("cow") << lines << u"cat|dog|cow"_s << 2 << 8 << u"cow"_s;
    QTest::newRow("across a line break") << lines << u"t\\nd"_s << 0 << 2 << u"t\nd"_s;
    QTest::newRow("equal lines, first") << u"a\naaa"_s << u"a"_s << 0 << 0 << u"a"_s;
    QTest::newRow("equal lines, third") << u"a\naaa"_s << u"a"_s << 2 << 3 << u"a"_s;
    QTest::newRow("empty match") << u"abc"_s << u"x*"_s << 2 << 2 << QString();
    QTest::newRow("no-break space kept")
        << u"a\u00a0b c"_s << u"\\x{a0}b"_s << 0 << 1 << u"\u00a0b"_s;
}

void MainInteractionsTest::showMatch() {
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(int, row);
    QFETCH(int, start);
    QFETCH(QString, selected);

    Window w;
    w.textBox()->setPlainText(text);
    w.patternBox()->setPlainText(pattern);
    w.finishRun();
    QVERIFY(w.matchList()->model()->rowCount() > row);
    // Focus goes elsewhere first, so the check below shows that the click moves it to the text
    // box.
    w.patternBox()->setFocus();
    w.clickLine(row);

    QVERIFY(w.textBox()->hasFocus());
    QCOMPARE(w.selectionStartUnits(), start);
    QCOMPARE(w.textBox()->selectedText(), selected);
}

void MainInteractionsTest::doubleClickEqualsClick() {
    Window w;
    w.textBox()->setPlainText(u"one two three"_s);
    w.patternBox()->setPlainText(u"\\w+"_s);
    w.clickLine(1);
    // Keeps the single click's selection start to compare with. The caret then moves away, so the
    // double click must select again.
    const std::size_t clicked = w.textBox()->selectionStart();
    w.textBox()->setCaret(0);

    QListView* list = w.matchList();
    // The centre of row 1, the line for "two".
    const QPoint at = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(w.textBox()->selectionStart(), clicked);
    QCOMPARE(w.textBox()->selectedText(), u"two"_s);
}

void MainInteractionsTest::showMatchAfterTheTextShrank() {
    Window w;
    w.textBox()->setPlainText(u"abc abc"_s);
    w.patternBox()->setPlainText(u"abc"_s);
    QTest::mouseClick(w.button(control::instant_run_button), Qt::LeftButton);
    w.textBox()->setPlainText(u"ab"_s);  // instant run off: the list keeps the old places
    // Any QTextCursor warning, such as one for a position past the end, fails the test.
    QTest::failOnWarning(QRegularExpression(u"QTextCursor"_s));
    w.clickLine(1);  // they belong to a text that is gone: nothing is selected
    QVERIFY(w.textBox()->selectedText().isEmpty());
}

void MainInteractionsTest::lineBreaksShowAsArrow() {
    Window w;
    w.textBox()->setPlainText(u"a\nb\r\nc"_s);
    w.patternBox()->setPlainText(u"a\\nb\\nc"_s);
    // The pattern matches, so the \r\n in the box reached the search as a single \n. Each break is
    // drawn as ↵.
    QCOMPARE(w.shownLines(), QStringList{u"a↵b↵c"_s});
    auto* model = qobject_cast<kestrune::ui::MatchListModel*>(w.matchList()->model());
    QCOMPARE(model->lineText(0), u"a\nb\nc"_s);

    // A very long match shows its beginning; its line still holds the whole text.
    const QString longLine = QString(3000, u'中');
    // 3000 characters are cut for display to under 400, ending in ….
    w.textBox()->setPlainText(longLine);
    w.patternBox()->setPlainText(u".+"_s);
    const QString shown = w.shownLines().constFirst();
    QVERIFY(shown.size() < 400);
    QVERIFY(shown.endsWith(u'…'));
    QCOMPARE(model->lineText(0), longLine);
}

// The list lays out by arithmetic: far down a long list, the line drawn under the pointer is
// the line picked, and the keys move by lines and pages.
void MainInteractionsTest::longListPicksTheLineUnderThePointer() {
    Window w;
    QString text;
    // The numbers 0 to 99,999 are separated by spaces, so row i shows the number i.
    for (int i = 0; i < 100000; ++i) text += QString::number(i) + u' ';
    w.textBox()->setPlainText(text);
    w.patternBox()->setPlainText(u"\\d+"_s);
    QCOMPARE(w.shownLines().size(), 100000);
    w.clickLine(76543);
    QCOMPARE(w.textBox()->selectedText(), u"76543"_s);

    QListView* list = w.matchList();
    // After the click on row 76543, row 76542 must be drawn inside the viewport, and indexAt at
    // its centre must give that same row back.
    const QRect line = list->visualRect(list->model()->index(76542, 0));
    QVERIFY(list->viewport()->rect().contains(line.center()));
    QCOMPARE(list->indexAt(line.center()).row(), 76542);

    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentIndex().row(), 99999);
    QVERIFY(list->viewport()->rect().contains(list->visualRect(list->currentIndex()).center()));
    QTest::keyClick(list, Qt::Key_PageUp);
    // PageUp moves more than one line, but no further than a viewport's worth of lines.
    const int page = 99999 - list->currentIndex().row();
    QVERIFY2(page > 1 && page * list->visualRect(list->currentIndex()).height() <=
                             list->viewport()->height(),
             qPrintable(QString::number(page)));
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->currentIndex().row(), 0);
    // After Home, the top pixel row belongs to row 0.
    QCOMPARE(list->indexAt(QPoint(5, 2)).row(), 0);
}

void MainInteractionsTest::copyTheLineUnderThePointer() {
    Window w;
    w.textBox()->setPlainText(u"first\nsecond\nthird"_s);
    w.patternBox()->setPlainText(u"\\w+"_s);
    w.clickLine(0);  // the selected line before the right click

    // The right click makes row 2 current, in place of the row selected before.
    w.clickLine(2, Qt::RightButton);
    auto* menu = w.window->findChild<QMenu*>();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->title(), u"列表框菜单"_s);
    QAction* copy = menu->actions().constFirst();
    QCOMPARE(copy->text(), u"复制"_s);
    QVERIFY(copy->isEnabled());
    QCOMPARE(w.matchList()->currentIndex().row(), 2);

    // Clicking the item at its drawn place goes through the menu as a user would, not through
    // trigger.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copy).center());
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(QGuiApplication::clipboard()->text(), u"third"_s);

    // Copying a match that spans lines gives its real text, not the arrows.
    w.patternBox()->setPlainText(u"st\\ns"_s);
    w.clickLine(0, Qt::RightButton);
    QTRY_VERIFY(menu->isVisible());
    copy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"st\ns"_s);
    menu->close();
}

void MainInteractionsTest::copyWithNoLineKeepsClipboard() {
    Window w;
    w.textBox()->setPlainText(u"one"_s);
    w.patternBox()->setPlainText(u"o"_s);
    w.clickLine(0);
    QGuiApplication::clipboard()->setText(u"kept"_s);

    QListView* list = w.matchList();
    // Five pixels above the viewport's bottom, below the single line.
    const QPoint belowTheLines(20, list->viewport()->height() - 5);
    QVERIFY(!list->indexAt(belowTheLines).isValid());
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, belowTheLines);
    auto* menu = w.window->findChild<QMenu*>();
    QTRY_VERIFY(menu->isVisible());
    QAction* copy = menu->actions().constFirst();
    // The item is disabled with no line under the pointer. Neither the trigger nor the click on it
    // below changes the clipboard.
    QVERIFY(!copy->isEnabled());
    copy->trigger();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copy).center());
    QCOMPARE(QGuiApplication::clipboard()->text(), u"kept"_s);

    // Esc in the open menu closes the menu, not the window.
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());
    // The window is still shown after Esc.
    QVERIFY(w.window->isVisible());
}

QTEST_MAIN(MainInteractionsTest)
#include "main_interactions_test.moc"
