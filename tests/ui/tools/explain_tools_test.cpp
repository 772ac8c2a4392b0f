// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The workbench's 解释 and 图示 tabs in the main window: typing a pattern explains and draws
// it, the caret in the pattern box picks its line and its box, picking a line selects its part
// of the pattern, hovering a box marks it, and the diagram is exported.
#include <syntax/parse.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "diagram_canvas.h"
#include "diagram_page.h"
#include "explain_page.h"
#include "match_highlighter.h"
#include "pattern_reading.h"
#include "stop_finder.h"
#include "window_fixture.h"
#include "workbench.h"

using namespace Qt::StringLiterals;
using kestrune::ui::DiagramCanvas;
using kestrune::ui::DiagramPage;
using kestrune::ui::ExplainPage;
using kestrune::ui::MatchHighlighter;
using kestrune::ui::PatternReader;
using kestrune::ui::StopFinder;
using kestrune::ui::TextMark;
using kestrune::ui::test::Window;

class ExplainToolsTest : public QObject {
    Q_OBJECT

private slots:
    void typedPatternIsExplained();
    void hiddenTabCatchesUp();
    void caretAndLinesFollowEachOther_data();
    void caretAndLinesFollowEachOther();
    void compileErrorIsOneLine();
    void optionsChangeTheRoot();
    void diagramFollowsCaretAndPointer();
    void diagramIsExported();
    void diagramShowsWhereItStops();
    void groupsShowWhatThePickedMatchTook();
    void textBoxShowsWhereItStops();
    void runBeforeItsPatternIsReadIsAnswered();
    void lineMenuShowsWhereItStops_data();
    void lineMenuShowsWhereItStops();
    void largeTreeIsDrawnWhereInSight();
};

namespace {

template <typename Page>
Page* toolPage(const Window& w, const QString& name) {
    QTabWidget* panel = w.window->workbench().toolPanel();
    for (int i = 0; i < panel->count(); ++i)
        if (panel->tabText(i) == name) return qobject_cast<Page*>(panel->widget(i));
    return nullptr;
}

/// The tab, shown in the workbench's side panel.
ExplainPage* explainPage(const Window& w) {
    w.window->workbench().setActive(true);
    auto* page = toolPage<ExplainPage>(w, u"解释"_s);
    w.window->workbench().toolPanel()->setCurrentWidget(page);
    return page;
}

DiagramPage* diagramPage(const Window& w) {
    w.window->workbench().setActive(true);
    auto* page = toolPage<DiagramPage>(w, u"图示"_s);
    w.window->workbench().toolPanel()->setCurrentWidget(page);
    return page;
}

/// Every line of the explanation, depth first, indented two spaces a level.
QStringList shownLines(const ExplainPage& page) {
    QStringList lines;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        lines << QString(2 * depth, u' ') + item->text(0);
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < page.lineView()->topLevelItemCount(); ++i)
        walk(page.lineView()->topLevelItem(i), 0);
    return lines;
}

/// The pointer moved to `at` on `canvas` (sent to it directly: the scroll area may hide that
/// place from the window's own delivery).
void movePointer(QWidget* canvas, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), canvas->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &move);
}

/// The text box's marks of where the pattern stops: the part matched, the place where the next
/// part fails (a bar) and the character there, as byte ranges "green a-b", "bar a", "red a-b".
QStringList stopMarks(const Window& w) {
    QStringList marks;
    for (const TextMark& m : w.textBox()->marks()) {
        if (m.bar && m.background == MatchHighlighter::stopPlaceColour)
            marks << u"bar %1"_s.arg(m.start);
        else if (m.background == MatchHighlighter::stopMatchedColour)
            marks << u"green %1-%2"_s.arg(m.start).arg(m.end);
        else if (m.background == MatchHighlighter::stopFailingColour)
            marks << u"red %1-%2"_s.arg(m.start).arg(m.end);
    }
    return marks;
}

void setCaret(QPlainTextEdit* box, int unit) {
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(unit);
    box->setTextCursor(cursor);
}

}  // namespace

void ExplainToolsTest::typedPatternIsExplained() {
    Window w;
    ExplainPage* page = explainPage(w);
    QVERIFY(page);
    w.patternBox()->setFocus();
    QTest::keyClicks(w.patternBox(), u"(?<y>\\d+)-."_s);
    const QStringList expected = {
        u"整个表达式：区分大小写，多行模式：「^」「$」也匹配每行首尾，「.」包括换行"_s,
        u"  依次匹配："_s,
        u"    捕获组 1「y」："_s,
        u"      重复一个或多个，贪婪："_s,
        u"        任一数字（Unicode）"_s,
        u"    字符 “-”"_s,
        u"    任一字符，包括换行（本程序默认）"_s,
    };
    QCOMPARE(shownLines(*page), expected);
}

void ExplainToolsTest::hiddenTabCatchesUp() {
    Window w;
    ExplainPage* page = explainPage(w);
    w.window->workbench().setActive(false);
    w.patternBox()->setPlainText(u"a"_s);
    w.window->workbench().setActive(true);
    QCOMPARE(shownLines(*page).value(1), u"  字符 “a”"_s);
    // Another tab in front: this one catches up when it comes back.
    w.window->workbench().toolPanel()->setCurrentIndex(0);
    w.patternBox()->setPlainText(u"b"_s);
    w.window->workbench().toolPanel()->setCurrentWidget(page);
    QCOMPARE(shownLines(*page).value(1), u"  字符 “b”"_s);
}

void ExplainToolsTest::caretAndLinesFollowEachOther_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("caret");  // UTF-16 units
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("selected");  // what picking that line selects in the box
    QTest::newRow("inside a group") << u"a(bc)+d"_s << 2 << u"文字「bc」"_s << u"bc"_s;
    QTest::newRow("on a quantifier")
        << u"a(bc)+d"_s << 5 << u"重复一个或多个，贪婪："_s << u"(bc)+"_s;
    QTest::newRow("at the end") << u"a(bc)+d"_s << 7 << u"字符 “d”"_s << u"d"_s;
    // A character beyond the BMP is two units in the box and one character in the tree.
    QTest::newRow("after an emoji") << u"😀+x"_s << 3 << u"字符 “x”"_s << u"x"_s;
    QTest::newRow("on the emoji's quantifier")
        << u"😀+x"_s << 2 << u"重复一个或多个，贪婪："_s << u"😀+"_s;
    QTest::newRow("in a lookbehind") << u"(?<=中)文"_s << 4 << u"字符 “中”"_s << u"中"_s;
}

void ExplainToolsTest::caretAndLinesFollowEachOther() {
    QFETCH(QString, pattern);
    QFETCH(int, caret);
    QFETCH(QString, line);
    QFETCH(QString, selected);
    Window w;
    ExplainPage* page = explainPage(w);
    w.patternBox()->setPlainText(pattern);
    setCaret(w.patternBox(), caret);
    QTreeWidgetItem* current = page->lineView()->currentItem();
    QVERIFY(current);
    QCOMPARE(current->text(0), line);

    // Pick the root, then the line again: the box selects the line's part of the pattern.
    page->lineView()->setCurrentItem(page->lineView()->topLevelItem(0));
    QCOMPARE(w.patternBox()->textCursor().selectedText(), pattern);
    page->lineView()->setCurrentItem(current);
    QCOMPARE(w.patternBox()->textCursor().selectedText(), selected);
    // Selecting did not move the line picked.
    QCOMPARE(page->lineView()->currentItem(), current);
}

void ExplainToolsTest::compileErrorIsOneLine() {
    Window w;
    ExplainPage* page = explainPage(w);
    w.patternBox()->setPlainText(u"ab[c"_s);
    QCOMPARE(page->lineView()->topLevelItemCount(), 1);
    QTreeWidgetItem* error = page->lineView()->topLevelItem(0);
    QVERIFY2(error->text(0).startsWith(u"表达式错误："_s), qPrintable(error->text(0)));
    QVERIFY2(error->text(0).contains(u"第 3 个字符"_s), qPrintable(error->text(0)));
    page->lineView()->setCurrentItem(error);
    QVERIFY(w.patternBox()->textCursor().hasSelection());
    QVERIFY(w.patternBox()->textCursor().selectedText().startsWith(u"["_s));
    // The diagram, hidden while the pattern changed, says the same once shown, and draws nothing.
    QVERIFY(diagramPage(w)->canvas()->diagram().boxes.empty());
    QVERIFY(diagramPage(w)->messageLine()->text().startsWith(u"表达式错误："_s));
}

void ExplainToolsTest::optionsChangeTheRoot() {
    Window w;
    ExplainPage* page = explainPage(w);
    w.patternBox()->setPlainText(u"^a"_s);
    QTest::mouseClick(w.button(kestrune::ui::control::case_button), Qt::LeftButton);
    QTest::mouseClick(w.button(kestrune::ui::control::multi_line_button), Qt::LeftButton);
    const QStringList lines = shownLines(*page);
    QVERIFY2(lines.value(0).contains(u"不区分大小写（程序选项），单行模式"_s),
             qPrintable(lines.value(0)));
    QVERIFY2(lines.contains(u"    文本开头（单行模式）"_s), qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.contains(u"    字符 “a”（不区分大小写）"_s), qPrintable(lines.join(u'\n')));
}

void ExplainToolsTest::diagramFollowsCaretAndPointer() {
    Window w;
    DiagramPage* page = diagramPage(w);
    w.patternBox()->setPlainText(u"x(?<n>ab)+"_s);
    DiagramCanvas* canvas = page->canvas();
    const auto& boxes = canvas->diagram().boxes;
    std::size_t text = boxes.size();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].label == "ab") text = i;
    QVERIFY(text < boxes.size());

    setCaret(w.patternBox(), 7);  // on the "b"
    QCOMPARE(canvas->highlighted(), std::optional<std::size_t>(text));

    // The pointer over the box marks "ab" in the pattern box; off it, the mark goes.
    movePointer(canvas, canvas->boxPlace(text).center());
    QTRY_COMPARE(w.patternBox()->extraSelections().size(), 1);
    QCOMPARE(w.patternBox()->extraSelections().front().cursor.selectedText(), u"ab"_s);
    movePointer(canvas, QPoint(1, 1));
    QTRY_COMPARE(w.patternBox()->extraSelections().size(), 0);
}

void ExplainToolsTest::diagramIsExported() {
    Window w;
    DiagramPage* page = diagramPage(w);
    w.patternBox()->setPlainText(u"(?<年>\\d{4})-(?=\\d)"_s);
    QTemporaryDir folder;
    for (const QString& name : {u"图示.svg"_s, u"图示.png"_s}) {
        const QString path = folder.filePath(name);
        QSignalSpy exported(page, &DiagramPage::exported);
        page->exportTo(path);
        QVERIFY(exported.wait(10000));
        QCOMPARE(exported.front().at(1).toString(), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (name.endsWith(u".svg"_s)) {
            QVERIFY(bytes.contains("<svg"));
            QVERIFY(bytes.contains(u"组 1「年」"_s.toUtf8()));
        } else {
            QVERIFY(bytes.startsWith("\x89PNG"));
        }
    }
    // A folder that does not exist: the message says so, nothing claims success.
    QSignalSpy failed(page, &DiagramPage::exported);
    page->exportTo(folder.filePath(u"no/such/folder/x.svg"_s));
    QVERIFY(failed.wait(10000));
    QVERIFY(!failed.front().at(1).toString().isEmpty());
    QVERIFY(page->messageLine()->text().startsWith(u"无法导出图示"_s));
}

void ExplainToolsTest::diagramShowsWhereItStops() {
    Window w;
    DiagramPage* page = diagramPage(w);
    QSignalSpy stopped(page, &DiagramPage::stopShown);
    w.textBox()->setPlainText(u"on 2024-13x"_s);
    w.patternBox()->setPlainText(u"\\d{4}-\\d{2}-\\d{2}"_s);
    QVERIFY(stopped.wait(10000));
    QCOMPARE(page->messageLine()->text(),
             u"没有匹配：前 3 部分「\\d{4}-\\d{2}」在第 3 个字节处匹配了 7 个字节，"
             "下一部分「-」无法接上"_s);
    // The three parts that matched outlined green, the one that failed red.
    const auto& marks = page->canvas()->marks();
    const auto& boxes = page->canvas()->diagram().boxes;
    QStringList passed;
    QStringList failed;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const QString label = QString::fromStdString(boxes[i].label);
        if (marks[i] == kestrune::ui::BoxMark::passed) passed << label;
        if (marks[i] == kestrune::ui::BoxMark::failed) failed << label;
    }
    QCOMPARE(passed, (QStringList{u"4 次"_s, u"-"_s, u"2 次"_s}));
    QCOMPARE(failed, QStringList{u"-"_s});

    // A run that finds matches takes the marks and the words away.
    w.textBox()->setPlainText(u"on 2024-12-01"_s);
    QTRY_VERIFY(page->canvas()->marks().empty());
    QTRY_VERIFY(page->messageLine()->isHidden());
}

void ExplainToolsTest::groupsShowWhatThePickedMatchTook() {
    Window w;
    DiagramPage* page = diagramPage(w);
    w.textBox()->setPlainText(u"2024-05 x"_s);
    w.patternBox()->setPlainText(u"(?<y>\\d{4})-(\\d{2})|(x)"_s);
    QCOMPARE(w.shownLines().size(), 2);
    const auto& boxes = page->canvas()->diagram().boxes;
    const auto capturedBy = [&](const std::string& caption) {
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].label == caption) {
                const auto& captured = page->canvas()->captured();
                return i < captured.size() ? captured[i] : QString();
            }
        return u"no such box"_s;
    };
    w.clickLine(0);
    QCOMPARE(capturedBy("组 1「y」"), u"＝「2024」"_s);
    QCOMPARE(capturedBy("组 2"), u"＝「05」"_s);
    QCOMPARE(capturedBy("组 3"), u"（未参与）"_s);
    w.clickLine(1);
    QCOMPARE(capturedBy("组 1「y」"), u"（未参与）"_s);
    QCOMPARE(capturedBy("组 3"), u"＝「x」"_s);
    // A new run: the picked match is gone, and so are the captured texts.
    w.textBox()->setPlainText(u"1999-12"_s);
    QTRY_VERIFY(page->canvas()->captured().empty());
}

void ExplainToolsTest::textBoxShowsWhereItStops() {
    // In the compact window: the marks are wherever the text box is.
    Window w;
    w.textBox()->setPlainText(u"on 2024-13x"_s);
    w.patternBox()->setPlainText(u"\\d{4}-\\d{2}-\\d{2}"_s);
    // "2024-13" matched; the next part, "-", fails at the "x".
    const QStringList stopped = {u"green 3-10"_s, u"bar 10"_s, u"red 10-11"_s};
    QTRY_COMPARE(stopMarks(w), stopped);

    // A run that finds matches takes them away, and so does a pattern that matches nowhere at all.
    w.patternBox()->setPlainText(u"\\d{4}"_s);
    w.finishRun();
    QTRY_COMPARE(stopMarks(w), QStringList());
    QVERIFY(!w.textBox()->marks().empty());  // the match's own mark
    w.patternBox()->setPlainText(u"\\d{4}-\\d{2}-\\d{2}"_s);
    QTRY_COMPARE(stopMarks(w), stopped);
    w.patternBox()->setPlainText(u"zz"_s);
    w.finishRun();
    QTRY_COMPARE(stopMarks(w), QStringList());

    // A match that ends at the end of its line: the place is a bar alone, there is no character.
    w.textBox()->setPlainText(u"é2024-13\nx"_s);
    w.patternBox()->setPlainText(u"\\d{4}-\\d{2}-\\d{2}"_s);
    QTRY_COMPARE(stopMarks(w), (QStringList{u"green 2-9"_s, u"bar 9"_s}));
    // An edit of the text takes the marks away at once: they describe a text that is gone.
    w.textBox()->setCaret(0);
    w.textBox()->insertText(u"a"_s);
    QCOMPARE(stopMarks(w), QStringList());
}

// A long pattern is read on a worker: the run that found nothing may be shown before its
// pattern has been read, and is answered once it has.
void ExplainToolsTest::runBeforeItsPatternIsReadIsAnswered() {
    QPlainTextEdit box;
    const kestrune::syntax::options options;
    PatternReader reader(&box, [options] { return options; });
    StopFinder finder(reader);
    QString pattern = u"x"_s;
    while (pattern.size() <= PatternReader::read_at_once) pattern += u"(?:ab)?"_s;
    pattern += u"Q"_s;
    box.setPlainText(pattern);
    QVERIFY(reader.reading()->pattern.empty());  // still being read
    QSignalSpy changed(&finder, &StopFinder::changed);
    finder.showRun(std::make_shared<const std::string>("xabz"), pattern.toStdString(), options,
                   true, true);
    QVERIFY(changed.wait(20000));
    const auto shown = finder.shown();
    QVERIFY(shown);
    QCOMPARE(shown->stop.match_offset, std::optional<std::size_t>(0));
    QCOMPARE(shown->stop.match_length, 3u);
    QCOMPARE(shown->stop.matched_parts + 1, shown->stop.parts);  // all but the "Q"
}

void ExplainToolsTest::lineMenuShowsWhereItStops_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<QString>("message");
    // The run over the whole text finds the date on the first line; the menu asks of one line.
    QTest::newRow("a line without a match")
        << 1 << QStringList{u"green 19-26"_s, u"bar 26"_s, u"red 26-27"_s}
        << u"第 2 行没有匹配：前 3 部分「\\d{4}-\\d{2}」在第 4 个字节处匹配了 7 个字节，"
           "下一部分「-」无法接上"_s;
    QTest::newRow("a line with a match")
        << 0 << QStringList{u"green 4-14"_s}
        << u"第 1 行中整个表达式都能匹配：在第 4 个字节处匹配了 10 个字节"_s;
}

void ExplainToolsTest::lineMenuShowsWhereItStops() {
    QFETCH(int, line);
    QFETCH(QStringList, marks);
    QFETCH(QString, message);
    Window w;
    DiagramPage* page = diagramPage(w);
    w.textBox()->setPlainText(u"foo 2024-12-01\nabc 2024-13x\nend"_s);
    w.patternBox()->setPlainText(u"\\d{4}-\\d{2}-\\d{2}"_s);
    QCOMPARE(w.shownLines().size(), 1);
    QCOMPARE(stopMarks(w), QStringList());

    // The menu opened over the line (the caret stays elsewhere: the pointer's line counts).
    w.textBox()->setCaret(w.textBox()->snapshot().size());
    const std::size_t onLine =
        w.textBox()->snapshot().line_start(static_cast<std::size_t>(line)) + 2;
    const QPoint at = w.textBox()->cursorRect(onLine).center() + QPoint(2, 0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, w.textBox()->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(w.textBox()->viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction* action = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == u"在此行查看匹配停在哪里"_s) action = a;
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    QSignalSpy stopped(page, &DiagramPage::stopShown);
    action->trigger();
    menu->close();
    QTRY_COMPARE(stopMarks(w), marks);
    QVERIFY(stopped.count() > 0 || stopped.wait(10000));
    QCOMPARE(page->messageLine()->text(), message);
    // The run shown did not change: its match keeps its mark.
    QCOMPARE(w.shownLines().size(), 1);
}

void ExplainToolsTest::largeTreeIsDrawnWhereInSight() {
    Window w;
    DiagramPage* page = diagramPage(w);
    QString pattern;
    for (int i = 0; i < 1000; ++i) pattern += u"(?:a|b\\d)"_s;
    pattern += u"end"_s;
    QSignalSpy drawn(page, &DiagramPage::drawn);
    w.patternBox()->setPlainText(pattern);
    QVERIFY(drawn.wait(20000));
    DiagramCanvas* canvas = page->canvas();
    const auto& d = canvas->diagram();
    // Over 5000 nodes, each group a frame round its two branches' boxes.
    QVERIFY(kestrune::syntax::parse(pattern.toStdString()).tree->nodes.size() > 5000);
    QVERIFY2(d.boxes.size() > 4000, qPrintable(QString::number(d.boxes.size())));
    QVERIFY(page->messageLine()->isHidden());
    QCOMPARE(canvas->size(), canvas->sizeHint());

    // The far end, in sight: its boxes are painted, and only those near it.
    auto* scroll = page->findChild<QScrollArea*>();
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    const QRect sight(scroll->widget()->mapFrom(scroll->viewport(), QPoint(0, 0)),
                      scroll->viewport()->size());
    const QImage image = canvas->grab(sight).toImage();
    QVERIFY2(canvas->boxesPainted() > 5 && canvas->boxesPainted() < 200,
             qPrintable(QString::number(canvas->boxesPainted())));
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != Qt::white) ++inked;
    QVERIFY2(inked > 500, qPrintable(QString::number(inked)));
    // The last box before the end mark is the text "end", and it is in sight.
    std::size_t last = d.boxes.size();
    for (std::size_t i = 0; i < d.boxes.size(); ++i)
        if (d.boxes[i].label == "end") last = i;
    QVERIFY(last < d.boxes.size());
    QVERIFY(sight.contains(canvas->boxPlace(last)));
}

QTEST_MAIN(ExplainToolsTest)
#include "explain_tools_test.moc"
