// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "replace_page.h"

#include <sys/resource.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <csignal>

#include "window_fixture.h"
#include "workbench.h"

using kestrune::ui::ReplacePage;
using kestrune::ui::test::Window;

class ReplacePageTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheReplacedText();
    void failedSaveLeavesNoFile();
};

namespace {

/// Waits until the page shows the result of what it was given last.
void finish(ReplacePage* page) {
    QTRY_VERIFY_WITH_TIMEOUT(!page->busy(), 10000);
}

}  // namespace

// Typed in the workbench: a pattern, a text and a format give the replaced text, marked and
// counted; the toggle, a format fault and putting the result into the text box.
void ReplacePageTest::showsTheReplacedText() {
    Window w;
    ReplacePage* page = kestrune::ui::installReplacePage(*w.window);
    QVERIFY(page);
    w.window->workbench().setActive(true);
    w.textBox()->setPlainText(QStringLiteral("日期 2026-12-16，又 1999-01-02。"));
    QTest::keyClicks(w.patternBox(), QStringLiteral("(\\d{4})-(\\d\\d)-(\\d\\d)"));
    w.finishRun();
    QTest::keyClicks(page->formatBox(), QStringLiteral("$3/$2/$1"));
    finish(page);
    const QString result = QStringLiteral("日期 16/12/2026，又 02/01/1999。");
    QCOMPARE(page->resultView()->toPlainText(), result);
    QCOMPARE(page->countLine()->text(), QStringLiteral("共替换 2 处"));
    const auto& marks = page->resultView()->marks();
    QCOMPARE(marks.size(), std::size_t{2});
    const std::string bytes = result.toStdString();
    QCOMPARE(bytes.substr(marks[1].start, marks[1].end - marks[1].start),
             std::string("02/01/1999"));

    page->scopeBox()->setCurrentIndex(1);
    finish(page);
    QCOMPARE(page->resultView()->toPlainText(), QStringLiteral("日期 16/12/2026，又 1999-01-02。"));
    QCOMPARE(page->countLine()->text(), QStringLiteral("共替换 1 处"));

    page->formatBox()->setText(QStringLiteral("中$9"));
    finish(page);
    QVERIFY(page->errorLine()->isVisibleTo(page));
    QCOMPARE(page->errorLine()->text(),
             QStringLiteral("替换格式错误：表达式没有第 9 组（共 3 组）（第 2 个字符起）"));
    QCOMPARE(page->resultView()->toPlainText(), QString());

    page->formatBox()->setText(QStringLiteral("\\U$+"));
    page->scopeBox()->setCurrentIndex(0);
    finish(page);
    QVERIFY(!page->errorLine()->isVisibleTo(page));
    QCOMPARE(page->resultView()->toPlainText(), QStringLiteral("日期 16，又 02。"));
    const QString before = w.textBox()->toPlainText();
    for (auto* button : page->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("用结果替换文本")) button->click();
    }
    QCOMPARE(w.textBox()->toPlainText(), page->resultView()->toPlainText());
    w.textBox()->undo();
    QCOMPARE(w.textBox()->toPlainText(), before);
}

// A write that fails after the file was opened (the file size limit) leaves no file at all.
void ReplacePageTest::failedSaveLeavesNoFile() {
    Window w;
    ReplacePage* page = kestrune::ui::installReplacePage(*w.window);
    QString text;
    for (int i = 0; i < 20000; ++i) text += QStringLiteral("词 %1\n").arg(i);
    w.textBox()->setPlainText(text);
    QTest::keyClicks(w.patternBox(), QStringLiteral("\\d+"));
    w.finishRun();
    page->formatBox()->setText(QStringLiteral("<$&>"));
    finish(page);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("结果.txt"));
    QSignalSpy ended(page, &ReplacePage::saveEnded);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 8192;
    setrlimit(RLIMIT_FSIZE, &small);
    page->saveTo(path);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
    setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(!ended.at(0).at(0).toString().isEmpty());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

    page->saveTo(path);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 10000);
    QCOMPARE(ended.at(1).at(0).toString(), QString());
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(saved.readAll()), page->resultView()->toPlainText());
}

QTEST_MAIN(ReplacePageTest)
#include "replace_page_test.moc"
