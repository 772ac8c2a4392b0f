// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cases_page.h"

#include <cases/cases_file.h>

#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include "case_text_delegate.h"
#include "cases_model.h"
#include "window_fixture.h"
#include "workbench.h"

namespace kestrune::ui::test {

using namespace Qt::StringLiterals;

class CasesPageTest : public QObject {
    Q_OBJECT

private:
    // The table as shown, one line per row: the verdict, the text and the failing part.
    static QStringList shownRows(const CasesPage& page) {
        QStringList rows;
        const QAbstractItemModel* shown = page.table()->model();
        for (int row = 0; row < shown->rowCount(); ++row) {
            QStringList cells;
            for (const int column : {CasesModel::Verdict, CasesModel::Text, CasesModel::Found})
                cells << shown->index(row, column).data().toString();
            rows << cells.join(u'|');
        }
        return rows;
    }

    // Adds a case as the user does: 添加, the text put into the cell's editor and Enter; the
    // expectation picked.
    static void addCase(CasesPage& page, const QString& text, cases::expectation kind,
                        const QString& group = {}, const QString& expected = {}) {
        // The last case's editor is deleted once back in the event loop.
        QTRY_VERIFY(!page.table()->viewport()->findChild<CaseTextEditor*>());
        page.findChild<QPushButton*>(u"addCase"_s)->click();
        auto* editor = page.table()->viewport()->findChild<CaseTextEditor*>();
        QVERIFY(editor);
        editor->insertPlainText(text);  // as an input method commits it (keyClicks: Latin-1)
        QTest::keyClick(editor, Qt::Key_Return);
        // The new case is the last in the user's order, wherever the table shows it.
        CasesModel* shown = &page.model();
        const int row = shown->rowCount() - 1;
        // The view commits an editor's text once back in the event loop.
        QTRY_COMPARE(shown->index(row, CasesModel::Text).data(Qt::EditRole).toString(), text);
        QVERIFY(shown->setData(shown->index(row, CasesModel::Expectation), static_cast<int>(kind)));
        if (kind == cases::expectation::group_equals) {
            QVERIFY(shown->setData(shown->index(row, CasesModel::Group), group));
            QVERIFY(shown->setData(shown->index(row, CasesModel::Expected), expected));
        }
    }

    // The page in the workbench's side panel, shown.
    static CasesPage* shownPage(Window& w) {
        CasesPage* page = installCasesPage(*w.window);
        w.window->workbench().setActive(true);
        w.window->workbench().toolPanel()->setCurrentWidget(page);
        return page;
    }

private slots:
    // The main path: cases judged as the pattern is typed, failures first with what was found.
    void casesPassOrFailAsThePatternIsTyped() {
        Window w;
        CasesPage* page = shownPage(w);
        QTabWidget* panel = w.window->workbench().toolPanel();
        QCOMPARE(panel->tabText(panel->indexOf(page)), u"测试用例"_s);
        QSignalSpy checked(page, &CasesPage::checked);

        addCase(*page, u"2026-12-16"_s, cases::expectation::whole_text);
        addCase(*page, u"年份2026年"_s, cases::expectation::no_match);
        addCase(*page, u"on 2026-12-16"_s, cases::expectation::group_equals, u"y"_s, u"2026"_s);
        QCOMPARE(page->model().rowCount(), 3);

        QTest::keyClicks(w.patternBox(), u"\\d+"_s);
        QTRY_COMPARE(page->summary()->text(), u"共 3 个用例，3 个未通过"_s);
        QTest::keyClicks(w.patternBox(), u"-\\d\\d-\\d\\d"_s);  // no group y yet
        QTRY_COMPARE(page->summary()->text(), u"共 3 个用例，1 个未通过"_s);

        // Now the pattern with the group: only the case that holds a year fails, and it comes
        // first with the year it found and where.
        w.patternBox()->selectAll();
        QTest::keyClicks(w.patternBox(), u"(?<y>\\d{4})(-\\d\\d-\\d\\d)?"_s);
        QTRY_COMPARE(shownRows(*page),
                     (QStringList{u"未通过|年份2026年|找到了匹配：“2026”（第 7 字节起，4 字节）"_s,
                                  u"通过|2026-12-16|"_s, u"通过|on 2026-12-16|"_s}));
        QCOMPARE(page->summary()->text(), u"共 3 个用例，1 个未通过"_s);

        // The options shown are the options judged with.
        addCase(*page, u"X"_s, cases::expectation::matches);
        w.patternBox()->selectAll();
        QTest::keyClicks(w.patternBox(), u"x"_s);
        QTRY_COMPARE(page->summary()->text(), u"共 4 个用例，3 个未通过"_s);
        w.button(control::case_button)->click();
        QTRY_COMPARE(page->summary()->text(), u"共 4 个用例，2 个未通过"_s);

        // A pattern that does not compile says so; removing cases leaves the rest judged.
        QTest::keyClicks(w.patternBox(), u"("_s);
        QTRY_VERIFY(page->summary()->text().startsWith(u"表达式错误："_s));
        QVERIFY(page->model().results().empty());
        w.patternBox()->selectAll();
        QTest::keyClicks(w.patternBox(), u"(?<y>\\d{4})"_s);
        QTRY_COMPARE(page->summary()->text(), u"共 4 个用例，3 个未通过"_s);
        QItemSelectionModel* selection = page->table()->selectionModel();
        selection->clearSelection();
        for (const int row : {0, 1})
            selection->select(page->table()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        page->findChild<QPushButton*>(u"removeCases"_s)->click();
        QTRY_COMPARE(shownRows(*page),
                     (QStringList{u"未通过|X|没有匹配"_s, u"通过|on 2026-12-16|"_s}));
        QTRY_COMPARE(page->summary()->text(), u"共 2 个用例，1 个未通过"_s);
        QVERIFY(checked.count() > 0);
    }

    // A text of two lines is typed into its cell (Shift+Enter breaks the line, Enter ends the
    // edit, as the tooltip says), shown with "↵" and judged on both lines.
    void aTextOfTwoLinesIsTypedAndJudgedOnBothLines() {
        Window w;
        CasesPage* page = shownPage(w);
        QTest::keyClicks(w.patternBox(), u"^cd$"_s);
        page->findChild<QPushButton*>(u"addCase"_s)->click();
        auto* editor = page->table()->viewport()->findChild<CaseTextEditor*>();
        QVERIFY(editor);
        QTest::keyClicks(editor, u"ab"_s);
        QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(editor, u"cd"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        const QModelIndex text = page->model().index(0, CasesModel::Text);
        QTRY_COMPARE(text.data(Qt::EditRole).toString(), u"ab\ncd"_s);
        QTRY_COMPARE(shownRows(*page), QStringList{u"通过|ab↵cd|"_s});
        QVERIFY(text.data(Qt::ToolTipRole).toString().contains(u"Shift+Enter 换行"_s));

        // Opened again and left without a change, a text keeps what the editor reads its own
        // way; a key typed replaces it, as in the other cells.
        page->model().setCases({{"第一\u2029第二\r\nx", cases::expectation::matches, {}, {}}});
        QTRY_VERIFY(!page->table()->viewport()->findChild<CaseTextEditor*>());
        // The table's index is taken afresh each time: verdicts re-sort the table.
        const auto cell = [page] { return page->table()->model()->index(0, CasesModel::Text); };
        page->table()->setCurrentIndex(cell());
        page->table()->edit(cell());
        editor = page->table()->viewport()->findChild<CaseTextEditor*>();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!page->table()->viewport()->findChild<CaseTextEditor*>());
        QCOMPARE(QString::fromStdString(page->model().cases()->front().text),
                 u"第一\u2029第二\r\nx"_s);
        QTRY_VERIFY(!page->table()->viewport()->findChild<CaseTextEditor*>());
        page->table()->edit(cell());
        editor = page->table()->viewport()->findChild<CaseTextEditor*>();
        QVERIFY(editor);
        QTest::keyClicks(editor, u"cd"_s);
        QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(QString::fromStdString(page->model().cases()->front().text), u"cd"_s);
        QTRY_COMPARE(shownRows(*page), QStringList{u"通过|cd|"_s});
    }

    // Verdicts that leave every case failed or passed as it was leave the order alone (a sort
    // per key costs the window time); a case that turns sorts again.
    void theTableIsSortedAgainOnlyWhenACaseTurns() {
        Window w;
        CasesPage* page = shownPage(w);
        page->model().setCases({{"a1", cases::expectation::matches, {}, {}},
                                {"b", cases::expectation::matches, {}, {}},
                                {"c2", cases::expectation::matches, {}, {}}});
        QSignalSpy checked(page, &CasesPage::checked);
        QTest::keyClicks(w.patternBox(), u"\\d"_s);
        QTRY_COMPARE(shownRows(*page),
                     (QStringList{u"未通过|b|没有匹配"_s, u"通过|a1|"_s, u"通过|c2|"_s}));
        QSignalSpy sorted(page->table()->model(), &QAbstractItemModel::layoutChanged);
        const auto checks = checked.count();
        QTest::keyClicks(w.patternBox(), u"+"_s);
        QTRY_COMPARE(checked.count(), checks + 1);
        QCOMPARE(sorted.count(), 0);
        w.patternBox()->selectAll();
        QTest::keyClicks(w.patternBox(), u"[a-c]"_s);
        QTRY_COMPARE(shownRows(*page), (QStringList{u"通过|a1|"_s, u"通过|b|"_s, u"通过|c2|"_s}));
        QVERIFY(sorted.count() > 0);
        // A case added fails: it goes first, though no other case turned.
        page->model().addCase({"x", cases::expectation::matches, {}, {}});
        QTRY_COMPARE(shownRows(*page), (QStringList{u"未通过|x|没有匹配"_s, u"通过|a1|"_s,
                                                    u"通过|b|"_s, u"通过|c2|"_s}));
    }

    // A long text shows its first characters and "…" in its cell and in the failing part, so
    // that painting a screenful of rows stays quick; the tooltip and the editor hold it whole.
    void aLongTextIsShownCut() {
        Window w;
        CasesPage* page = shownPage(w);
        std::string text = "起";
        for (int i = 0; i < 2000; ++i) text += i % 7 ? "字" : "\n";
        text += "末";
        page->model().setCases({{text, cases::expectation::no_match, {}, {}}});
        QTest::keyClicks(w.patternBox(), u"(?s).+"_s);
        QTRY_COMPARE(page->summary()->text(), u"共 1 个用例，1 个未通过"_s);
        const QModelIndex cell = page->model().index(0, CasesModel::Text);
        const QString shown = cell.data().toString();
        QVERIFY2(shown.size() <= 301 && shown.size() > 100, qPrintable(shown));
        QVERIFY(shown.startsWith(u"起↵字字字字字字↵字"_s));
        QVERIFY(shown.endsWith(u'…'));
        const QString found = page->model().index(0, CasesModel::Found).data().toString();
        QVERIFY2(found.size() < 400 && found.contains(u"…”（第 1 字节起"_s), qPrintable(found));
        QVERIFY(cell.data(Qt::ToolTipRole).toString().startsWith(QString::fromStdString(text)));
        QCOMPARE(cell.data(Qt::EditRole).toString(), QString::fromStdString(text));

        // Painted in a cell 200 pixels wide, the text and the part found are laid out only as
        // far as a little beyond the cell; a short text is laid out whole.
        QTableView* table = page->table();
        QStyleOptionViewItem option;
        option.initFrom(table->viewport());
        option.rect = QRect(0, 0, 200, 20);
        const int whole = option.fontMetrics.horizontalAdvance(shown);
        QVERIFY(whole > 2000);
        const QAbstractItemDelegate* textDelegate = table->itemDelegateForColumn(CasesModel::Text);
        QVERIFY(textDelegate->sizeHint(option, cell).width() < 700);
        const QModelIndex foundCell = page->model().index(0, CasesModel::Found);
        QVERIFY(table->itemDelegate()->sizeHint(option, foundCell).width() < 700);
        page->model().setCases({{"起字", cases::expectation::no_match, {}, {}}});
        QCOMPARE(textDelegate->sizeHint(option, cell).width(),
                 QStyledItemDelegate().sizeHint(option, cell).width());
    }

    // Saved and opened again as they were; a damaged file says why and leaves the table as it
    // was.
    void casesFileRoundTripsAndADamagedOneLosesNothing() {
        Window w;
        CasesPage* page = shownPage(w);
        addCase(*page, u"中文 第二行"_s, cases::expectation::matches);
        addCase(*page, u"a1"_s, cases::expectation::group_equals, u"1"_s, u"1"_s);
        page->model().addCase({"第一行\n第二行", cases::expectation::no_match, {}, {}});
        const auto before = *page->model().cases();
        QSignalSpy done(page, &CasesPage::fileDone);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"cases.json"_s);
        page->saveTo(path);
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(done.takeFirst().at(0).toString(), QString());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(cases::read_cases(saved.readAll().toStdString()).cases, before);

        QFile damaged(dir.filePath(u"damaged.json"_s));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("{\"format\": \"kestrune-cases\", \"version\": 1,\n\"cases\": [{\"text\": ");
        damaged.close();
        page->openFrom(damaged.fileName());
        QTRY_COMPARE(done.count(), 1);
        const QString error = done.takeFirst().at(0).toString();
        QVERIFY2(error.contains(u"第 2 行不是有效的 JSON"_s), qPrintable(error));
        QCOMPARE(*page->model().cases(), before);

        page->model().setCases({});
        page->openFrom(path);
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(*page->model().cases(), before);
    }

    // The cases are kept in the session and come back with it.
    void casesComeBackWithTheSession() {
        QTemporaryDir shared;
        std::vector<cases::test_case> kept;
        {
            Window w(shared.path());
            CasesPage* page = shownPage(w);
            QTest::keyClicks(w.patternBox(), u"a"_s);
            addCase(*page, u"abc"_s, cases::expectation::no_match);
            kept = *page->model().cases();
            w.window->close();
        }
        Window w(shared.path());
        CasesPage* page = installCasesPage(*w.window);
        QCOMPARE(page->model().rowCount(), 0);
        QVERIFY(w.window->canRestoreSession());
        w.window->restoreSession();
        QCOMPARE(*page->model().cases(), kept);
        QTRY_COMPARE(page->summary()->text(), u"共 1 个用例，1 个未通过"_s);
    }
};

}  // namespace kestrune::ui::test

QTEST_MAIN(kestrune::ui::test::CasesPageTest)
#include "cases_page_test.moc"
