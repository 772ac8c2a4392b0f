// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Every match marked in the text box, picking matches from the keyboard, and the marks after an
// edit.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QToolTip>

#include "match_highlighter.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;
using kestrune::ui::control;
using kestrune::ui::MatchHighlighter;
using kestrune::ui::test::Window;

namespace {

// One mark in the text box, with start and end converted by Window::units into the positions the
// tests expect.
struct Mark {
    int start;
    int end;
    bool picked;
};

/// The text box's marks, in order: start, end, and whether it is the picked one.
QList<Mark> marks(const Window& w) {
    // finishRun is called first so that any pending run has placed its marks before they are read.
    w.finishRun();
    QList<Mark> found;
    for (const kestrune::ui::TextMark& m : w.textBox()->marks()) {
        // Any mark whose background is not the soft match colour counts as the picked one.
        const bool picked = m.background != MatchHighlighter::matchColour;
        found.append({w.units(m.start), w.units(m.end), picked});
    }
    return found;
}

QString pickedText(const Window& w) {
    // The pick is whatever text is selected in the text box.
    return w.textBox()->selectedText();
}

int selectedRow(const Window& w) {
    const QModelIndexList rows = w.matchList()->selectionModel()->selectedIndexes();
    // Gives -1 when nothing is selected, otherwise the row of the first selected index.
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

}  // namespace

// Qt Test case for how matches are marked, picked from the list or with F3, and shown in tooltips
// and the status line.
class MainMatchesTest : public QObject {
    Q_OBJECT

private slots:
    void arrowsKeepTheFocusInTheList();
    void tabIntoTheListPicksNothing();
    void f3PicksAnywhereAndWraps();
    void enterActsAsAClick();
    void marksStandOnTheMatches_data();
    void marksStandOnTheMatches();
    void marksFollowScrolling();
    void editWithInstantRunOffDropsMarksAndPick();
    void toolTipsShowTheGroups();
    void blankMatchesShowDimMarkers();
};

void MainMatchesTest::arrowsKeepTheFocusInTheList() {
    Window w;
    w.textBox()->setPlainText(u"one two three four five"_s);
    w.patternBox()->setPlainText(u"\\w+"_s);
    // The pattern \w+ gives five matches, one to five, and clicking row 1 picks "two".
    w.clickLine(1);
    QCOMPARE(pickedText(w), u"two"_s);
    QListView* list = w.matchList();
    list->setFocus();

    struct Step {
        Qt::Key key;
        QString picked;
    };
    // From "two": Down goes to "three" and Up back to "two"; End and Home reach the last and first
    // lines, and with only five lines PageDown and PageUp reach them too.
    const Step steps[] = {{Qt::Key_Down, u"three"_s},    {Qt::Key_Up, u"two"_s},
                          {Qt::Key_End, u"five"_s},      {Qt::Key_Home, u"one"_s},
                          {Qt::Key_PageDown, u"five"_s}, {Qt::Key_PageUp, u"one"_s}};
    for (const Step& step : steps) {
        QTest::keyClick(list, step.key);
        QVERIFY2(list->hasFocus(), qPrintable(step.picked));
        QCOMPARE(pickedText(w), step.picked);
        // The text box shows the pick without the focus: the picked mark is there.
        const QList<Mark> shown = marks(w);
        // Exactly one mark is the picked one after each step, even though the list, not the text
        // box, has focus.
        QCOMPARE(std::count_if(shown.begin(), shown.end(), [](const Mark& m) { return m.picked; }),
                 1);
    }

    // The pick is drawn in the selection colour while the list has the focus.
    QTest::keyClick(list, Qt::Key_Down);  // "two"
    QVERIFY(list->hasFocus());
    kestrune::ui::TextView* box = w.textBox();
    // "two" covers positions 4 to 7 of the text; the sample point lies halfway between those caret
    // rectangles, one pixel below their top.
    const QRect start = box->cursorRect(4);
    const QRect end = box->cursorRect(7);
    const QImage drawn = box->viewport()->grab().toImage();
    const QPoint inside((start.left() + end.left()) / 2, start.top() + 1);
    // grab() gives device pixels, so the logical point is scaled by the image's device pixel ratio
    // before the pixel is read.
    QCOMPARE(drawn.pixelColor(inside * drawn.devicePixelRatio()),
             box->palette().color(QPalette::Active, QPalette::Highlight));
}

void MainMatchesTest::tabIntoTheListPicksNothing() {
    Window w;
    w.textBox()->setPlainText(u"ab ab"_s);
    w.patternBox()->setPlainText(u"ab"_s);
    w.finishRun();
    w.textBox()->setFocus();
    // The caret goes to the end of the text; "ab ab" is 5 long, and the caret is checked to still
    // be there after Tab.
    w.textBox()->setCaret(w.textBox()->snapshot().size());
    QTest::keyClick(w.textBox(), Qt::Key_Tab);
    // Tab moves focus into the list but selects no row, so nothing is picked.
    QCOMPARE(QApplication::focusWidget(), w.matchList());
    QCOMPARE(selectedRow(w), -1);
    QVERIFY(pickedText(w).isEmpty());
    QCOMPARE(w.caretUnits(), 5);

    // The Tab cycle goes on from the list.
    QTest::keyClick(w.matchList(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.button(control::instant_run_button));

    // Back in the list, Down picks the line that is marked current rather than skipping it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    // The row marked current is row 0 yet not selected, so the first Down selects row 0 and picks
    // the match at 0.
    QTest::keyClick(w.matchList(), Qt::Key_Down);
    QCOMPARE(selectedRow(w), 0);
    QCOMPARE(w.selectionStartUnits(), 0);
}

void MainMatchesTest::f3PicksAnywhereAndWraps() {
    Window w;
    w.textBox()->setPlainText(u"a1b22c333"_s);
    w.patternBox()->setPlainText(u"\\d+"_s);
    w.finishRun();
    w.patternBox()->setFocus();
    // The matches are "1", "22" and "333"; the fourth F3 wraps back to the first.
    const QStringList forward = {u"1"_s, u"22"_s, u"333"_s, u"1"_s};
    for (const QString& expected : forward) {
        QTest::keyClick(w.patternBox(), Qt::Key_F3);
        QCOMPARE(pickedText(w), expected);
        QVERIFY(w.patternBox()->hasFocus());
    }
    // Shift+F3 from "1" wraps backwards to the last match, which is row 2 of the list.
    QTest::keyClick(w.patternBox(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(pickedText(w), u"333"_s);
    QCOMPARE(selectedRow(w), 2);
    // F3 works from the text box too, going on from the current pick, and it never types into the
    // pattern box.
    QTest::keyClick(w.textBox(), Qt::Key_F3);
    QCOMPARE(pickedText(w), u"1"_s);
    QCOMPARE(w.patternBox()->toPlainText(), u"\\d+"_s);  // F3 typed nothing
}

void MainMatchesTest::enterActsAsAClick() {
    Window w;
    w.textBox()->setPlainText(u"x yy zzz"_s);
    w.patternBox()->setPlainText(u"\\w+"_s);
    w.finishRun();
    w.matchList()->setFocus();
    // The first Down selects row 0 ("x") and the second selects row 1 ("yy").
    QTest::keyClick(w.matchList(), Qt::Key_Down);
    QTest::keyClick(w.matchList(), Qt::Key_Down);
    QVERIFY(w.matchList()->hasFocus());
    // Return in the list acts like a click on the row: focus moves to the text box and the match
    // is picked.
    QTest::keyClick(w.matchList(), Qt::Key_Return);
    QVERIFY(w.textBox()->hasFocus());
    QCOMPARE(pickedText(w), u"yy"_s);
}

void MainMatchesTest::marksStandOnTheMatches_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QList<int>>("bounds");  // start, end of each match in text box positions

    // Bounds count each emoji as two positions and each CJK character as one; in "😀x😀😀y" the first
    // emoji fills 0 to 2, x sits at 2, and the two emoji together fill 3 to 7.
    QTest::newRow("ASCII") << u"ab ab"_s << u"ab"_s << QList<int>{0, 2, 3, 5};
    QTest::newRow("CJK") << u"中文ab中文"_s << u"中文"_s << QList<int>{0, 2, 4, 6};
    QTest::newRow("emoji") << u"😀x😀😀y"_s << u"😀+"_s << QList<int>{0, 2, 3, 7};
    // The match runs from the first line break at 1, across the emoji at 2 to 4 and the line break
    // at 4, so it ends at 5.
    QTest::newRow("across lines") << u"中\n😀\na"_s << u"(?s)\\n.\\n"_s << QList<int>{1, 5};
    // "2024年5月" fills 0 to 7; a space, the emoji and another space fill 7 to 11; "2025年12月" fills
    // 11 to 19.
    QTest::newRow("groups and CJK letters")
        << u"2024年5月 😀 2025年12月"_s << u"(\\d+)年(\\d+)月"_s << QList<int>{0, 7, 11, 19};
}

void MainMatchesTest::marksStandOnTheMatches() {
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QList<int>, bounds);

    Window w;
    w.textBox()->setPlainText(text);
    w.patternBox()->setPlainText(pattern);
    QList<int> found;
    for (const Mark& m : marks(w)) {
        QVERIFY(!m.picked);
        found << m.start << m.end;
    }
    QCOMPARE(found, bounds);

    // Picking the last match adds it in the selection colour, on top of its soft mark.
    w.clickLine(static_cast<int>(bounds.size() / 2 - 1));
    const QList<Mark> shown = marks(w);
    // Each match keeps its soft mark and the picked one gains a second mark, which comes last in
    // the list.
    QCOMPARE(shown.size(), bounds.size() / 2 + 1);
    QVERIFY(shown.constLast().picked);
    QCOMPARE(shown.constLast().start, bounds.at(bounds.size() - 2));
    QCOMPARE(shown.constLast().end, bounds.constLast());
}

void MainMatchesTest::marksFollowScrolling() {
    Window w;
    QString text;
    // Each of the 2000 lines is "行N 😀 match", so every line's number starts one position after the
    // line's start.
    for (int line = 0; line < 2000; ++line) text += u"行%1 😀 match\n"_s.arg(line);
    w.textBox()->setPlainText(text);
    w.patternBox()->setPlainText(u"\\d+"_s);
    const QList<Mark> top = marks(w);
    QVERIFY(!top.isEmpty());
    // Only the matches in sight are marked, so far fewer than the 2000 lines get a mark.
    QVERIFY2(top.size() < 100, "only the matches in sight are marked");
    QCOMPARE(top.constFirst().start, 1);

    QScrollBar* bar = w.textBox()->verticalScrollBar();
    bar->setValue(bar->maximum());
    const QList<Mark> bottom = marks(w);
    QVERIFY(!bottom.isEmpty() && bottom.size() < 100);
    // The last line is found by subtracting its own length from the end of the text; "1999" then
    // covers positions 1 to 5 of that line.
    const int lastLineStart = static_cast<int>(text.size() - u"行1999 😀 match\n"_s.size());
    QCOMPARE(bottom.constLast().start, lastLineStart + 1);
    QCOMPARE(bottom.constLast().end, lastLineStart + 5);
}

void MainMatchesTest::editWithInstantRunOffDropsMarksAndPick() {
    Window w;
    w.textBox()->setPlainText(u"cat cat"_s);
    w.patternBox()->setPlainText(u"cat"_s);
    w.clickLine(1);
    // Two soft marks plus the picked one make three; the click after this turns instant run off.
    QCOMPARE(marks(w).size(), 3);
    QTest::mouseClick(w.button(control::instant_run_button), Qt::LeftButton);

    w.textBox()->setCaret(w.textBox()->snapshot().size());
    // Typing "x" at the end changes the text while runs are off, which clears every mark and the
    // list selection.
    QTest::keyClicks(w.textBox(), u"x"_s);
    QVERIFY(marks(w).isEmpty());
    QCOMPARE(selectedRow(w), -1);
    // The list keeps both of its old lines until the next run.
    QCOMPARE(w.shownLines().size(), 2);        // the lines stay until the next run
    QTest::keyClick(w.textBox(), Qt::Key_F3);  // nothing to mark in the changed text
    QVERIFY(marks(w).isEmpty());

    // Execute marks the matches of the text as it is now.
    QTest::mouseClick(w.button(control::execute_button), Qt::LeftButton);
    // The run started by Execute finds both "cat" in "cat catx" and picks nothing, so only the two
    // soft marks appear.
    QCOMPARE(marks(w).size(), 2);
}

void MainMatchesTest::toolTipsShowTheGroups() {
    Window w;
    w.textBox()->setPlainText(u"日期 2024-05-06，然后 2025-12\n😀 1999-01-<b>"_s);
    w.patternBox()->setPlainText(u"(?<year>\\d{4})-(\\d\\d)(?:-(\\d\\d|<b>))?"_s);
    // Three matches: "2024-05-06", "2025-12" (no third group) and "1999-01-<b>".
    QCOMPARE(w.shownLines().size(), 3);

    // Over a line of the list.
    QListView* list = w.matchList();
    const QPoint onLine = list->visualRect(list->model()->index(1, 0)).center();
    QHelpEvent overLine(QEvent::ToolTip, onLine, list->viewport()->mapToGlobal(onLine));
    QApplication::sendEvent(list->viewport(), &overLine);
    QTRY_VERIFY(QToolTip::isVisible());
    QString tip = QToolTip::text();
    // For the second match, "日期 2024-05-06，然后 " is 17 characters, so the match starts at column
    // 18; in UTF-8 those characters take 27 bytes, and "2025-12" takes 7.
    for (const QString& part : {u"第 2 处匹配：第 1 行，第 18 列"_s, u"字节偏移 27，长度 7"_s,
                                u"组 1（year）：2025"_s, u"组 2：12"_s, u"组 3：未参与"_s})
        QVERIFY2(tip.contains(part), qPrintable(tip));
    QToolTip::hideText();

    // Over a marked match in the text box, after an emoji; the matched "<b>" shows as typed.
    const QPoint onMatch = w.textBox()->cursorRect(w.bytes(30)).center() + QPoint(2, 0);
    QHelpEvent overMatch(QEvent::ToolTip, onMatch, w.textBox()->viewport()->mapToGlobal(onMatch));
    QApplication::sendEvent(w.textBox()->viewport(), &overMatch);
    QTRY_VERIFY(QToolTip::isVisible());
    tip = QToolTip::text();
    for (const QString& part :
         {u"第 3 处匹配：第 2 行，第 3 列"_s, u"组 1（year）：1999"_s, u"组 3：&lt;b&gt;"_s})
        QVERIFY2(tip.contains(part), qPrintable(tip));
    QToolTip::hideText();

    // The status line tells which match is picked, and where.
    w.clickLine(1);
    // The status line gives the pick's number, the match count and the same line and column as the
    // tooltip; F3 then moves to the third match.
    QCOMPARE(w.statusLine()->text(), u"第 2 / 3 处匹配：第 1 行，第 18 列"_s);
    QTest::keyClick(w.textBox(), Qt::Key_F3);
    QCOMPARE(w.statusLine()->text(), u"第 3 / 3 处匹配：第 2 行，第 3 列"_s);
}

void MainMatchesTest::blankMatchesShowDimMarkers() {
    Window w;
    w.textBox()->setPlainText(u"a  b\t\tc \n d"_s);
    w.patternBox()->setPlainText(u"[ \\t]*|c \\n"_s);
    // The expected rows show empty matches at 0 and 3, blanks at 1 and 4, an empty match at 6
    // followed by "c \n" from that same position, a space at 9, and empty matches before "d" and
    // at the end of the text.
    const QStringList shown = {u"（空）"_s, u"··"_s, u"（空）"_s, u"→→"_s,    u"（空）"_s,
                               u"c ↵"_s,    u"·"_s,  u"（空）"_s, u"（空）"_s};
    QCOMPARE(w.shownLines(), shown);
    auto* model = qobject_cast<kestrune::ui::MatchListModel*>(w.matchList()->model());
    const QStringList real = {QString(), u"  "_s, QString(), u"\t\t"_s, QString(),
                              u"c \n"_s, u" "_s,  QString(), QString()};
    const QColor text = w.matchList()->palette().color(QPalette::Text);
    for (int row = 0; row < shown.size(); ++row) {
        QCOMPARE(model->lineText(row), real.at(row));
        const QVariant foreground = model->index(row, 0).data(Qt::ForegroundRole);
        const bool dim = foreground.isValid() && foreground.value<QBrush>().color() != text;
        // Every row whose real text is empty or only blanks uses a foreground other than the
        // list's text colour; only row 5 is drawn as plain text.
        QCOMPARE(dim, row != 5);  // a match with text in it is drawn as text
    }

    // Copying a blank line gives its real text.
    w.clickLine(3, Qt::RightButton);
    auto* menu = w.window->findChild<QMenu*>();
    QTRY_VERIFY(menu->isVisible());
    menu->actions().constFirst()->trigger();
    // The clipboard gets the real two tab characters, not the arrows shown in the list.
    QCOMPARE(QGuiApplication::clipboard()->text(), u"\t\t"_s);
    menu->close();
}

QTEST_MAIN(MainMatchesTest)
#include "main_matches_test.moc"
