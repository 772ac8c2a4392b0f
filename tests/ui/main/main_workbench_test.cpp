// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The two layouts of the main window: F12 and the switch beside "正则表达式：" go to the
// resizable workbench and back to the compact layout exactly as the table gives it, and the
// layout last used comes back at the next start.
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "match_table.h"
#include "match_table_model.h"
#include "window_fixture.h"
#include "workbench.h"

using namespace Qt::StringLiterals;
using kestrune::ui::control;
using kestrune::ui::main_layout;
using kestrune::ui::Workbench;
using kestrune::ui::test::Window;

class MainWorkbenchTest : public QObject {
    Q_OBJECT

private slots:
    void switchesBothWays_data();
    void switchesBothWays();
    void workbenchGrowsWithTheWindow();
    void statusLineShowsWhatFitsItsWidth();
    void layoutComesBackAtTheNextStart();
};

namespace {

/// Every control stands as the table says, the window has its fixed compact size, and the Tab
/// cycle is the table's.
void verifyCompact(const Window& w) {
    QVERIFY(!w.window->workbench().active());
    for (const kestrune::ui::control_row& row : main_layout) {
        QWidget* widget = w.find(row.id);
        QCOMPARE(widget->parentWidget(), w.window.get());
        QCOMPARE(widget->geometry(), QRect(row.left, row.top, row.width, row.height));
        QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
        // The switch stands in free space: it covers no control.
        QVERIFY(!w.window->workbench().switchButton()->geometry().intersects(widget->geometry()));
    }
    QCOMPARE(w.window->minimumSize(), w.window->maximumSize());
    QVERIFY(!(w.window->windowFlags() & Qt::WindowMaximizeButtonHint));
    const std::vector<control> cycle = kestrune::ui::tabCycle();
    for (std::size_t i = 0; i + 1 < cycle.size(); ++i) {
        QWidget* next = w.find(cycle[i])->nextInFocusChain();
        while (next->focusPolicy() == Qt::NoFocus || !next->isVisible())
            next = next->nextInFocusChain();
        QCOMPARE(next, w.find(cycle[i + 1]));
    }
}

}  // namespace

void MainWorkbenchTest::switchesBothWays_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("F12") << true;
    QTest::newRow("switch button") << false;
}

void MainWorkbenchTest::switchesBothWays() {
    QFETCH(bool, byKey);
    Window w;
    verifyCompact(w);
    const auto flip = [&] {
        if (byKey)
            QTest::keyClick(w.patternBox(), Qt::Key_F12);
        else
            QTest::mouseClick(w.window->workbench().switchButton(), Qt::LeftButton);
    };
    w.patternBox()->setFocus();
    flip();
    QVERIFY(w.window->workbench().active());
    QVERIFY(w.window->isVisible());
    QVERIFY(w.window->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(w.window->maximumSize().width() > Workbench::default_size.width());
    // The user types on where they were.
    QCOMPARE(w.window->focusWidget(), static_cast<QWidget*>(w.patternBox()));
    flip();
    verifyCompact(w);
}

// The boxes and the list grow with the window; the side panel holds the tools' tabs.
void MainWorkbenchTest::workbenchGrowsWithTheWindow() {
    Window w;
    w.textBox()->setPlainText(u"a1b22"_s);
    w.patternBox()->setPlainText(u"\\d+"_s);
    QTest::keyClick(w.patternBox(), Qt::Key_F12);
    w.window->resize(1400, 900);
    QCoreApplication::processEvents();
    const auto& rows = main_layout;
    const auto grew = [&](control role) {
        const QSize now = w.find(role)->size();
        const auto& row = rows[static_cast<std::size_t>(role)];
        return now.width() > row.width && now.height() > row.height;
    };
    QVERIFY(grew(control::pattern_box));
    QVERIFY(grew(control::text_box));
    // The match table stands in the list's place, larger than the list.
    const auto* table = w.window->findChild<kestrune::ui::MatchTable*>();
    QVERIFY(table && table->isVisible() && !w.matchList()->isVisible());
    const auto& listRow = rows[static_cast<std::size_t>(control::match_list)];
    QVERIFY(table->width() > listRow.width && table->height() > listRow.height);
    QCOMPARE(w.shownLines(), (QStringList{u"1"_s, u"22"_s}));  // the list keeps its lines
    QCOMPARE(table->model().rowCount(), 2);
    QVERIFY(w.find(control::status_line)->isVisible());

    QTabWidget* tools = w.window->workbench().toolPanel();
    QVERIFY(tools->isVisible());
    QStringList names;
    for (int i = 0; i < tools->count(); ++i) names << tools->tabText(i);
    QCOMPARE(names, (QStringList{u"替换"_s, u"解释"_s, u"图示"_s, u"测试用例"_s, u"代码"_s}));
}

// A status cut with "…" in the compact window shows whole once the workbench gives it room.
void MainWorkbenchTest::statusLineShowsWhatFitsItsWidth() {
    Window w;
    w.textBox()->setPlainText(u"a1b22"_s);
    w.patternBox()->setPlainText(u"\\d+"_s);
    w.finishRun();
    w.patternBox()->setPlainText(u"(?<数字组>\\d+)(?<第二个很长的组名>[a-z]+)(?<第三个组>"_s);
    QLabel* status = w.statusLine();
    QVERIFY(status->text().endsWith(u"…"_s));
    const QString compact = status->text();
    QTest::keyClick(w.patternBox(), Qt::Key_F12);
    w.window->resize(1400, 900);
    QCoreApplication::processEvents();
    QVERIFY2(!status->text().endsWith(u"…"_s), qPrintable(status->text()));
    QVERIFY(status->text().size() > compact.size());
}

// The layout, the workbench's size and its splitters' places are kept when the window closes.
void MainWorkbenchTest::layoutComesBackAtTheNextStart() {
    QTemporaryDir folder;
    QList<int> boxes;
    QList<int> panels;
    {
        Window w(folder.path());
        QTest::keyClick(w.patternBox(), Qt::Key_F12);
        w.window->resize(1200, 800);
        QCoreApplication::processEvents();
        auto splitters = w.window->findChildren<QSplitter*>();
        QCOMPARE(splitters.size(), 2);
        for (QSplitter* splitter : splitters) {
            QList<int> sizes = splitter->sizes();
            sizes[0] -= 40;
            sizes[1] += 40;
            splitter->setSizes(sizes);
            (splitter->orientation() == Qt::Vertical ? boxes : panels) = splitter->sizes();
        }
        w.window->close();
    }
    {
        Window w(folder.path());
        QVERIFY(w.window->workbench().active());
        QCOMPARE(w.window->size(), QSize(1200, 800));
        for (QSplitter* splitter : w.window->findChildren<QSplitter*>())
            QCOMPARE(splitter->sizes(), splitter->orientation() == Qt::Vertical ? boxes : panels);
        QTest::keyClick(w.patternBox(), Qt::Key_F12);
        w.window->close();
    }
    Window w(folder.path());
    verifyCompact(w);
    QTest::keyClick(w.patternBox(), Qt::Key_F12);
    QCOMPARE(w.window->size(), QSize(1200, 800));  // the workbench keeps its size while unused
}

QTEST_MAIN(MainWorkbenchTest)
#include "main_workbench_test.moc"
