// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The workbench's match table: its columns and group names, sorting by any column, the filter,
// a pick from a sorted and filtered table, F3 through the rows shown, the menu and tooltips over
// a sorted table, and a new run while a sort is still running.
#include "match_table.h"

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "found_lines.h"
#include "match_list_model.h"
#include "match_table_model.h"
#include "match_table_view.h"
#include "shown_run.h"
#include "window_fixture.h"
#include "workbench.h"

using namespace Qt::StringLiterals;
namespace search = kestrune::search;
using kestrune::ui::MatchTable;
using kestrune::ui::MatchTableModel;
using kestrune::ui::MatchTableView;
using kestrune::ui::ShownRun;
using kestrune::ui::test::findAll;

namespace {

/// A table over a run shown by hand, beside a match list it follows.
struct Table {
    ShownRun run;
    MatchTableModel matches;
    kestrune::ui::MatchListModel listModel{matches};
    QListView list;
    std::unique_ptr<MatchTable> table;

    Table() {
        list.setModel(&listModel);
        table = std::make_unique<MatchTable>(run, matches, &list);
    }
    void show(const search::match_lines& lines, bool compileError = false) {
        search::search_outcome outcome;
        outcome.lines = lines;
        if (compileError) outcome.status.what = search::run_status::kind::compile_error;
        if (!compileError) listModel.setLines(lines);
        run.show(outcome, {}, {});
    }
    [[nodiscard]] MatchTableModel& model() const { return table->model(); }
    [[nodiscard]] QString cell(int row, int column) const {
        return model().index(row, column).data().toString();
    }
    [[nodiscard]] QStringList header() const {
        QStringList names;
        for (int column = 0; column < model().columnCount(); ++column)
            names << model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        return names;
    }
    /// The match numbers of the rows, top to bottom.
    [[nodiscard]] QString numbers() const {
        QStringList numbers;
        for (int row = 0; row < model().rowCount(); ++row) numbers << cell(row, 0);
        return numbers.join(u' ');
    }
};

}  // namespace

class MatchTableTest : public QObject {
    Q_OBJECT

private slots:
    void columnsAndGroups();
    void sorts_data();
    void sorts();
    void filters();
    void takesNoOrderOfOtherLines();
    void newRunWhileASortRuns();
    void picksFromASortedFilteredTable();
    void menuAndToolTipsOfASortedTable();
    void rowsDrawnBeforeGiveWayToNewLooks();
    void dimmingManyRowsAsksOnlyTheRowsInSight();
};

void MatchTableTest::columnsAndGroups() {
    Table t;
    t.show(findAll(R"((?<year>\d{4})-(\d\d)(-(?<day>\d\d))?)", "日期：2024-05-17\nab 2025-01"));
    QCOMPARE(t.header(), (QStringList{u"序号"_s, u"行"_s, u"列"_s, u"文本"_s, u"year"_s, u"组 2"_s,
                                      u"组 3"_s, u"day"_s}));
    QCOMPARE(t.model().rowCount(), 2);
    const QStringList first{u"1"_s,    u"1"_s,  u"4"_s,   u"2024-05-17"_s,
                            u"2024"_s, u"05"_s, u"-17"_s, u"17"_s};
    const QStringList second{u"2"_s,    u"2"_s,  u"4"_s,      u"2025-01"_s,
                             u"2025"_s, u"01"_s, u"未参与"_s, u"未参与"_s};
    for (int column = 0; column < first.size(); ++column) {
        QCOMPARE(t.cell(0, column), first[column]);
        QCOMPARE(t.cell(1, column), second[column]);
    }
    // A group that took no part is drawn dim, a group that did in the normal colour.
    QCOMPARE(t.model().index(1, 7).data(Qt::ForegroundRole).value<QBrush>().color(),
             MatchTableModel::dimColour);
    QVERIFY(!t.model().index(0, 7).data(Qt::ForegroundRole).isValid());

    // A pattern that no longer compiles keeps the rows, dimmed, as the list does.
    t.show({}, true);
    QCOMPARE(t.model().rowCount(), 2);
    QVERIFY(t.model().dimmed());
    QCOMPARE(t.model().index(0, 3).data(Qt::ForegroundRole).value<QBrush>().color(),
             MatchTableModel::dimColour);
    t.show(findAll("x", "x"));
    QVERIFY(!t.model().dimmed());
    QCOMPARE(t.header().size(), 4);
}

void MatchTableTest::sorts_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("numbers");
    const QString fruit = u"pear apple fig apple"_s;
    QTest::newRow("text, equal texts in number order")
        << u"\\w+"_s << fruit << 3 << false << u"2 4 3 1"_s;
    QTest::newRow("text descending") << u"\\w+"_s << fruit << 3 << true << u"1 3 2 4"_s;
    QTest::newRow("number descending") << u"\\w+"_s << fruit << 0 << true << u"4 3 2 1"_s;
    QTest::newRow("text by code point") << u"\\w+"_s << u"z é a Z"_s << 3 << false << u"4 3 1 2"_s;
    // Column 10 before column 9 if they were compared as texts.
    QTest::newRow("column as a number")
        << u"a"_s << u"xxxxxxxxxa\nxxxxxxxxa"_s << 2 << false << u"2 1"_s;
    QTest::newRow("line descending") << u"a"_s << u"a\n\na\na"_s << 1 << true << u"3 2 1"_s;
    QTest::newRow("group, no part after every text")
        << u"(a)?b"_s << u"b ab b"_s << 4 << false << u"2 1 3"_s;
}

void MatchTableTest::sorts() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(bool, descending);
    QFETCH(QString, numbers);
    Table t;
    t.show(findAll(pattern.toStdString(), text.toStdString()));
    t.table->sortBy(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    QCOMPARE(t.numbers(), numbers);
    // Back by number: every row in the run's order.
    t.table->sortBy(0, Qt::AscendingOrder);
    QStringList all;
    for (int i = 1; i <= t.model().rowCount(); ++i) all << QString::number(i);
    QCOMPARE(t.numbers(), all.join(u' '));
}

void MatchTableTest::filters() {
    Table t;
    // The groups stand beyond the match: the filter finds a text only a group holds.
    t.show(findAll(R"(x(?=(\w+)))", "xab xcd xabc"));
    QCOMPARE(t.table->countLabel()->text(), u"共 3 处匹配"_s);
    t.table->filterBox()->setText(u"ab"_s);
    QCOMPARE(t.numbers(), u"1 3"_s);
    QCOMPARE(t.table->countLabel()->text(), u"显示 2 / 3 处匹配"_s);
    t.table->sortBy(4, Qt::DescendingOrder);
    QCOMPARE(t.numbers(), u"3 1"_s);
    t.table->filterBox()->setText(u"zz"_s);
    QCOMPARE(t.model().rowCount(), 0);
    QCOMPARE(t.table->countLabel()->text(), u"显示 0 / 3 处匹配"_s);
    t.table->filterBox()->clear();
    QCOMPARE(t.numbers(), u"2 3 1"_s);

    // A long list is filtered on a worker, and the rows follow once it is done.
    t.table->setInlineRows(0);
    QSignalSpy ordered(t.table.get(), &MatchTable::ordered);
    t.table->filterBox()->setText(u"cd"_s);
    QTRY_COMPARE(ordered.size(), 1);
    QCOMPARE(t.numbers(), u"2"_s);
    QVERIFY(!t.table->ordering());
}

void MatchTableTest::takesNoOrderOfOtherLines() {
    Table t;
    const search::match_lines old = findAll("a", "a a a");
    t.show(findAll("b", "b"));
    auto order = std::make_shared<const kestrune::ui::row_order>(kestrune::ui::row_order{2, 1, 0});
    QVERIFY(!t.model().setOrder(old, order));
    QCOMPARE(t.numbers(), u"1"_s);
}

void MatchTableTest::newRunWhileASortRuns() {
    Table t;
    t.table->setInlineRows(1000);
    std::string words;
    for (int i = 0; i < 200000; ++i) words += "w" + std::to_string(i * 7919 % 200000) + ' ';
    t.show(findAll(R"(\w+)", words));
    t.table->sortBy(3, Qt::DescendingOrder);
    QVERIFY(t.table->ordering());
    // A short run comes before the sort of the long one ends: it is sorted at once, and the
    // long one's order never shows.
    t.show(findAll(R"(\w+)", "b c a"));
    QCOMPARE(t.numbers(), u"2 1 3"_s);
    QVERIFY(!t.table->ordering());
    QVERIFY(!t.table->countLabel()->text().contains(u"正在排序"_s));
    // Counted once the long sort's result was dropped, or would have been shown.
    QTRY_COMPARE(t.table->ordersEnded(), std::size_t{1});
    QCOMPARE(t.numbers(), u"2 1 3"_s);
    QCOMPARE(t.cell(0, 3), u"c"_s);
}

void MatchTableTest::picksFromASortedFilteredTable() {
    kestrune::ui::test::Window w;
    w.textBox()->setPlainText(u"pear apple\nfig apple grape"_s);
    w.patternBox()->setPlainText(u"\\w+"_s);
    w.clickLine(2);  // fig, picked in the compact list
    w.window->workbench().setActive(true);
    auto* table = w.window->findChild<MatchTable*>();
    QVERIFY(table && table->isVisible());
    QVERIFY(!w.matchList()->isVisible());
    table->sortBy(3, Qt::AscendingOrder);
    table->filterBox()->setText(u"ap"_s);
    // The list is a view of the same model, but the table's sort and filter leave it and its
    // pick alone.
    QCOMPARE(w.matchList()->model()->rowCount(), 5);
    QCOMPARE(w.matchList()->currentIndex().row(), 2);
    QVERIFY(w.matchList()->selectionModel()->isSelected(w.matchList()->currentIndex()));
    QCOMPARE(w.textBox()->selectedText(), u"fig"_s);
    // apple (2), apple (4), grape (5)
    kestrune::ui::MatchTableView* view = table->view();
    QCOMPARE(table->model().rowCount(), 3);
    QCoreApplication::processEvents();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(table->model().index(1, 0)).center());
    QCOMPARE(w.statusLine()->text(), u"第 4 / 5 处匹配：第 2 行，第 5 列"_s);
    QCOMPARE(w.textBox()->selectedText(), u"apple"_s);
    QCOMPARE(w.caretUnits(), 20);
    // Down moves the pick to the next row, the keyboard focus staying in the table.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(w.statusLine()->text(), u"第 5 / 5 处匹配：第 2 行，第 11 列"_s);
    QCOMPARE(w.window->focusWidget(), view);
    // F3 steps through the rows as they are shown, wrapping, wherever the focus is; the list
    // (hidden) and the marks follow the match picked.
    QTest::keyClick(view, Qt::Key_F3);
    QCOMPARE(w.statusLine()->text(), u"第 2 / 5 处匹配：第 1 行，第 6 列"_s);
    QCOMPARE(view->currentIndex().row(), 0);
    QVERIFY(view->selectionModel()->isSelected(view->currentIndex()));
    QCOMPARE(w.matchList()->currentIndex().row(), 1);
    w.textBox()->setFocus();
    QTest::keyClick(w.textBox(), Qt::Key_F3);
    QCOMPARE(w.statusLine()->text(), u"第 4 / 5 处匹配：第 2 行，第 5 列"_s);
    QTest::keyClick(w.textBox(), Qt::Key_F3, Qt::ShiftModifier);
    QTest::keyClick(w.textBox(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(w.statusLine()->text(), u"第 5 / 5 处匹配：第 2 行，第 11 列"_s);
    QCOMPARE(view->currentIndex().row(), 2);
    // A pick the filter leaves out: F3 starts again from the first row shown.
    w.window->workbench().setActive(false);
    w.clickLine(0);
    QVERIFY(!view->selectionModel()->hasSelection());  // pear is filtered out
    w.window->workbench().setActive(true);
    QTest::keyClick(view, Qt::Key_F3);
    QCOMPARE(w.statusLine()->text(), u"第 2 / 5 处匹配：第 1 行，第 6 列"_s);
    // In the compact window F3 steps through the list, in number order, whatever the table shows.
    w.window->workbench().setActive(false);
    QTest::keyClick(w.textBox(), Qt::Key_F3);
    QCOMPARE(w.statusLine()->text(), u"第 3 / 5 处匹配：第 2 行，第 1 列"_s);

    // A pattern that does not compile dims the table as it dims the list.
    w.patternBox()->setPlainText(u"(\\w+"_s);
    w.finishRun();
    QVERIFY(table->model().dimmed());
    QCOMPARE(table->model().rowCount(), 3);
}

// The table's menu and tooltips are the list's, and act on the match a row shows, not on the
// match numbered as the row; the menu copies the match clicked even after a new run.
void MatchTableTest::menuAndToolTipsOfASortedTable() {
    kestrune::ui::test::Window w;
    w.textBox()->setPlainText(u"pear apple\nfig apple grape"_s);
    w.patternBox()->setPlainText(u"\\w+"_s);
    w.finishRun();
    w.window->workbench().setActive(true);
    auto* table = w.window->findChild<MatchTable*>();
    table->sortBy(3, Qt::DescendingOrder);
    QCOMPARE(table->model().rowCount(), 5);  // pear (1), grape (5), fig (3), apple (2), apple (4)
    kestrune::ui::MatchTableView* view = table->view();
    QCoreApplication::processEvents();

    const QPoint onGrape = view->visualRect(table->model().index(1, 3)).center();
    QHelpEvent overRow(QEvent::ToolTip, onGrape, view->viewport()->mapToGlobal(onGrape));
    QApplication::sendEvent(view->viewport(), &overRow);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().contains(u"第 5 处匹配：第 2 行，第 11 列"_s),
             qPrintable(QToolTip::text()));
    QToolTip::hideText();

    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, onGrape);
    auto* menu = w.window->findChild<QMenu*>();
    QTRY_VERIFY(menu->isVisible());
    QAction* copy = menu->actions().constFirst();
    QCOMPARE(copy->text(), u"复制"_s);
    QVERIFY(copy->isEnabled());
    w.patternBox()->setPlainText(u"[a-z]"_s);  // a run while the menu is open
    w.finishRun();
    QCOMPARE(table->model().index(1, 3).data().toString(), u"r"_s);
    copy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"grape"_s);
    menu->close();
}

// The view keeps the rows it drew; a new run or dimmed rows must draw anew, as a
// table that never drew the rows before draws them; so must a column moved.
void MatchTableTest::rowsDrawnBeforeGiveWayToNewLooks() {
    const auto look = [](Table& t) {  // the three rows
        MatchTableView* view = t.table->view();
        return view->viewport()
            ->grab({0, 0, view->viewport()->width(), 3 * view->rowHeight()})
            .toImage();
    };
    const auto shownTable = [](Table& t) {
        t.table->resize(500, 200);
        t.table->show();
        return QTest::qWaitForWindowExposed(t.table.get());
    };
    const auto fresh = [&](const search::match_lines& lines, bool dimmed, bool moved) {
        Table t;
        if (!shownTable(t)) return QImage();
        t.show(lines);
        if (dimmed) t.show(lines, true);
        if (moved) t.table->view()->header()->moveSection(3, 0);
        return look(t);
    };
    Table t;
    QVERIFY(shownTable(t));
    const search::match_lines before = findAll(R"((\w)\w+)", "aaa bbb\nccc");
    const search::match_lines after = findAll(R"((\w)\w+)", "xyz uvw\nrst");
    t.show(before);
    const QImage first = look(t);
    t.show(after);
    QVERIFY(look(t) != first);
    QCOMPARE(look(t), fresh(after, false, false));
    t.show(after, true);  // a pattern that does not compile: the rows stay, dimmed
    QCOMPARE(look(t), fresh(after, true, false));
    t.table->view()->header()->moveSection(3, 0);
    QCOMPARE(look(t), fresh(after, true, true));
}

// Dimming every row (a pattern that stops compiling) must not walk the rows: the view was asked
// the place of each of millions of cells, holding the window for seconds.
void MatchTableTest::dimmingManyRowsAsksOnlyTheRowsInSight() {
    class CountingView : public MatchTableView {
    public:
        mutable int asked = 0;
        [[nodiscard]] QRect visualRect(const QModelIndex& index) const override {
            ++asked;
            return MatchTableView::visualRect(index);
        }
    };
    MatchTableModel model;
    std::string words;
    for (int i = 0; i < 20000; ++i) words += "w ";
    model.setLines(findAll(R"(\w)", words));
    CountingView view;
    view.setModel(&model);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.asked = 0;
    model.setDimmed(true);
    QCOMPARE(model.index(0, 3).data(Qt::ForegroundRole).value<QBrush>().color(),
             MatchTableModel::dimColour);
    QVERIFY2(view.asked < 1000, qPrintable(QString::number(view.asked)));
}

QTEST_MAIN(MatchTableTest)
#include "match_table_test.moc"
