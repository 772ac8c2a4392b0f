// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_view.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <memory>
#include <random>

#include "text_accessible.h"

using namespace Qt::StringLiterals;
using kestrune::ui::TextMark;
using kestrune::ui::TextView;
namespace document = kestrune::document;

namespace {

/// A shown, focused view of the text box's size holding `text`.
std::unique_ptr<TextView> shownView(const QString& text = {}, QSize size = {352, 112}) {
    auto view = std::make_unique<TextView>();
    view->resize(size);
    view->setPlainText(text);
    view->show();
    view->activateWindow();
    view->setFocus();
    if (!QTest::qWaitForWindowExposed(view.get())) return nullptr;
    return view;
}

/// `lines` lines "line N".
std::string manyLines(std::size_t lines) {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) text += "line " + std::to_string(i) + '\n';
    return text;
}

QTestEventList keys(std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> list) {
    QTestEventList events;
    for (const auto& [key, modifiers] : list) events.addKeyClick(key, modifiers);
    return events;
}

}  // namespace

class TextViewTest : public QObject {
    Q_OBJECT

private slots:
    void keySequences_data();
    void keySequences();
    void typingIsOneUndoStep();
    void tabMovesTheFocus();
    void readOnlyTakesNoEdits();
    void mouseSelection();
    void inputMethod();
    void accessibility();
    void accessibleEventsTellEachEdit();
    void dropTextAndFile();
    void movingTheSelectionIsOneUndoStep();
    void contextMenu();
    void selectionHidesWithoutFocusMarksStay();
    void barMarksAPlace();
    void marksLookAsTheLayoutDrawsThem_data();
    void marksLookAsTheLayoutDrawsThem();
    void everyRowInSightIsDrawn();
    void markCoversItsRangeOnly();
    void largePasteGoesInWhole();
    void millionLinesLayOutOnlyWhatIsInSight();
    void longLineLaysOutOnlyWhatIsInSight();
    void scrollBarFollowsThePointer();
    void scrollBarEstimateIsRefinedNeverUnderThePointer();
    void wrapsAtTheWidth();
    void editsKeepTheLayoutBeforeThem();
    void clusterAcrossASegmentBoundaryStaysWhole();
    void positionsAndRectsAgree();
    void lineBreaksBecomeLineFeeds_data();
    void lineBreaksBecomeLineFeeds();
    void pastedTextAgreesWithQtsConversion();
};

// Each row: the text, the selection before (anchor, caret), the keys, then the text, the
// anchor and the caret after. Positions are bytes.
void TextViewTest::keySequences_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QTestEventList>("events");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<int>("anchorAfter");
    QTest::addColumn<int>("caretAfter");

    const auto N = Qt::NoModifier;
    const auto S = Qt::ShiftModifier;
    const auto C = Qt::ControlModifier;
    QTestEventList typed;
    typed.addKeyClicks(u"ab"_s);
    QTest::newRow("typing") << u"中"_s << 3 << 3 << typed << u"中ab"_s << 5 << 5;
    QTest::newRow("Enter inserts LF")
        << u"ab"_s << 1 << 1 << keys({{Qt::Key_Return, N}}) << u"a\nb"_s << 2 << 2;
    QTest::newRow("Backspace: emoji")
        << u"a😀b"_s << 5 << 5 << keys({{Qt::Key_Backspace, N}}) << u"ab"_s << 1 << 1;
    QTest::newRow("Backspace: grapheme")
        << u"e\u0301x"_s << 3 << 3 << keys({{Qt::Key_Backspace, N}}) << u"x"_s << 0 << 0;
    QTest::newRow("Backspace: line break")
        << u"a\nb"_s << 2 << 2 << keys({{Qt::Key_Backspace, N}}) << u"ab"_s << 1 << 1;
    QTest::newRow("Delete: CJK") << u"中文"_s << 0 << 0 << keys({{Qt::Key_Delete, N}}) << u"文"_s
                                 << 0 << 0;
    QTest::newRow("Delete selection")
        << u"abcd"_s << 1 << 3 << keys({{Qt::Key_Delete, N}}) << u"ad"_s << 1 << 1;
    QTest::newRow("Shift+Right selects")
        << u"a中b"_s << 0 << 0 << keys({{Qt::Key_Right, S}, {Qt::Key_Right, S}}) << u"a中b"_s << 0
        << 4;
    QTest::newRow("Left collapses")
        << u"abc"_s << 0 << 2 << keys({{Qt::Key_Left, N}}) << u"abc"_s << 0 << 0;
    QTest::newRow("Right over LF")
        << u"a\nb"_s << 1 << 1 << keys({{Qt::Key_Right, N}}) << u"a\nb"_s << 2 << 2;
    QTest::newRow("Ctrl+Right") << u"one two three"_s << 0 << 0 << keys({{Qt::Key_Right, C}})
                                << u"one two three"_s << 4 << 4;
    QTest::newRow("Ctrl+Shift+Left")
        << u"one two three"_s << 13 << 13 << keys({{Qt::Key_Left, C | S}}) << u"one two three"_s
        << 13 << 8;
    QTest::newRow("Home, End") << u"abc\ndef"_s << 5 << 5
                               << keys({{Qt::Key_Home, N}, {Qt::Key_End, S}}) << u"abc\ndef"_s << 4
                               << 7;
    QTest::newRow("Ctrl+End, Ctrl+Shift+Home")
        << u"ab\ncd"_s << 1 << 1 << keys({{Qt::Key_End, C}, {Qt::Key_Home, C | S}}) << u"ab\ncd"_s
        << 5 << 0;
    QTest::newRow("Down keeps the column")
        << u"abc\nd\nefg"_s << 2 << 2 << keys({{Qt::Key_Down, N}, {Qt::Key_Down, N}})
        << u"abc\nd\nefg"_s << 8 << 8;
    QTest::newRow("Up at the top")
        << u"abc"_s << 2 << 2 << keys({{Qt::Key_Up, N}}) << u"abc"_s << 0 << 0;
    QTest::newRow("Ctrl+A, type") << u"abc\ndef"_s << 1 << 1 << [C] {
        QTestEventList e = keys({{Qt::Key_A, C}});
        e.addKeyClick(Qt::Key_X);
        return e;
    }() << u"x"_s << 1 << 1;
    QTest::newRow("Ctrl+Backspace")
        << u"one two"_s << 7 << 7 << keys({{Qt::Key_Backspace, C}}) << u"one "_s << 4 << 4;
    QTest::newRow("undo a deletion, redo") << u"abc"_s << 0 << 0
                                           << keys({{Qt::Key_Delete, N},
                                                    {Qt::Key_Z, C},
                                                    {Qt::Key_Z, C | S},
                                                    {Qt::Key_Z, C},
                                                    {Qt::Key_Y, C}})
                                           << u"bc"_s << 0 << 0;
    QTest::newRow("undo restores the deleted text")
        << u"abc"_s << 0 << 2 << keys({{Qt::Key_Delete, N}, {Qt::Key_Z, C}}) << u"abc"_s << 0 << 2;
}

void TextViewTest::keySequences() {
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(QTestEventList, events);
    auto view = shownView(text);
    QVERIFY(view);
    view->setSelection(static_cast<std::size_t>(anchor), static_cast<std::size_t>(caret));
    events.simulate(view.get());
    QTEST(view->toPlainText(), "textAfter");
    QTEST(static_cast<int>(view->anchor()), "anchorAfter");
    QTEST(static_cast<int>(view->caret()), "caretAfter");
}

void TextViewTest::typingIsOneUndoStep() {
    auto view = shownView(u"x"_s);
    QVERIFY(view);
    view->setCaret(1);
    QTest::keyClicks(view.get(), u"abc"_s);
    QTest::keyClick(view.get(), Qt::Key_Left);  // a caret move ends the step
    QKeyEvent chinese(QEvent::KeyPress, 0, Qt::NoModifier, u"中"_s);
    QApplication::sendEvent(view.get(), &chinese);
    QCOMPARE(view->toPlainText(), u"xab中c"_s);
    QCOMPARE(view->caret(), std::size_t{6});
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view->toPlainText(), u"xabc"_s);
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view->toPlainText(), u"x"_s);
}

void TextViewTest::tabMovesTheFocus() {
    QWidget window;
    auto* view = new TextView(&window);
    auto* other = new TextView(&window);
    other->move(0, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Tab);
    QVERIFY(other->hasFocus());
    QVERIFY(view->toPlainText().isEmpty());
    view->setTabChangesFocus(false);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Tab);
    QCOMPARE(view->toPlainText(), u"\t"_s);
}

void TextViewTest::readOnlyTakesNoEdits() {
    auto view = shownView(u"abc"_s);
    QVERIFY(view);
    view->setReadOnly(true);
    view->setCaret(3);
    QTest::keyClicks(view.get(), u"x"_s);
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);  // still selects
    QCOMPARE(view->toPlainText(), u"abc"_s);
    QCOMPARE(view->selectedText(), u"c"_s);
}

void TextViewTest::mouseSelection() {
    auto view = shownView(u"one two three\nsecond line"_s);
    QVERIFY(view);
    QWidget* area = view->viewport();
    const QPoint inTwo = view->cursorRect(5).center();
    QTest::mouseDClick(area, Qt::LeftButton, {}, inTwo);
    QCOMPARE(view->selectedText(), u"two"_s);
    // A third click soon after selects the whole line.
    QTest::mousePress(area, Qt::LeftButton, {}, inTwo);
    QTest::mouseRelease(area, Qt::LeftButton, {}, inTwo);
    QCOMPARE(view->selectedText(), u"one two three"_s);

    // Press, drag, release: the characters between; Shift+click extends.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mousePress(area, Qt::LeftButton, {}, view->cursorRect(0).center());
    QTest::mouseMove(area, view->cursorRect(3).center());
    QTest::mouseRelease(area, Qt::LeftButton, {}, view->cursorRect(3).center());
    QCOMPARE(view->selectedText(), u"one"_s);
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, view->cursorRect(7).center());
    QCOMPARE(view->selectedText(), u"one two"_s);
    // A click below the text puts the caret at its end.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(5, area->height() - 2));
    QCOMPARE(view->caret(), view->snapshot().size());
}

void TextViewTest::inputMethod() {
    auto view = shownView(u"ab"_s);
    QVERIFY(view);
    view->setCaret(1);
    const QRect before = view->cursorRect();
    QInputMethodEvent preedit(u"zhong"_s, {{QInputMethodEvent::Cursor, 5, 1, {}}});
    QApplication::sendEvent(view.get(), &preedit);
    QCOMPARE(view->toPlainText(), u"ab"_s);              // a preedit is not text yet
    QVERIFY(view->cursorRect().left() > before.left());  // drawn at the caret, caret after it
    QCOMPARE(view->inputMethodQuery(Qt::ImSurroundingText).toString(), u"ab"_s);
    QCOMPARE(view->inputMethodQuery(Qt::ImCursorPosition).toInt(), 1);
    QVERIFY(view->inputMethodQuery(Qt::ImCursorRectangle).toRectF().isValid());

    QInputMethodEvent commit;
    commit.setCommitString(u"中"_s);
    QApplication::sendEvent(view.get(), &commit);
    QCOMPARE(view->toPlainText(), u"a中b"_s);
    QCOMPARE(view->caret(), std::size_t{4});
    QCOMPARE(view->cursorRect().left(), view->cursorRect(4).left());
}

void TextViewTest::accessibility() {
    auto view = shownView(u"a中😀\nb"_s);
    QVERIFY(view);
    view->setCaret(view->snapshot().size());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view.get());
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 6);
    QCOMPARE(text->text(0, 6), u"a中😀\nb"_s);
    QCOMPARE(text->text(1, 4), u"中😀"_s);
    QCOMPARE(text->cursorPosition(), 6);
    QCOMPARE(accessible->text(QAccessible::Value), u"a中😀\nb"_s);
    text->setCursorPosition(2);
    QCOMPARE(view->caret(), std::size_t{4});
    text->setSelection(0, 1, 4);
    QCOMPARE(view->selectedText(), u"中😀"_s);
    int start = 0;
    int end = 0;
    text->selection(0, &start, &end);
    QCOMPARE(start, 1);
    QCOMPARE(end, 4);
}

namespace {

/// Text events a screen reader gets, as "insert 2 'text'", "remove ..." or "update 2 'old'
/// 'new'" (UTF-16 positions); an event of the wrong class for its type is recorded as such.
QStringList* textEvents = nullptr;

void recordTextEvent(QAccessibleEvent* event) {
    if (textEvents == nullptr) return;
    const auto quoted = [](const QString& text) -> QString { return u"'"_s + text + u"'"_s; };
    switch (event->type()) {
        case QAccessible::TextInserted:
            if (auto* e = dynamic_cast<QAccessibleTextInsertEvent*>(event))
                *textEvents << u"insert %1 "_s.arg(e->changePosition()) + quoted(e->textInserted());
            else
                *textEvents << u"TextInserted without its text"_s;
            break;
        case QAccessible::TextRemoved:
            if (auto* e = dynamic_cast<QAccessibleTextRemoveEvent*>(event))
                *textEvents << u"remove %1 "_s.arg(e->changePosition()) + quoted(e->textRemoved());
            else
                *textEvents << u"TextRemoved without its text"_s;
            break;
        case QAccessible::TextUpdated:
            if (auto* e = dynamic_cast<QAccessibleTextUpdateEvent*>(event))
                *textEvents << u"update %1 "_s.arg(e->changePosition()) + quoted(e->textRemoved()) +
                                   u" "_s + quoted(e->textInserted());
            else
                *textEvents << u"TextUpdated without its text"_s;
            break;
        default:
            break;
    }
}

}  // namespace

// A screen reader hears each edit as Qt's text edits tell it: what went, what came and where,
// in UTF-16 units. (Its bridge reads the text from the event, whatever the event's class.)
void TextViewTest::accessibleEventsTellEachEdit() {
    auto view = shownView(u"a😀c"_s);
    QVERIFY(view);
    QStringList events;
    textEvents = &events;
    const kestrune::ui::TextEventSink before = kestrune::ui::setTextEventSink(recordTextEvent);
    const auto restore = qScopeGuard([before] {
        kestrune::ui::setTextEventSink(before);
        textEvents = nullptr;
    });

    view->setCaret(5);  // after the emoji
    view->insertText(u"中"_s);
    view->setSelection(5, 8);  // the 中
    view->insertText(u"xy"_s);
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    view->selectAll();
    view->insertText(u"new"_s);
    QCOMPARE(events, (QStringList{u"insert 3 '中'"_s, u"update 3 '中' 'xy'"_s, u"remove 4 'y'"_s,
                                  u"insert 4 'y'"_s, u"update 0 'a😀xyc' 'new'"_s}));
}

void TextViewTest::dropTextAndFile() {
    auto view = shownView(u"ab"_s);
    QVERIFY(view);
    QWidget* area = view->viewport();
    const QPoint between = view->cursorRect(1).topLeft() + QPoint(0, 2);

    QMimeData text;
    text.setText(u"XY"_s);
    QDragEnterEvent enter(between, Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(area, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(between, Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(area, &drop);
    QCOMPARE(view->toPlainText(), u"aXYb"_s);

    QSignalSpy dropped(view.get(), &TextView::fileDropped);
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(u"/tmp/某个文件.txt"_s)});
    QDragEnterEvent enterFile(between, Qt::CopyAction, &file, Qt::LeftButton, {});
    QApplication::sendEvent(area, &enterFile);
    QVERIFY(enterFile.isAccepted());
    QDropEvent dropFile(between, Qt::CopyAction, &file, Qt::LeftButton, {});
    QApplication::sendEvent(area, &dropFile);
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped.at(0).at(0).toString(), u"/tmp/某个文件.txt"_s);
    QCOMPARE(view->toPlainText(), u"aXYb"_s);  // the window loads it, not the view
}

// Dropping the selection elsewhere in the view moves it in one undo step: one Ctrl+Z gives
// back the text and the selection as they were, and redo moves it again.
void TextViewTest::movingTheSelectionIsOneUndoStep() {
    auto view = shownView(u"one 二 three"_s);
    QVERIFY(view);
    const std::size_t end = view->snapshot().size();
    view->setSelection(4, 8);  // "二 "
    view->moveSelection(end);
    QCOMPARE(view->toPlainText(), u"one three二 "_s);
    QCOMPARE(view->selectedText(), u"二 "_s);
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view->toPlainText(), u"one 二 three"_s);
    QCOMPARE(view->selectionStart(), std::size_t{4});
    QCOMPARE(view->selectionEnd(), std::size_t{8});
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(view->toPlainText(), u"one three二 "_s);
    QCOMPARE(view->selectedText(), u"二 "_s);
    // Backwards, onto the start.
    view->setSelection(end, end - 4);
    view->moveSelection(0);
    QCOMPARE(view->toPlainText(), u"二 one three"_s);
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view->toPlainText(), u"one three二 "_s);
    QCOMPARE(view->selectedText(), u"二 "_s);
    // A drop inside the selection moves nothing.
    view->moveSelection(end - 2);
    QCOMPARE(view->toPlainText(), u"one three二 "_s);
}

void TextViewTest::contextMenu() {
    auto view = shownView(u"abc"_s);
    QVERIFY(view);
    view->setSelection(0, 1);
    std::unique_ptr<QMenu> menu(view->createContextMenu());
    QStringList texts;
    QStringList enabled;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        texts << action->text();
        if (action->isEnabled()) enabled << action->text();
    }
    QCOMPARE(texts, (QStringList{u"撤销"_s, u"重做"_s, u"剪切"_s, u"复制"_s, u"粘贴"_s, u"删除"_s,
                                 u"全选"_s}));
    QVERIFY(enabled.contains(u"复制"_s) && enabled.contains(u"删除"_s));
    QVERIFY(!enabled.contains(u"撤销"_s));
    for (QAction* action : menu->actions())
        if (action->text() == u"删除"_s) action->trigger();
    QCOMPARE(view->toPlainText(), u"bc"_s);
}

// The selection shows only while the view has the focus; marks (the picked match) always.
void TextViewTest::selectionHidesWithoutFocusMarksStay() {
    QWidget window;
    auto* view = new TextView(&window);
    view->resize(352, 112);
    auto* other = new TextView(&window);
    other->move(0, 120);
    view->setPlainText(u"MMMMMMMM"_s);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Highlight, QColor(0, 0, 255));
    view->setPalette(palette);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QColor markColour(255, 0, 0);
    view->setMarks({TextMark{0, 2, markColour, {}}});
    view->setSelection(4, 6);
    const auto colourAt = [&](std::size_t position) {
        const QImage image = view->viewport()->grab().toImage();
        return image.pixelColor(view->cursorRect(position).topLeft() + QPoint(1, 1));
    };
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    QCOMPARE(colourAt(4), QColor(0, 0, 255));
    QCOMPARE(colourAt(0), markColour);
    other->setFocus();
    QTRY_VERIFY(!view->hasFocus());
    QVERIFY(colourAt(4) != QColor(0, 0, 255));
    QCOMPARE(colourAt(0), markColour);
}

// A bar marks a place between characters, also the end of a line where no character stands; it
// colours no background.
void TextViewTest::barMarksAPlace() {
    auto view = shownView(u"abc\nd  ef"_s);
    QVERIFY(view);
    const QColor barColour(255, 0, 0);
    view->setMarks({TextMark{3, 3, barColour, {}, true}, TextMark{6, 6, barColour, {}, true}});
    const QImage image = view->viewport()->grab().toImage();
    for (const std::size_t place : {3u, 6u}) {
        const QRect at = view->cursorRect(place);
        QVERIFY(at.isValid());
        const QPoint middle(at.left(), at.center().y());
        QCOMPARE(image.pixelColor(middle), barColour);
        QVERIFY(image.pixelColor(middle + QPoint(4, 0)) != barColour);
    }
    const QRect plain = view->cursorRect(5);  // between the two spaces: no mark
    QVERIFY(image.pixelColor(plain.left(), plain.center().y()) != barColour);
}

void TextViewTest::marksLookAsTheLayoutDrawsThem_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("words") << u"2024-05-17 发布 1.0.0.0\n中文 😀 end"_s << u"\\w+"_s;
    QTest::newRow("across wrapped rows")
        << u"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi "
           "rho sigma tau upsilon phi chi psi omega"_s.repeated(3)
        << u"[a-z]+ [a-z]+|a   |  "_s;
    QTest::newRow("right to left") << u"abc שלום עולם def مرحبا 123 xyz"_s << u"\\S+"_s;
    QTest::newRow("clusters") << u"e\u0301e\u0301 😀😀 👍🏽 x"_s << u"\\X"_s;
}

// Marks that only colour the background are filled by the view itself, not by the layout: they
// must look exactly as the layout draws them (it draws any mark that sets the text's colour),
// over wrapped rows, right-to-left text and clusters, with the selection over them.
void TextViewTest::marksLookAsTheLayoutDrawsThem() {
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    auto view = shownView(text, {240, 160});
    QVERIFY(view);
    view->clearFocus();  // no caret
    const QByteArray bytes = text.toUtf8();
    std::vector<TextMark> marks;
    const QRegularExpression expression(pattern);
    const QColor colours[] = {QColor(255, 234, 150), QColor(150, 200, 255)};
    for (const QRegularExpressionMatch& match : expression.globalMatch(text)) {
        const auto start =
            static_cast<std::size_t>(text.left(match.capturedStart()).toUtf8().size());
        const auto end = static_cast<std::size_t>(text.left(match.capturedEnd()).toUtf8().size());
        marks.push_back({start, end, colours[marks.size() % 2], {}});
    }
    QVERIFY(marks.size() > 2);
    marks.push_back({marks[1].start, marks[2].end, QColor(40, 40, 160), QColor(255, 255, 255)});
    marks.push_back({marks[0].start, marks[0].end, QColor(200, 255, 200), {}});
    view->setMarks(marks);
    const QImage filled = view->viewport()->grab().toImage();
    for (TextMark& mark : marks)
        if (!mark.foreground.isValid()) mark.foreground = view->palette().color(QPalette::Text);
    view->setMarks(marks);
    const QImage byLayout = view->viewport()->grab().toImage();
    QCOMPARE(filled.size(), byLayout.size());
    // Below the last row only ink of tall glyphs shows, which the layout clips while it draws
    // any range.
    const QRect end = view->cursorRect(view->snapshot().size());
    const int bottom = end.isNull() ? filled.height() - 1 : end.bottom();
    int differ = 0;
    for (int y = 0; y <= bottom; ++y)
        for (int x = 0; x < filled.width(); ++x)
            differ += filled.pixel(x, y) != byLayout.pixel(x, y);
    QCOMPARE(differ, 0);
}

// Each line in sight is drawn, not only the first: a mark over the whole text shows at the start
// of every line, before and after scrolling.
void TextViewTest::everyRowInSightIsDrawn() {
    auto view = shownView(u"      \n"_s.repeated(40));  // no glyph covers the marks
    QVERIFY(view);
    const QColor markColour(255, 0, 0);
    view->setMarks({TextMark{0, view->snapshot().size(), markColour, {}}});
    const auto checkRowsInSight = [&] {
        const QImage image = view->viewport()->grab().toImage();
        int rows = 0;
        for (std::size_t line = 0; line < 40; ++line) {
            const QRect caret = view->cursorRect(view->snapshot().line_start(line));
            const QPoint place = caret.topLeft() + QPoint(2, 2);
            if (caret.isNull() || place.y() + 6 > image.height()) continue;  // not in sight
            ++rows;
            if (image.pixelColor(place) != markColour) return -1 - static_cast<int>(line);
        }
        return rows;
    };
    const int first = checkRowsInSight();
    QVERIFY2(first >= 3, qPrintable(QString::number(first)));
    view->verticalScrollBar()->setValue(20);
    const int later = checkRowsInSight();
    QVERIFY2(later >= 3, qPrintable(QString::number(later)));
}

// A mark across wrapped rows colours each of its characters and none beside it.
void TextViewTest::markCoversItsRangeOnly() {
    auto view = shownView(u". "_s.repeated(150));  // no glyph reaches the top of a row
    QVERIFY(view);
    const QColor markColour(255, 0, 0);
    view->setMarks({TextMark{30, 250, markColour, {}}});
    const QImage image = view->viewport()->grab().toImage();
    const auto marked = [&](std::size_t position) {
        return image.pixelColor(view->cursorRect(position).topLeft() + QPoint(1, 2)) == markColour;
    };
    QVERIFY(view->cursorRect(30).top() < view->cursorRect(249).top());  // it wraps
    for (std::size_t position = 0; position < 300; position += 1) {
        const QRect at = view->cursorRect(position);
        if (at.isNull() || at.bottom() >= image.height()) continue;
        // The space a row wraps after stands past the row's width; Qt fills no background there.
        if (view->cursorRect(position + 1).top() != at.top()) continue;
        QVERIFY2(marked(position) == (position >= 30 && position < 250),
                 qPrintable(QString::number(position)));
    }
}

void TextViewTest::largePasteGoesInWhole() {
    auto view = shownView(u"<>"_s);
    QVERIFY(view);
    QString big;
    for (int i = 0; i < 60000; ++i) big += u"第%1行\r\n"_s.arg(i);
    QGuiApplication::clipboard()->setText(big);
    view->setCaret(1);
    QSignalSpy pasting(view.get(), &TextView::pasting);
    QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(pasting.size(), 2, 10000);
    big.replace(u"\r\n"_s, u"\n"_s);
    QCOMPARE(view->toPlainText(), u"<"_s + big + u">"_s);
    QCOMPARE(view->snapshot().line_count(), std::size_t{60001});
    QCOMPARE(view->caret(), view->snapshot().size() - 1);
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view->toPlainText(), u"<>"_s);
}

void TextViewTest::millionLinesLayOutOnlyWhatIsInSight() {
    auto view = shownView();
    QVERIFY(view);
    const std::size_t before = view->layoutsBuilt();
    view->assign(document::text_snapshot::from_text(manyLines(1'000'000)));
    view->viewport()->repaint();
    QVERIFY2(view->layoutsBuilt() - before < 50, qPrintable(QString::number(view->layoutsBuilt())));
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
    view->viewport()->repaint();
    QCOMPARE(view->visibleRange().second, view->snapshot().size());
    QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
    QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
    const std::size_t atTop = view->layoutsBuilt();
    for (int i = 0; i < 50; ++i) QTest::keyClick(view.get(), Qt::Key_PageDown);
    view->viewport()->repaint();
    QVERIFY2(view->layoutsBuilt() - atTop < 1000,
             qPrintable(QString::number(view->layoutsBuilt())));
    // 50 pages of rows down, the caret on a row in sight.
    const std::size_t line = view->snapshot().line_of(view->caret());
    QVERIFY2(line >= 50 * 5 && line <= 50 * 8, qPrintable(QString::number(line)));
    const auto [first, end] = view->visibleRange();
    QVERIFY(first <= view->caret() && view->caret() <= end);
}

void TextViewTest::longLineLaysOutOnlyWhatIsInSight() {
    auto view = shownView();
    QVERIFY(view);
    std::string line;
    line.reserve(30u << 20);
    while (line.size() < (30u << 20)) line += "一段很长的文字 with words ";
    const std::size_t size = line.size();
    view->assign(document::text_snapshot::from_text(std::move(line)));
    const std::size_t before = view->layoutsBuilt();
    view->viewport()->repaint();
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
    view->viewport()->repaint();
    QCOMPARE(view->caret(), size);
    QVERIFY2(view->layoutsBuilt() - before < 20, qPrintable(QString::number(view->layoutsBuilt())));
    QCOMPARE(view->visibleRange().second, size);
    // Dragging the bar to the middle shows the middle of the line.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    const auto [first, end] = view->visibleRange();
    QVERIFY2(first > size / 3 && end < 2 * size / 3, qPrintable(QString::number(first)));
    QVERIFY(view->layoutsBuilt() - before < 40);
    QTest::keyClicks(view.get(), u"x"_s);  // an edit lays out again only what is in sight
    QCOMPARE(view->snapshot().size(), size + 1);
}

// The bar moved by the user stays where it was put; the view follows it.
void TextViewTest::scrollBarFollowsThePointer() {
    auto view = shownView();
    QVERIFY(view);
    view->assign(document::text_snapshot::from_text(manyLines(100'000)));
    QScrollBar* bar = view->verticalScrollBar();
    QVERIFY(bar->maximum() > 90'000);
    bar->setSliderDown(true);
    for (const int value : {bar->maximum() / 4, bar->maximum() / 2, bar->maximum() - 3}) {
        bar->setSliderPosition(value);
        view->viewport()->repaint();
        QCOMPARE(bar->value(), value);
        const std::size_t line = view->snapshot().line_of(view->visibleRange().first);
        QVERIFY2(std::abs(static_cast<long>(line) - value) < 1000,
                 qPrintable(QString::number(line)));
    }
    bar->setSliderDown(false);
    // Wheel and keys scroll by whole rows.
    const std::size_t top = view->visibleRange().first;
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(view->snapshot().line_of(view->visibleRange().first) + 1,
             view->snapshot().line_of(top));
}

// Wide characters wrap at fewer bytes a row than the font's average width suggests, so the
// first estimate of the rows is far off. It is corrected from the rows laid out, but never
// while the bar is dragged: the handle stays where the pointer puts it, and the view only
// goes on down while it is dragged down.
void TextViewTest::scrollBarEstimateIsRefinedNeverUnderThePointer() {
    QString text;
    for (int i = 0; i < 600; ++i) text += QString(300, u'中') + u"\n"_s;
    auto view = shownView(text);
    QVERIFY(view);
    QScrollBar* bar = view->verticalScrollBar();
    const int firstMaximum = bar->maximum();
    const int trueMaximum = static_cast<int>(view->countRows()) - bar->pageStep();
    bar->setSliderDown(true);
    std::size_t top = view->visibleRange().first;
    for (int value = 0; value <= firstMaximum; value += firstMaximum / 40) {
        bar->setSliderPosition(value);
        view->viewport()->repaint();
        QCoreApplication::processEvents();  // the estimate's refinement after the paint
        QCOMPARE(bar->maximum(), firstMaximum);
        QCOMPARE(bar->value(), value);
        const std::size_t now = view->visibleRange().first;
        QVERIFY2(now >= top, qPrintable(u"%1 after %2"_s.arg(now).arg(top)));
        top = now;
    }
    bar->setSliderDown(false);
    QCoreApplication::processEvents();
    // Let go, the estimate has come closer to the rows there are, and the view stayed put.
    QVERIFY2(std::abs(bar->maximum() - trueMaximum) < std::abs(firstMaximum - trueMaximum) / 2,
             qPrintable(u"%1 rows estimated first, %2 now, %3 true"_s.arg(firstMaximum)
                            .arg(bar->maximum())
                            .arg(trueMaximum)));
    QCOMPARE(view->visibleRange().first, top);
}

void TextViewTest::wrapsAtTheWidth() {
    auto view = shownView(QString(200, u'a') + u" "_s + QString(10, u'b'));
    QVERIFY(view);
    QVERIFY(view->countRows() > 3);
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Narrower, more rows; the caret follows at the end.
    const std::size_t rows = view->countRows();
    view->resize(200, 112);
    QVERIFY(view->countRows() > rows);
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
    QVERIFY(view->cursorRect().isValid());
    QVERIFY(view->viewport()->rect().contains(view->cursorRect().center()));
}

// An edit lays out again only the segments it may have changed, and what is kept agrees with
// a view that lays the same text out afresh.
void TextViewTest::editsKeepTheLayoutBeforeThem() {
    QString text;
    for (int i = 0; i < 80; ++i) text += u"line %1\n"_s.arg(i);
    auto view = shownView(text);
    QVERIFY(view);
    view->setCaret(view->snapshot().size());
    (void)view->countRows();
    const std::size_t before = view->layoutsBuilt();
    QTest::keyClicks(view.get(), u"x"_s);
    QVERIFY2(view->layoutsBuilt() - before < 5,
             qPrintable(QString::number(view->layoutsBuilt() - before)));

    // A long line of words, edited near a segment boundary and at its start.
    QString words;
    while (words.size() < 20000) words += u"words "_s;
    view->setPlainText(words + u"中文\nend"_s);
    (void)view->countRows();
    const auto agreesWithAFreshView = [&view] {
        auto fresh = shownView(view->toPlainText());
        QVERIFY(fresh);
        const std::size_t end = view->snapshot().size();
        for (const std::size_t position : {std::size_t{0}, std::size_t{4096}, end}) {
            view->ensureVisible(position, position);
            fresh->ensureVisible(position, position);
            QCOMPARE(view->visibleRange(), fresh->visibleRange());
        }
        for (std::size_t position = 8150; position < 8250; ++position) {
            view->ensureVisible(position, position);
            fresh->ensureVisible(position, position);
            QCOMPARE(view->cursorRect(position), fresh->cursorRect(position));
        }
        QCOMPARE(view->countRows(), fresh->countRows());
    };
    // The boundary near 8192 follows the space at 8189; a space typed at 8191 moves it.
    view->setCaret(8191);
    QTest::keyClicks(view.get(), u" a"_s);
    agreesWithAFreshView();
    view->setCaret(2);
    QTest::keyClick(view.get(), Qt::Key_Delete);
    agreesWithAFreshView();
}

// A long line is laid out in segments of about 4 KB. A grapheme cluster across the nominal
// cut stays whole, however long: one Right or Left steps over it, and Backspace takes it all.
void TextViewTest::clusterAcrossASegmentBoundaryStaysWhole() {
    QString family = u"\U0001F469"_s;  // twelve people joined by ZWJ: 81 bytes
    for (int i = 0; i < 11; ++i) family += u"\u200D\U0001F468"_s;
    const QString clusters[] = {
        u"\U0001F44D\U0001F3FD"_s,                        // emoji with a skin tone
        u"e\u0301\u0323\u0302"_s,                         // a letter with combining marks
        u"\U0001F469\u200D\U0001F469\u200D\U0001F467"_s,  // a family joined by ZWJ
        u"\U0001F1E8\U0001F1F3"_s,                        // a flag: two regional indicators
        u"\u1100\u1161\u11A8"_s,                          // a Hangul syllable as jamo
        family,
        u"e"_s + QString(300, u'\u0301'),   // 601 bytes of marks
        u"e"_s + QString(3000, u'\u0301'),  // 6001 bytes: longer than a segment
    };
    auto view = shownView();
    QVERIFY(view);
    for (const QString& cluster : clusters) {
        const QByteArray bytes = cluster.toUtf8();
        // Every cut for a short cluster; for a long one near its ends and in its middle.
        QList<qsizetype> cuts;
        for (qsizetype before = 1; before < bytes.size(); ++before)
            if ((bytes.size() < 32 || before < 8 || before > bytes.size() - 8 ||
                 before == bytes.size() / 2 || before == bytes.size() / 2 + 1) &&
                before < 4096)
                cuts << before;
        for (const qsizetype before : cuts) {
            if ((static_cast<unsigned char>(bytes[before]) & 0xC0) == 0x80) continue;
            // `before` bytes of the cluster lie before the cut at 4096, the rest after it.
            const qsizetype start = 4096 - before;
            view->setPlainText(QString(start, u'a') + cluster + u"b"_s);
            const auto end = static_cast<std::size_t>(start + bytes.size());
            const QString where =
                u"a cluster of %1 bytes cut after %2"_s.arg(bytes.size()).arg(before);
            view->setCaret(static_cast<std::size_t>(start));
            QTest::keyClick(view.get(), Qt::Key_Right);
            QVERIFY2(view->caret() == end, qPrintable(where));
            QTest::keyClick(view.get(), Qt::Key_Left);
            QVERIFY2(view->caret() == static_cast<std::size_t>(start), qPrintable(where));
            view->setCaret(end);
            QTest::keyClick(view.get(), Qt::Key_Backspace);
            QVERIFY2(view->toPlainText() == QString(start, u'a') + u"b"_s, qPrintable(where));
        }
    }
}

void TextViewTest::positionsAndRectsAgree() {
    auto view = shownView(u"ab中😀c\nxyz"_s);
    QVERIFY(view);
    for (const std::size_t position : {0, 1, 2, 5, 9, 10, 11, 14}) {
        const QRect rect = view->cursorRect(position);
        QVERIFY2(rect.isValid(), qPrintable(QString::number(position)));
        QCOMPARE(view->positionAt(rect.center()), position);
    }
    // The character under a point: the one whose cell holds it.
    QCOMPARE(view->characterAt(view->cursorRect(2).center() + QPoint(2, 0)),
             std::optional<std::size_t>(2));
    QCOMPARE(view->characterAt(view->cursorRect(9).center() + QPoint(40, 0)), std::nullopt);
}

void TextViewTest::lineBreaksBecomeLineFeeds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("held");
    QTest::newRow("none") << u"中文 text"_s << QByteArray("\xe4\xb8\xad\xe6\x96\x87 text");
    QTest::newRow("CR LF") << u"a\r\nb\r\n"_s << QByteArray("a\nb\n");
    QTest::newRow("lone CR") << u"a\rb\r"_s << QByteArray("a\nb\n");
    QTest::newRow("CR then CR LF") << u"\r\r\nx"_s << QByteArray("\n\nx");
    QTest::newRow("LF CR") << u"a\n\rb"_s << QByteArray("a\n\nb");
}

void TextViewTest::lineBreaksBecomeLineFeeds() {
    QFETCH(QString, text);
    QFETCH(QByteArray, held);
    QCOMPARE(QByteArray::fromStdString(kestrune::ui::TextDocument::documentText(text)), held);
}

// A paste is converted from UTF-16 by our own pass, sixteen units at a time while they are
// ASCII. Random texts of every kind of unit, at every place in a block, give the bytes Qt's
// converter gives (after the line breaks become LF and an unpaired surrogate U+FFFD, where Qt
// writes '?') and a snapshot whose counts agree.
void TextViewTest::pastedTextAgreesWithQtsConversion() {
    const char16_t alphabet[] = {u'a', u' ', u'\n', u'\r', u'é', u'中', 0xD83D, 0xDE00, u'z'};
    std::mt19937 random(2026);
    for (int round = 0; round < 60; ++round) {
        QString text;
        const int length = round < 50 ? round * 7 : 40000 + round * 1000;
        for (int i = 0; i < length; ++i) {
            // Mostly ASCII runs, as in ordinary text, so that whole blocks are plain.
            const auto pick = random() % 100;
            text += QChar(pick < 80 ? alphabet[pick % 3] : alphabet[pick % std::size(alphabet)]);
        }
        QString expected = text;
        expected.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
        for (qsizetype i = 0; i < expected.size(); ++i) {  // an unpaired surrogate: U+FFFD
            if (expected[i].isHighSurrogate() && i + 1 < expected.size() &&
                expected[i + 1].isLowSurrogate())
                ++i;
            else if (expected[i].isSurrogate())
                expected[i] = QChar::ReplacementCharacter;
        }
        const QByteArray bytes = expected.toUtf8();
        const std::string held = kestrune::ui::TextDocument::documentText(text);
        QCOMPARE(QByteArray::fromStdString(held), bytes);
        const document::text_snapshot pasted = document::text_snapshot::from_utf16(
            {QStringView(text).utf16(), static_cast<std::size_t>(text.size())});
        QCOMPARE(pasted.text(), held);
        QCOMPARE(pasted.line_count(), static_cast<std::size_t>(expected.count(u'\n') + 1));
        QCOMPARE(pasted.utf16_size(), static_cast<std::size_t>(expected.size()));
        const std::size_t line = pasted.line_count() / 2;
        QCOMPARE(pasted.line_start(line),
                 document::text_snapshot::from_text(held).line_start(line));
    }
}

QTEST_MAIN(TextViewTest)
#include "text_view_test.moc"
