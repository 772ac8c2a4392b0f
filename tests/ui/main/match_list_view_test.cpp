// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The match list's view over a long list: a change to every line (the list dimmed while a new
// pattern runs) repaints the lines in sight without asking the place of every line.
#include "match_list_view.h"

#include <QStyledItemDelegate>
#include <QTest>
#include <memory>
#include <string>

#include "found_lines.h"
#include "match_list_model.h"
#include "match_table_model.h"

namespace search = kestrune::search;
using kestrune::ui::test::findAll;

namespace {

/// Counts the size hints the view asks for.
class CountingDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    mutable int asked = 0;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override {
        ++asked;
        return QStyledItemDelegate::sizeHint(option, index);
    }
};

}  // namespace

class MatchListViewTest : public QObject {
    Q_OBJECT

private slots:
    void dimmingEveryLineAsksOnlyForTheLinesInSight();
};

void MatchListViewTest::dimmingEveryLineAsksOnlyForTheLinesInSight() {
    constexpr int lines = 200'000;
    kestrune::ui::MatchTableModel matches;
    kestrune::ui::MatchListModel model(matches);
    model.setLines(findAll("a", std::string(lines, 'a')));
    kestrune::ui::MatchListView view;
    CountingDelegate delegate;
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(model.rowCount(), lines);

    for (const bool dimmed : {true, false}) {
        delegate.asked = 0;
        model.setDimmed(dimmed);
        QCOMPARE(model.dimmed(), dimmed);
        // A few per line in sight (the repaint asks too), never one per line of the list.
        QVERIFY2(delegate.asked < 1000, qPrintable(QString::number(delegate.asked)));
        QCoreApplication::processEvents();
    }
}

QTEST_MAIN(MatchListViewTest)
#include "match_list_view_test.moc"
