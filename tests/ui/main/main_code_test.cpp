// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The workbench's 代码 tab follows the pattern box and the options: the code for the chosen
// engine, what that engine reads differently, and a button that copies the code.
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "code_page.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;
using kestrune::ui::CodePage;
using kestrune::ui::test::Window;

class MainCodeTest : public QObject {
    Q_OBJECT

private slots:
    void followsThePatternAndTheEngine();
};

namespace {

QStringList differences(const CodePage& page) {
    QStringList texts;
    for (int row = 0; row < page.differenceList()->count(); ++row)
        texts << page.differenceList()->item(row)->text();
    return texts;
}

}  // namespace

void MainCodeTest::followsThePatternAndTheEngine() {
    Window w;
    auto* page = w.window->findChild<CodePage*>(u"代码"_s);
    QVERIFY(page);
    w.textBox()->setPlainText(u"ab 中文"_s);
    w.patternBox()->setPlainText(u"(?<=a)b"_s);
    w.finishRun();

    // Boost: the pattern as this program compiles it.
    QTRY_VERIFY(page->codeView()->toPlainText().contains(u"R\"re((?<=a)b)re\""_s));
    QVERIFY(page->codeView()->toPlainText().contains(u"boost::make_u32regex"_s));
    QVERIFY(page->copyButton()->isEnabled());
    QTest::mouseClick(page->copyButton(), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), page->codeView()->toPlainText());

    // std::regex has no lookbehind: no code, and the reason.
    page->engineChooser()->setCurrentIndex(1);
    QVERIFY(page->codeView()->toPlainText().isEmpty());
    QVERIFY(!page->copyButton()->isEnabled());
    QVERIFY(differences(*page).join(u'\n').contains(u"后行断言"_s));

    // A new pattern and the case option reach the page.
    w.patternBox()->setPlainText(u"ab"_s);
    w.finishRun();
    QTRY_VERIFY(page->codeView()->toPlainText().contains(u"R\"re(ab)re\""_s));
    QVERIFY(!page->codeView()->toPlainText().contains(u"icase"_s));
    QTest::mouseClick(w.button(kestrune::ui::control::case_button), Qt::LeftButton);
    w.finishRun();
    QTRY_VERIFY(page->codeView()->toPlainText().contains(u"std::regex::icase"_s));
    QVERIFY(page->copyButton()->isEnabled());
}

QTEST_MAIN(MainCodeTest)
#include "main_code_test.moc"
