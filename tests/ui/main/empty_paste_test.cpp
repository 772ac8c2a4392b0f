// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// A paste key in the pattern box with nothing on the clipboard, on a real X server (Qt 6.4's
// text box crashed there); a paste with text still goes in.
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTest>

#include "main_layout.h"

using namespace Qt::StringLiterals;
using kestrune::ui::buildMainControls;

class EmptyPasteTest : public QObject {
    Q_OBJECT

private slots:
    void pasteKeys_data() {
        QTest::addColumn<QKeyCombination>("key");
        QTest::newRow("Ctrl+V") << QKeyCombination(Qt::ControlModifier, Qt::Key_V);
        QTest::newRow("Shift+Insert") << QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert);
    }

    void pasteKeys() {
        QFETCH(QKeyCombination, key);
        QWidget window;
        const auto controls = buildMainControls(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPlainTextEdit* box = controls.patternBox;
        box->setPlainText(u"a+"_s);
        box->moveCursor(QTextCursor::End);
        box->setFocus();

        QGuiApplication::clipboard()->clear();
        QTest::keyClick(box, key.key(), key.keyboardModifiers());
        QCOMPARE(box->toPlainText(), u"a+"_s);

        QGuiApplication::clipboard()->setText(u"中b"_s);
        QTest::keyClick(box, key.key(), key.keyboardModifiers());
        QCOMPARE(box->toPlainText(), u"a+中b"_s);
    }
};

QTEST_MAIN(EmptyPasteTest)
#include "empty_paste_test.moc"
