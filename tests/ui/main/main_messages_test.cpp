// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// What the status line and the pattern box say: compile errors in Chinese with their place
// marked, texts cut to fit the line, emptied boxes, picked matches of a changed text, and that
// what is shown belongs to what is typed.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include "background_job.h"
#include "error_mark.h"
#include "match_highlighter.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;
using kestrune::ui::control;
using kestrune::ui::test::Window;

namespace {

// The one character the pattern box marks, and where it starts; an empty text when no mark.
struct Mark {
    int start = -1;
    QString text;
};

Mark errorMark(const Window& w) {
    w.finishRun();
    const QList<QTextEdit::ExtraSelection> marks = w.patternBox()->extraSelections();
    if (marks.isEmpty()) return {};
    const QTextEdit::ExtraSelection& mark = marks.constFirst();
    if (mark.format.underlineStyle() != QTextCharFormat::WaveUnderline ||
        mark.format.underlineColor() != kestrune::ui::errorMarkColour)
        return {-2, u"not a red wavy underline"_s};
    return {mark.cursor.selectionStart(), mark.cursor.selectedText()};
}

}  // namespace

class MainMessagesTest : public QObject {
    Q_OBJECT

private slots:
    void compileErrorIsMarked_data();
    void compileErrorIsMarked();
    void markWaitsForItsOwnPattern();
    void longStatusIsElidedWithTheWholeTextInTheTooltip();
    void emptiedBoxesClearTheList_data();
    void emptiedBoxesClearTheList();
    void pickedMatchOfAChangedText();
    void runEndingAfterAnEditMarksNothing();
    void keptLinesAreDimmedAndSaidSo();
    void editWithInstantRunOffSaysTheListIsOld_data();
    void editWithInstantRunOffSaysTheListIsOld();
    void executeWhileLoadingRunsOnTheFile();
    void menuCopiesTheLineClickedAfterANewRun();
    void searchOutOfMemoryIsShown();
};

void MainMessagesTest::compileErrorIsMarked_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("markStart");  // UTF-16 units, as the box counts
    QTest::addColumn<QString>("marked");

    // The mark underlines the construct at fault: the "(" left open, the whole bad range.
    QTest::newRow("open paren") << u"(ab"_s
                                << u"表达式错误：第 1 个字符处，左括号缺少对应的右括号"_s << 0
                                << u"("_s;
    QTest::newRow("bracket") << u"[a-"_s << u"表达式错误：第 1 个字符处，方括号缺少对应的右方括号"_s
                             << 0 << u"["_s;
    QTest::newRow("repeat range") << u"a{2,1}"_s
                                  << u"表达式错误：第 2 个字符处，重复次数的下限大于上限"_s << 1
                                  << u"{2,1}"_s;
    QTest::newRow("reversed range")
        << u"[z-a]"_s << u"表达式错误：第 2 个字符处，范围 z-a 的起点大于终点"_s << 1 << u"z-a"_s;
    QTest::newRow("backslash") << u"\\"_s
                               << u"表达式错误：第 1 个字符处，反斜杠后缺少要转义的字符"_s << 0
                               << u"\\"_s;
    QTest::newRow("after emoji and CJK")
        << u"😀中)x"_s << u"表达式错误：第 3 个字符处，右括号没有对应的左括号"_s << 3 << u")"_s;
    QTest::newRow("emoji marked whole")
        << u"😀(😀"_s << u"表达式错误：第 2 个字符处，左括号缺少对应的右括号"_s << 2 << u"("_s;
}

// The status line names the error and its place; the box underlines that character until the
// pattern changes.
void MainMessagesTest::compileErrorIsMarked() {
    QFETCH(QString, pattern);
    QFETCH(QString, status);
    QFETCH(int, markStart);
    QFETCH(QString, marked);
    Window w;
    w.textBox()->setPlainText(u"abc"_s);
    w.patternBox()->insertPlainText(pattern);
    // The whole text in the tooltip, above the matcher's own message; the line shows what fits.
    const QString shown = w.statusLine()->text();
    QVERIFY2(w.statusLine()->toolTip().startsWith(status + u'\n'),
             qPrintable(w.statusLine()->toolTip()));
    QVERIFY2(shown == status || (shown.endsWith(u'…') && status.startsWith(shown.chopped(1))),
             qPrintable(shown));
    const Mark mark = errorMark(w);
    QCOMPARE(mark.start, markStart);
    QCOMPARE(mark.text, marked);

    QTest::keyClick(w.patternBox(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(w.patternBox(), Qt::Key_Delete);  // any change takes the mark away
    QVERIFY(w.patternBox()->extraSelections().isEmpty());
    w.patternBox()->setPlainText(u"b"_s);
    QCOMPARE(w.statusLine()->text(), u"共 1 处匹配"_s);
    QVERIFY(errorMark(w).text.isEmpty());
}

// With instant run off, an Execute whose error comes back after the pattern was edited marks
// nothing in the edited pattern.
void MainMessagesTest::markWaitsForItsOwnPattern() {
    Window w;
    QTest::mouseClick(w.button(control::instant_run_button), Qt::LeftButton);
    w.textBox()->setPlainText(u"abc"_s);
    w.patternBox()->setPlainText(u"a)"_s);
    QTest::mouseClick(w.button(control::execute_button), Qt::LeftButton);
    w.patternBox()->setPlainText(u"xy)"_s);  // before the outcome is applied
    QVERIFY(w.statusLine()->text().startsWith(u"表达式错误：第 2 个字符处"_s));
    QVERIFY(w.patternBox()->extraSelections().isEmpty());
}

void MainMessagesTest::longStatusIsElidedWithTheWholeTextInTheTooltip() {
    Window w;
    w.textBox()->setPlainText(u"abc"_s);
    QTest::keyClicks(w.patternBox(), u"*a"_s);
    const QString whole = u"表达式错误：第 1 个字符处，重复符号前没有可重复的内容"_s;
    QLabel* line = w.statusLine();
    QVERIFY(line->fontMetrics().horizontalAdvance(whole) > line->contentsRect().width());
    QVERIFY2(line->text().endsWith(u'…'), qPrintable(line->text()));
    QVERIFY(whole.startsWith(line->text().chopped(1)));
    QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->contentsRect().width());
    // The whole text, then the matcher's own message.
    QVERIFY(line->toolTip().startsWith(whole + u'\n'));
    QVERIFY2(line->toolTip().contains(u"repeat operator \"*\" cannot start"_s),
             qPrintable(line->toolTip()));
}

void MainMessagesTest::emptiedBoxesClearTheList_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("status");
    QTest::newRow("pattern box cleared") << u"pattern"_s << u"请输入正则表达式"_s;
    QTest::newRow("text box cleared") << u"text"_s << u"文本为空"_s;
    QTest::newRow("empty file loaded") << u"file"_s << u"文本为空"_s;
}

// The list and the count must not describe a text or a pattern that is gone.
void MainMessagesTest::emptiedBoxesClearTheList() {
    QFETCH(QString, how);
    QFETCH(QString, status);
    Window w;
    w.textBox()->setPlainText(u"a1b22"_s);
    w.patternBox()->setPlainText(u"\\d+"_s);
    QCOMPARE(w.shownLines(), (QStringList{u"1"_s, u"22"_s}));

    QTemporaryDir folder;
    if (how == u"pattern"_s) {
        w.patternBox()->selectAll();
        QTest::keyClick(w.patternBox(), Qt::Key_Delete);
    } else if (how == u"text"_s) {
        w.textBox()->clear();
    } else {
        QFile empty(folder.filePath(u"empty.txt"_s));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        w.dialogs->nextFile = empty.fileName();
        QTest::mouseClick(w.button(control::open_file_button), Qt::LeftButton);
        w.finishLoad();
    }
    QVERIFY(w.shownLines().isEmpty());
    QCOMPARE(w.statusLine()->text(), status);
    QCOMPARE(w.state.lines().size(), 0u);
}

// Instant run off: the text changes under a listed match. Picking it must not select other
// characters as if they were the match.
void MainMessagesTest::pickedMatchOfAChangedText() {
    Window w;
    QTest::mouseClick(w.button(control::instant_run_button), Qt::LeftButton);
    w.textBox()->setPlainText(u"one two"_s);
    w.patternBox()->setPlainText(u"two"_s);
    QTest::mouseClick(w.button(control::execute_button), Qt::LeftButton);
    w.clickLine(0);
    QCOMPARE(w.textBox()->selectedText(), u"two"_s);

    // Typing in front moves the match: the picked line is no longer picked.
    w.textBox()->setCaret(0);
    QTest::keyClicks(w.textBox(), u"xx"_s);
    QVERIFY(!w.matchList()->selectionModel()->hasSelection());

    w.clickLine(0);
    QVERIFY2(w.textBox()->selectedText().isEmpty(), qPrintable(w.textBox()->selectedText()));
    QCOMPARE(w.statusLine()->text(), u"文本已更改，请按“执行”重新匹配"_s);

    QTest::mouseClick(w.button(control::execute_button), Qt::LeftButton);
    w.clickLine(0);
    QCOMPARE(w.selectionStartUnits(), 6);
    QCOMPARE(w.textBox()->selectedText(), u"two"_s);
}

// With instant run off, a run still going when the text is edited ends on a text that is no
// longer there: its list is shown (as of the earlier text), but no mark is painted over the
// new text at the old places.
void MainMessagesTest::runEndingAfterAnEditMarksNothing() {
    Window w;
    QTest::mouseClick(w.button(control::instant_run_button), Qt::LeftButton);
    w.textBox()->setPlainText(u"a1b2c3"_s);
    w.patternBox()->setPlainText(u"\\d"_s);
    QTest::mouseClick(w.button(control::execute_button), Qt::LeftButton);
    // The outcome reaches the window through its event loop: the edit comes first.
    w.textBox()->setCaret(0);
    QTest::keyClicks(w.textBox(), u"xy"_s);
    w.finishRun();
    QCOMPARE(w.shownLines(), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    QVERIFY(w.textBox()->marks().empty());

    QTest::mouseClick(w.button(control::execute_button), Qt::LeftButton);
    w.finishRun();
    QCOMPARE(w.textBox()->marks().size(), std::size_t{3});
}

// A pattern that does not compile keeps the list and marks of the last one that did: they are
// drawn dimmed and the status line says whose they are, until a pattern compiles again.
void MainMessagesTest::keptLinesAreDimmedAndSaidSo() {
    using kestrune::ui::MatchHighlighter;
    using kestrune::ui::MatchListModel;
    Window w;
    w.textBox()->setPlainText(u"a1b22"_s);
    w.patternBox()->setPlainText(u"\\d+"_s);
    const auto dimmed = [&w] {
        w.finishRun();
        const QVariant colour = w.matchList()->model()->index(0, 0).data(Qt::ForegroundRole);
        const bool listDim =
            colour.isValid() && colour.value<QBrush>().color() == MatchListModel::dimColour;
        const auto& marks = w.textBox()->marks();
        bool marksDim = !marks.empty();
        for (const auto& mark : marks)
            marksDim = marksDim && mark.background == MatchHighlighter::dimmedMatchColour;
        return std::pair{listDim, marksDim};
    };
    QCOMPARE(dimmed(), std::pair(false, false));
    QTest::keyClick(w.patternBox(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w.patternBox(), u"("_s);
    QCOMPARE(w.shownLines(), (QStringList{u"1"_s, u"22"_s}));
    QCOMPARE(dimmed(), std::pair(true, true));
    const QString said =
        u"表达式错误：第 4 个字符处，左括号缺少对应的右括号；列表和标记仍属上一个编译成功的表达式"_s;
    QVERIFY2(w.statusLine()->toolTip().startsWith(said + u'\n'),
             qPrintable(w.statusLine()->toolTip()));

    QTest::keyClick(w.patternBox(), Qt::Key_Backspace);
    QCOMPARE(w.statusLine()->text(), u"共 2 处匹配"_s);
    QCOMPARE(dimmed(), std::pair(false, false));
}

void MainMessagesTest::editWithInstantRunOffSaysTheListIsOld_data() {
    QTest::addColumn<bool>("inPattern");
    QTest::addColumn<QString>("said");
    QTest::newRow("text edited") << false
                                 << u"文本已更改，列表仍属修改前的文本；按“执行”匹配新文本"_s;
    QTest::newRow("pattern edited")
        << true << u"正则表达式已更改，列表和标记仍属修改前的表达式；按“执行”匹配新表达式"_s;
}

// With instant run off an edit runs nothing: the status line must not go on counting matches as
// if they were of the boxes' new contents.
void MainMessagesTest::editWithInstantRunOffSaysTheListIsOld() {
    QFETCH(bool, inPattern);
    QFETCH(QString, said);
    Window w;
    QTest::mouseClick(w.button(control::instant_run_button), Qt::LeftButton);
    w.textBox()->setPlainText(u"a1b22"_s);
    w.patternBox()->setPlainText(u"\\d+"_s);
    QTest::mouseClick(w.button(control::execute_button), Qt::LeftButton);
    QCOMPARE(w.statusLine()->text(), u"共 2 处匹配"_s);

    if (inPattern) {
        QTest::keyClick(w.patternBox(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w.patternBox(), u"3"_s);
    } else {
        w.textBox()->setCaret(0);
        QTest::keyClicks(w.textBox(), u"7"_s);
    }
    QCOMPARE(w.statusLine()->toolTip(), said);
    QCOMPARE(w.shownLines(), (QStringList{u"1"_s, u"22"_s}));

    QTest::mouseClick(w.button(control::execute_button), Qt::LeftButton);
    QCOMPARE(w.statusLine()->text(), inPattern ? u"共 0 处匹配"_s : u"共 3 处匹配"_s);
}

// Instant run off: Execute clicked while a file is still being read runs on the file once it is
// in, not on the text it replaces.
void MainMessagesTest::executeWhileLoadingRunsOnTheFile() {
    QTemporaryDir folder;
    QFile file(folder.filePath(u"digits.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a1b22\nc333\n");
    file.close();
    Window w;
    QTest::mouseClick(w.button(control::instant_run_button), Qt::LeftButton);
    w.textBox()->setPlainText(u"x9"_s);
    w.patternBox()->setPlainText(u"\\d+"_s);
    w.dialogs->nextFile = file.fileName();
    QTest::mouseClick(w.button(control::open_file_button), Qt::LeftButton);
    QVERIFY(w.window->loadingFile());
    QTest::mouseClick(w.button(control::execute_button), Qt::LeftButton);
    w.finishLoad();
    QCOMPARE(w.shownLines(), (QStringList{u"1"_s, u"22"_s, u"333"_s}));
    QCOMPARE(w.statusLine()->text(), u"共 3 处匹配"_s);
}

// The list menu copies the line it was opened on, even when a run replaced the list meanwhile.
void MainMessagesTest::menuCopiesTheLineClickedAfterANewRun() {
    Window w;
    w.textBox()->setPlainText(u"a1b22"_s);
    w.patternBox()->setPlainText(u"\\d+"_s);
    w.clickLine(1, Qt::RightButton);
    auto* menu = w.window->findChild<QMenu*>();
    QVERIFY(menu);
    QAction* copy = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == u"复制"_s) copy = action;
    QVERIFY(copy);
    w.patternBox()->setPlainText(u"[a-z]"_s);  // a run while the menu is open
    QCOMPARE(w.shownLines(), (QStringList{u"a"_s, u"b"_s}));
    copy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"22"_s);
}

// A search that runs out of memory on its worker ends with that on the status line and no
// matches; the next search runs as ever.
void MainMessagesTest::searchOutOfMemoryIsShown() {
    Window w;
    w.textBox()->setPlainText(u"abc"_s);
    w.finishRun();
    kestrune::ui::BackgroundJob::failNextJob();
    w.patternBox()->setPlainText(u"b"_s);
    QCOMPARE(w.statusLine()->text(), u"内存不足，未找到匹配即已停止"_s);
    QCOMPARE(w.shownLines(), QStringList());
    w.patternBox()->setPlainText(u"c"_s);
    QCOMPARE(w.shownLines(), QStringList{u"c"_s});
}

QTEST_MAIN(MainMessagesTest)
#include "main_messages_test.moc"
