// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "replace_page.h"

#include <sys/resource.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <string>

#include "background_job.h"
#include "code_page.h"
#include "window_fixture.h"
#include "workbench.h"

using kestrune::ui::ReplacePage;
using kestrune::ui::test::Window;

class ReplacePageTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheReplacedText();
    void failedSaveLeavesNoFile();
    void saveOutOfMemoryIsShown();
    void pickShowsItsReplacement();
    void resultScrollsWithTheTextBox();
    void marksEveryReplacementInSight();
    void refusesATooLargeResult();
    void codeTabCarriesTheReplacement();
};

namespace {

/// Waits until the page shows the result of what it was given last.
void finish(ReplacePage* page) {
    QTRY_VERIFY_WITH_TIMEOUT(!page->busy(), 10000);
}

/// A workbench with the replace page, `text` in the text box, `pattern` run and `format` shown.
ReplacePage* replaceIn(Window& w, const QString& text, const QString& pattern,
                       const QString& format) {
    ReplacePage* page = kestrune::ui::installReplacePage(*w.window);
    w.window->workbench().setActive(true);
    w.textBox()->setPlainText(text);
    w.patternBox()->setPlainText(pattern);
    w.finishRun();
    page->formatBox()->setText(format);
    finish(page);
    return page;
}

/// The result's bytes [start, end).
std::string resultBytes(ReplacePage* page, std::size_t start, std::size_t end) {
    return page->resultView()->snapshot().text(start, end - start);
}

/// True when bytes [start, end) of `view`'s text are in sight.
bool inSight(kestrune::ui::TextView* view, std::size_t start, std::size_t end) {
    const auto [from, to] = view->visibleRange();
    return from <= start && end <= to;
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

// A save that runs out of memory on its worker says so, leaves no file, and the next one works.
void ReplacePageTest::saveOutOfMemoryIsShown() {
    Window w;
    ReplacePage* page =
        replaceIn(w, QStringLiteral("a1 b2"), QStringLiteral("\\d"), QStringLiteral("<$&>"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("结果.txt"));
    QSignalSpy ended(page, &ReplacePage::saveEnded);
    kestrune::ui::BackgroundJob::failNextJob();
    page->saveTo(path);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
    QCOMPARE(page->errorLine()->text(), QStringLiteral("保存失败：内存不足"));
    QVERIFY(page->errorLine()->isVisibleTo(page));
    QVERIFY(!QFile::exists(path));

    page->saveTo(path);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 10000);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("a<1> b<2>"));
}

// A match picked in the list or with F3 shows its own replacement: drawn as the picked one
// (last, in the selection colour), brought into sight, and named on the count line.
void ReplacePageTest::pickShowsItsReplacement() {
    Window w;
    QString text;
    for (int i = 0; i < 2000; ++i) text += QStringLiteral("项 %1 值 %2\n").arg(i).arg(i * 7);
    ReplacePage* page = replaceIn(w, text, QStringLiteral("值 (\\d+)"), QStringLiteral("<$1>"));
    kestrune::ui::TextView* result = page->resultView();
    const QColor picked = result->palette().color(QPalette::Active, QPalette::Highlight);
    for (const int row : {1500, 1501}) {
        if (row == 1500)
            w.clickLine(row);
        else
            QTest::keyClick(w.window.get(), Qt::Key_F3);
        QCOMPARE(page->pickedReplacement(), row);
        const kestrune::ui::TextMark mark = result->marks().back();
        QCOMPARE(mark.background, picked);
        QCOMPARE(resultBytes(page, mark.start, mark.end), "<" + std::to_string(row * 7) + ">");
        QVERIFY(inSight(result, mark.start, mark.end));
        QCOMPARE(page->countLine()->text(),
                 QStringLiteral("共替换 2000 处；选中的是第 %1 处，在结果第 %1 行").arg(row + 1));
    }

    // Only the first match replaced: a later pick has no replacement, and says so.
    page->scopeBox()->setCurrentIndex(1);
    finish(page);
    w.clickLine(3);
    QCOMPARE(page->pickedReplacement(), -1);
    QCOMPARE(page->countLine()->text(),
             QStringLiteral("共替换 1 处；选中的第 4 个匹配没有替换（仅第一处）"));
}

// Scrolling the text box scrolls the result to the corresponding line, though the replacements
// change the lines' lengths; scrolling the result leaves the text box where it is; once the
// text is edited the lines no longer correspond and the result stays put.
void ReplacePageTest::resultScrollsWithTheTextBox() {
    Window w;
    QString text;
    for (int i = 0; i < 3000; ++i) text += QStringLiteral("第 %1 行：数 %2\n").arg(i).arg(i * 13);
    ReplacePage* page = replaceIn(w, text, QStringLiteral("\\d+"), QStringLiteral("[$&$&]"));
    kestrune::ui::TextView* box = w.textBox();
    kestrune::ui::TextView* result = page->resultView();
    const auto topLine = [](kestrune::ui::TextView* view) {
        return view->snapshot().line_of(view->visibleRange().first);
    };
    for (const std::size_t line : {2000U, 700U, 1500U}) {
        box->scrollToPosition(box->snapshot().line_start(line));
        QCOMPARE(topLine(result), line);
    }
    // At the end both show their last lines.
    box->scrollToPosition(box->snapshot().size());
    QCOMPARE(result->visibleRange().second, result->snapshot().size());
    box->scrollToPosition(box->snapshot().line_start(1200));
    const std::size_t boxTop = box->visibleRange().first;
    result->scrollToPosition(result->snapshot().line_start(100));
    QCOMPARE(box->visibleRange().first, boxTop);
    QCOMPARE(topLine(result), std::size_t{100});

    box->insertText(QStringLiteral("改"));
    box->scrollToPosition(box->snapshot().line_start(2500));
    QCOMPARE(topLine(result), std::size_t{100});
}

// Every replacement in sight is marked, however many there are: past the 100 000th too.
void ReplacePageTest::marksEveryReplacementInSight() {
    Window w;
    QString text;
    for (int i = 0; i < 15000; ++i) text += QStringLiteral("x x x x x x x x x x\n");
    ReplacePage* page = replaceIn(w, text, QStringLiteral("x"), QStringLiteral("<$&>"));
    QCOMPARE(page->countLine()->text(), QStringLiteral("共替换 150000 处"));
    kestrune::ui::TextView* result = page->resultView();
    // Replacement 4 of line 12345 is replacement 123454; each result line is 40 bytes.
    const std::size_t start = 12345 * 40 + 4 * 4;
    result->ensureVisible(start, start + 3);
    QVERIFY(inSight(result, start, start + 3));
    const auto& marks = result->marks();
    const auto found = std::find_if(marks.begin(), marks.end(), [start](const auto& mark) {
        return mark.start == start && mark.end == start + 3;
    });
    QVERIFY(found != marks.end());
    QCOMPARE(resultBytes(page, found->start, found->end), std::string("<x>"));
    // Every replacement in sight, and nothing else.
    const auto [from, to] = result->visibleRange();
    const std::string shown = resultBytes(page, from, to);
    std::size_t inView = 0;
    for (std::size_t at = shown.find('<'); at != std::string::npos; at = shown.find('<', at + 1))
        ++inView;
    QCOMPARE(marks.size(), inView);
}

// $' over every character comes to a terabyte: refused at once with a message, the text kept,
// and the page still makes the next result.
void ReplacePageTest::refusesATooLargeResult() {
    Window w;
    const QString text(20000, QLatin1Char('a'));
    ReplacePage* page = replaceIn(w, text, QStringLiteral("a"), QStringLiteral("b"));
    QCOMPARE(page->resultView()->toPlainText(), QString(20000, QLatin1Char('b')));

    page->formatBox()->setText(QStringLiteral("$'").repeated(5000));
    finish(page);
    QCOMPARE(page->errorLine()->text(),
             QStringLiteral("替换结果太大（超过 1024 MB），未生成；请缩小范围或改用命令行 "
                            "regex-findall --replace"));
    QVERIFY(page->errorLine()->isVisibleTo(page));
    QCOMPARE(page->resultView()->toPlainText(), QString());
    QCOMPARE(w.textBox()->toPlainText(), text);

    page->formatBox()->setText(QStringLiteral("c"));
    finish(page);
    QVERIFY(!page->errorLine()->isVisibleTo(page));
    QCOMPARE(page->resultView()->toPlainText(), QString(20000, QLatin1Char('c')));
}

// The 代码 tab's code replaces with the format written in the 替换 tab, follows it as it changes,
// and only matches again once the format is cleared.
void ReplacePageTest::codeTabCarriesTheReplacement() {
    Window w;
    auto* code = w.window->findChild<kestrune::ui::CodePage*>();
    QVERIFY(code);
    ReplacePage* page =
        replaceIn(w, QStringLiteral("2026-12-16"), QStringLiteral("(\\d+)-(\\d+)-(\\d+)"),
                  QStringLiteral("$3/$2/$1"));
    const auto codeText = [code] { return code->codeView()->toPlainText(); };
    QVERIFY(codeText().contains(QStringLiteral("boost::u32regex_replace")));
    QVERIFY(codeText().contains(QStringLiteral("R\"re($3/$2/$1)re\"")));
    page->formatBox()->setText(QStringLiteral("<$0>"));
    QVERIFY(codeText().contains(QStringLiteral("R\"re(<$0>)re\"")));
    page->formatBox()->clear();
    QVERIFY(!codeText().contains(QStringLiteral("replace_all")));
    QVERIFY(codeText().contains(QStringLiteral("boost::make_u32regex")));
}

QTEST_MAIN(ReplacePageTest)
#include "replace_page_test.moc"
