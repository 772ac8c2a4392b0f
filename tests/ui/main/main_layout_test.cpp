// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as built: places, sizes, texts, fonts, the Tab cycle, Esc and dragging.
#include <QFontInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <optional>

#include "cjk_font.h"
#include "installed_faces.h"
#include "site_link.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;
using kestrune::ui::control;
using kestrune::ui::test::Window;

// Qt Test case: QTEST_MAIN runs each private slot as a test, and a slot named X_data fills the
// table that X reads row by row with QFETCH.
class MainLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void everyRoleHasOneControl();
    void windowFrameAndPreparation();
    void tabCycle_data();
    void tabCycle();
    void escapeCloses_data();
    void escapeCloses();
    void escapeClosesFromAWidgetAddedLater();
    void dragging_data();
    void dragging();
    void editBoxesAndList();
};

// One row per control: its role, object name, class name, geometry relative to its parent, the
// text it shows, and whether it may take focus; rows are not in screen order.
void MainLayoutTest::controls_data() {
    QTest::addColumn<control>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tabStop");
    // clang-format off
    const auto row = [](const char* tag, control role, const QString& name, const char* cls,
                        QRect place, const QString& text, bool tabStop) {
        // Values are pushed in the same order as the addColumn calls above; a different order or
        // type would break the QFETCH calls in controls().
        QTest::newRow(tag) << role << name << QString::fromLatin1(cls) << place << text << tabStop;
    };
    row("disclaimer", control::disclaimer_button, u"帮助和关于按钮1"_s, "QPushButton", {488, 8, 60, 24}, u"声明"_s, true);
    row("open file", control::open_file_button, u"打开文本文按钮"_s, "QPushButton", {276, 36, 96, 24}, u"打开文本文件"_s, true);
    row("text box", control::text_box, u"文本内容"_s, "kestrune::ui::TextView", {20, 144, 352, 112}, {}, true);
    row("case", control::case_button, u"区分大小写按钮"_s, "QPushButton", {276, 8, 96, 24}, u"区分大小写：真"_s, true);
    row("site link", control::site_link, u"超级链接框1"_s, "kestrune::ui::SiteLink", {388, 40, 160, 24}, u"Kestrune软件中心"_s, false);
    row("execute", control::execute_button, u"执行按钮"_s, "QPushButton", {20, 8, 56, 24}, u"执行"_s, true);
    row("help", control::help_button, u"帮助和关于按钮"_s, "QPushButton", {388, 8, 92, 24}, u"帮助And关于"_s, true);
    row("multi-line", control::multi_line_button, u"多行模式按钮"_s, "QPushButton", {180, 8, 88, 24}, u"多行模式：真"_s, true);
    row("instant run", control::instant_run_button, u"即时执行按钮"_s, "QPushButton", {84, 8, 88, 24}, u"即时执行：真"_s, true);
    row("pattern label", control::pattern_label, u"标签2"_s, "QLabel", {20, 40, 80, 16}, u"正则表达式："_s, false);
    row("match list", control::match_list, u"列表框1"_s, "QListView", {388, 72, 160, 184}, {}, true);
    row("text label", control::text_label, u"标签"_s, "QLabel", {20, 120, 66, 16}, u"文本内容："_s, false);
    row("pattern box", control::pattern_box, u"正则表达式"_s, "QPlainTextEdit", {20, 64, 352, 48}, {}, true);
    row("status line", control::status_line, u"状态标签"_s, "QLabel", {92, 120, 280, 16}, {}, false);
    // clang-format on
}

void MainLayoutTest::controls() {
    QFETCH(control, role);
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    QFETCH(bool, tabStop);

    // A new Window is built for every row, so no row sees focus or text left over from another.
    Window w;
    auto* control = w.find(role);
    QVERIFY(control);
    QCOMPARE(control->objectName(), name);
    // inherits() checks through the meta-object, so a subclass of the listed class also passes; on
    // failure the message shows the real class name.
    QVERIFY2(control->inherits(qPrintable(className)), control->metaObject()->className());
    QCOMPARE(control->geometry(), place);
    QVERIFY(control->isVisible());
    QVERIFY(control->isEnabled());
    // A control counts as a tab stop when its focus policy is anything other than NoFocus, so the
    // labels and the site link must have NoFocus.
    QCOMPARE(control->focusPolicy() != Qt::NoFocus, tabStop);

    QString shown;
    // The shown text comes from the first of these casts that succeeds; a control matching none of
    // them is compared as an empty string, so its text column must be empty.
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        shown = button->text();
        // Every button must have both autoDefault and default switched off.
        QVERIFY(!button->autoDefault() && !button->isDefault());
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        shown = label->text();
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
        shown = edit->toPlainText();
        // The pattern box must move focus on Tab, never scroll sideways, and wrap at its own
        // width.
        QVERIFY(edit->tabChangesFocus());
        QCOMPARE(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    } else if (auto* view = qobject_cast<kestrune::ui::TextView*>(control)) {
        // The text box wraps at its width by its nature: a view of our own.
        shown = view->toPlainText();
        // The text view is held to the same Tab and scroll-bar rules; its wrap mode is not checked
        // here.
        QVERIFY(view->tabChangesFocus());
        QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    QCOMPARE(shown, text);

    // Every control but the text box (set from the character format) is 微软雅黑 12 px.
    KESTRUNE_SKIP_WITHOUT_CJK_FONT();
    // The text box is left out here because its font comes from the character format and is
    // checked in windowFrameAndPreparation.
    if (role != control::text_box) {
        QCOMPARE(control->font().pixelSize(), 12);
        // QFontInfo gives the family actually resolved rather than the one requested, and that
        // family must contain "CJK"; the message shows what was found.
        QVERIFY2(QFontInfo(control->font()).family().contains(u"CJK"_s),
                 qPrintable(QFontInfo(control->font()).family()));
    }
}

// The layout table and the window agree: one control per role, each named as its row says.
void MainLayoutTest::everyRoleHasOneControl() {
    // Walks the layout table and checks each row three ways: its id finds a widget, controlRole
    // maps that widget back to the same id, and its object name equals the row's name.
    Window w;
    QSet<QWidget*> found;
    for (const kestrune::ui::control_row& row : kestrune::ui::main_layout) {
        QWidget* widget = w.find(row.id);
        QVERIFY(widget);
        QCOMPARE(kestrune::ui::controlRole(widget), row.id);
        QCOMPARE(widget->objectName(), QStringView(row.name));
        found << widget;
    }
    // QSet drops duplicates, so a size equal to control_count means no two rows resolved to the
    // same widget.
    QCOMPARE(found.size(), qsizetype(kestrune::ui::control_count));
    // Only controls carry a role; the top-level window itself must give an empty result.
    QVERIFY(!kestrune::ui::controlRole(w.window.get()));
}

void MainLayoutTest::windowFrameAndPreparation() {
    Window w;
    QCOMPARE(w.window->windowTitle(), QStringView(kestrune::identity::name_and_version));
    // The outer frame, borders included, is 574 by 292, and equal minimum and maximum sizes fix
    // the window at its built size.
    QCOMPARE(w.window->frameGeometry().size(), QSize(574, 292));
    QCOMPARE(w.window->minimumSize(), w.window->maximumSize());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centred on the primary screen with integer division; on a 1920 by 1080 screen the frame's
    // top-left is (673, 394).
    QCOMPARE(w.window->frameGeometry().topLeft(),
             QPoint((screen.width() - 574) / 2, (screen.height() - 292) / 2));
    const Qt::WindowFlags flags = w.window->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

    // All three options start on, matching the "：真" texts expected in controls_data.
    QVERIFY(w.state.instant_run_on() && w.state.options().multi_line &&
            w.state.options().case_sensitive);
    // The requested family must equal whatever installedFace resolves for 黑体, while the resolved
    // family checked below depends on the CJK font skip.
    QCOMPARE(w.textBox()->font().family(), kestrune::ui::installedFace(u"黑体"));
    QCOMPARE(w.matchList()->model()->rowCount(), 0);
    QVERIFY(!w.matchList()->currentIndex().isValid());
    const QFont font = w.textBox()->font();
    QCOMPARE(font.pointSize(), 9);
    KESTRUNE_SKIP_WITHOUT_CJK_FONT();
    QCOMPARE(QFontInfo(font).family(), u"Noto Sans CJK SC"_s);
}

void MainLayoutTest::tabCycle_data() {
    QTest::addColumn<bool>("backwards");
    QTest::newRow("Tab") << false;
    QTest::newRow("Shift+Tab") << true;
}

void MainLayoutTest::tabCycle() {
    QFETCH(bool, backwards);
    // The list starts and ends on the pattern box, so the last of the ten key presses proves the
    // cycle wraps around; reversing it gives the Shift+Tab order.
    QList<control> cycle = {
        control::pattern_box,        control::text_box,       control::match_list,
        control::instant_run_button, control::execute_button, control::multi_line_button,
        control::help_button,        control::case_button,    control::open_file_button,
        control::disclaimer_button,  control::pattern_box};
    if (backwards) std::reverse(cycle.begin(), cycle.end());

    Window w;
    w.find(cycle.first())->setFocus();
    // Focus is set directly on the first entry, so visited starts with it and each later entry
    // comes from one key press.
    QList<control> visited = {*kestrune::ui::controlRole(QApplication::focusWidget())};
    for (qsizetype i = 1; i < cycle.size(); ++i) {
        // Each key press goes to whichever widget has focus now, just as a user's key would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        const auto role = kestrune::ui::controlRole(QApplication::focusWidget());
        QVERIFY(role);
        visited << *role;
    }
    QCOMPARE(visited, cycle);
    QVERIFY(w.patternBox()->toPlainText().isEmpty());  // Tab never types a tab character
    // The text box also moves focus on Tab rather than inserting a tab character.
    QVERIFY(w.textBox()->toPlainText().isEmpty());
}

void MainLayoutTest::escapeCloses_data() {
    QTest::addColumn<control>("focused");
    QTest::newRow("text box") << control::text_box;
    QTest::newRow("pattern box") << control::pattern_box;
    QTest::newRow("match list") << control::match_list;
    QTest::newRow("button") << control::execute_button;
}

// Esc closes the window from either edit box, the list and a button alike; closing is checked as
// the window no longer being visible.
void MainLayoutTest::escapeCloses() {
    QFETCH(control, focused);
    Window w;
    auto* widget = w.find(focused);
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Escape);
    QVERIFY(!w.window->isVisible());
}

void MainLayoutTest::escapeClosesFromAWidgetAddedLater() {
    // A widget that takes every key it is sent, Esc too.
    class KeyTaker : public QWidget {
    public:
        using QWidget::QWidget;
        int keys = 0;

    protected:
        void keyPressEvent(QKeyEvent* event) override {
            ++keys;
            event->accept();
        }
    };
    Window w;
    // The window is the parent, so Qt deletes this widget when the window is destroyed.
    auto* added = new KeyTaker(w.window.get());
    added->setFocusPolicy(Qt::StrongFocus);
    added->show();
    added->setFocus();
    QTest::keyClick(added, Qt::Key_Escape);
    QVERIFY(!w.window->isVisible());
    QCOMPARE(added->keys, 0);
}

void MainLayoutTest::dragging_data() {
    QTest::addColumn<std::optional<control>>("pressed");  // none: the window's background
    QTest::addColumn<bool>("moves");
    // Pressing the background or either fixed label drags the window; pressing a button or the
    // status line does not.
    QTest::newRow("background") << std::optional<control>() << true;
    QTest::newRow("pattern label") << std::optional(control::pattern_label) << true;
    QTest::newRow("text label") << std::optional(control::text_label) << true;
    QTest::newRow("button") << std::optional(control::execute_button) << false;
    QTest::newRow("status line") << std::optional(control::status_line) << false;
}

void MainLayoutTest::dragging() {
    QFETCH(std::optional<control>, pressed);
    QFETCH(bool, moves);
    Window w;
    // With no role the press goes to the window itself; QTest delivers these mouse events straight
    // to the target widget.
    QWidget* target = pressed ? w.find(*pressed) : w.window.get();
    const QPoint at = pressed ? QPoint(5, 5) : QPoint(300, 30);
    const QPoint before = w.window->pos();
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    QTest::mouseMove(target, at + QPoint(40, 25));
    QTest::mouseRelease(target, Qt::LeftButton, {}, at + QPoint(40, 25));
    // A drag moves the window by the full mouse delta: a move of 40 by 25 from a window at (100,
    // 100) leaves it at (140, 125).
    QCOMPARE(w.window->pos(), moves ? before + QPoint(40, 25) : before);
}

void MainLayoutTest::editBoxesAndList() {
    Window w;
    // Enter in the pattern box starts a new line.
    QTest::mouseClick(w.button(control::instant_run_button), Qt::LeftButton);
    QTest::keyClicks(w.patternBox(), u"a"_s);
    QTest::keyClick(w.patternBox(), Qt::Key_Return);
    QTest::keyClicks(w.patternBox(), u"b"_s);
    // Return inserts a line break rather than moving focus or starting a run.
    QCOMPARE(w.patternBox()->toPlainText(), u"a\nb"_s);
    QCOMPARE(w.patternBox()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(w.textBox()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(w.matchList()->selectionMode(), QAbstractItemView::SingleSelection);
    // The list's base colour must be plain white.
    QCOMPARE(w.matchList()->palette().color(QPalette::Base), QColor(Qt::white));
}

QTEST_MAIN(MainLayoutTest)
#include "main_layout_test.moc"
