// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "fonts.h"
#include "text_view.h"
#include "window_placement.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

namespace {

// The workbench's margins: the top strip keeps the buttons where the compact layout has them.
constexpr int side_margin = 20;
// The bench spans from 64 pixels below the window's top to 28 above its bottom; the status line
// sits 6 pixels into that bottom strip and is 16 high, leaving 6 pixels under it.
constexpr int top_strip = 64;
constexpr int status_height = 16;
constexpr int bottom_strip = 28;

// Copies the UTF-16 units of the view into a new QString, so the result does not depend on the
// view's storage.
QString toQString(std::u16string_view text) {
    return QStringView(text).toString();
}

// Looks up the control's row in main_layout by the enum's value, then takes the widget out of
// whatever splitter or layout held it by giving it the window as parent, and puts it at the
// table's geometry. It is shown explicitly because the workbench may have hidden it.
void placeAsInTable(QWidget* widget, QWidget* window, control role) {
    const control_row& row = main_layout[static_cast<std::size_t>(role)];
    widget->setParent(window);
    widget->setGeometry(row.left, row.top, row.width, row.height);
    widget->show();
}

// Convert between the splitters' size lists and the vectors kept while the workbench is hidden and
// saved in the session.
QList<int> toList(const std::vector<int>& sizes) {
    return {sizes.begin(), sizes.end()};
}

std::vector<int> toVector(const QList<int>& sizes) {
    return {sizes.begin(), sizes.end()};
}

}  // namespace

// The bench is built once and hidden; the controls themselves only move in enterWorkbench and
// leaveWorkbench.
Workbench::Workbench(QWidget* window, const MainControls& controls, Qt::WindowFlags compactFlags,
                     std::function<void()> placeCompact)
    : QObject(window),
      m_window(window),
      m_controls(controls),
      m_compactFlags(compactFlags),
      m_placeCompact(std::move(placeCompact)) {
    m_bench = new QWidget(window);
    m_bench->hide();
    auto* layout = new QVBoxLayout(m_bench);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panels = new QSplitter(Qt::Horizontal, m_bench);
    m_panels->setChildrenCollapsible(false);
    layout->addWidget(m_panels);
    // The creation order fixes the splitter's indices: boxes 0, list panel 1, tools 2. The stretch
    // factors and the three saved panel sizes rely on this order, and with factors 3:1:1 the boxes
    // get three fifths of any width gained on resize.
    m_boxes = new QSplitter(Qt::Vertical, m_panels);
    m_boxes->setChildrenCollapsible(false);
    m_listPanel = new QWidget(m_panels);
    auto* listLayout = new QVBoxLayout(m_listPanel);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_tools = new QTabWidget(m_panels);
    m_tools->setObjectName(u"工具面板"_s);
    // Each tool starts with an empty label as its page; setToolPage swaps in the real page at the
    // index of the name's position in tool_names.
    for (std::u16string_view name : tool_names) {
        auto* placeholder = new QLabel(m_tools);
        placeholder->setObjectName(toQString(name));
        placeholder->setAlignment(Qt::AlignCenter);
        m_tools->addTab(placeholder, toQString(name));
    }
    m_panels->setStretchFactor(0, 3);
    m_panels->setStretchFactor(1, 1);
    m_panels->setStretchFactor(2, 1);

    // Not a tab stop: the compact layout's Tab cycle stays as the table gives it.
    m_switch = new QToolButton(window);
    m_switch->setObjectName(u"工作台按钮"_s);
    m_switch->setAutoRaise(true);
    m_switch->setFocusPolicy(Qt::NoFocus);
    m_switch->setFont(layoutFont(u"微软雅黑"_s, 12));
    // The switch is a child of the window, not of the bench, so it stays at switch_place in both
    // layouts.
    m_switch->setGeometry(switch_place);
    connect(m_switch, &QToolButton::clicked, this, &Workbench::toggle);

    m_switchAction = new QAction(this);
    m_switchAction->setShortcut(QKeySequence(Qt::Key_F12));
    // With a window context, F12 works wherever the focus is in this window.
    m_switchAction->setShortcutContext(Qt::WindowShortcut);
    window->addAction(m_switchAction);
    connect(m_switchAction, &QAction::triggered, this, &Workbench::toggle);

    // Lets eventFilter see the window's resizes, which re-place the bench.
    window->installEventFilter(this);
    updateSwitch();
}

void Workbench::updateSwitch() {
    m_switch->setText(m_active ? u"紧凑"_s : u"工作台"_s);
    m_switch->setToolTip(m_active
                             ? u"回到紧凑的窗口（F12）"_s
                             : u"打开工作台：可调整大小的窗口、更大的文本框和工具面板（F12）"_s);
}

// An unknown name is ignored, and the page is then not taken. Removing the tab and inserting the
// new page at the same index, for example index 2 for the third name, keeps the tab order. The
// current index is set again because the removal would have moved it.
void Workbench::setToolPage(std::u16string_view name, QWidget* page) {
    const auto found = std::find(std::begin(tool_names), std::end(tool_names), name);
    if (found == std::end(tool_names)) return;
    const int index = static_cast<int>(found - std::begin(tool_names));
    QWidget* old = m_tools->widget(index);
    const bool current = m_tools->currentIndex() == index;
    m_tools->removeTab(index);
    page->setObjectName(toQString(name));
    m_tools->insertTab(index, page, toQString(name));
    if (current) m_tools->setCurrentIndex(index);
    old->deleteLater();
}

// If the workbench is already showing, the plain match list sits in the panel too and has to be
// hidden so only the table shows.
void Workbench::setMatchTable(QWidget* table) {
    m_matchTable = table;
    m_listPanel->layout()->addWidget(table);
    if (m_active) m_controls.matchList->hide();
}

// Focus and visibility are read before the switch because changing the window flags hides the
// window. This is why a shown window is shown again afterwards, and why focus is given back only
// if that widget is still visible.
void Workbench::setActive(bool active) {
    if (active == m_active) return;
    QWidget* focused = QApplication::focusWidget();
    const bool shown = m_window->isVisible();
    // This is set before entering, because placeInWindow does nothing while m_active is false.
    m_active = active;
    if (active)
        enterWorkbench();
    else
        leaveWorkbench();
    chainTabCycle(m_controls);
    updateSwitch();
    if (shown) {
        if (active && m_maximized)
            m_window->showMaximized();
        else
            m_window->show();
        m_window->activateWindow();  // new window flags made a new window
    }
    if (focused && focused->isVisible()) focused->setFocus(Qt::OtherFocusReason);
    emit switched(active);
}

void Workbench::enterWorkbench() {
    m_window->setWindowFlags(m_compactFlags | Qt::WindowMaximizeButtonHint);
    m_window->setMinimumSize(minimum_size);
    m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_boxes->insertWidget(0, m_controls.patternBox);
    m_boxes->insertWidget(1, m_controls.textBox);
    m_controls.patternBox->show();
    m_controls.textBox->show();
    if (m_matchTable) {
        m_controls.matchList->hide();  // the table shows the matches here
    } else {
        m_listPanel->layout()->addWidget(m_controls.matchList);
        m_controls.matchList->show();
    }
    m_controls.textLabel->hide();  // the text box stands right under the pattern box
    m_bench->show();
    m_window->resize(m_size);
    // The frame margins are added so that the whole framed window, not just its client area, is
    // centred.
    const QMargins frame = frameMargins(*m_window);
    centreOnPrimaryScreen(*m_window, m_size.grownBy(frame));
    if (m_maximized) m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
    placeInWindow();
    // Saved places are used only with exactly 2 box sizes and 3 panel sizes. Otherwise the width
    // is split 40/30/30: at 1100 wide, the 1060 left after the margins gives 424, 318 and 318.
    if (m_boxSizes.size() == 2 && m_panelSizes.size() == 3) {
        m_boxes->setSizes(toList(m_boxSizes));
        m_panels->setSizes(toList(m_panelSizes));
    } else {
        // First time: the boxes take the most, and the table (with a column per group) and the
        // tools each get room enough to be read.
        const int width = std::max(m_window->width() - 2 * side_margin, 10);
        m_panels->setSizes({width * 4 / 10, width * 3 / 10, width * 3 / 10});
    }
}

void Workbench::leaveWorkbench() {
    // The size is kept only while not maximized, so that restoring from the maximized state
    // returns to the user's own size. Everything is read before the flags change hides the window.
    m_maximized = m_window->isMaximized();
    if (!m_maximized) m_size = m_window->size();
    m_boxSizes = toVector(m_boxes->sizes());
    m_panelSizes = toVector(m_panels->sizes());
    m_window->setWindowFlags(m_compactFlags);
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMaximized);
    m_bench->hide();
    placeAsInTable(m_controls.patternBox, m_window, control::pattern_box);
    placeAsInTable(m_controls.textBox, m_window, control::text_box);
    placeAsInTable(m_controls.matchList, m_window, control::match_list);
    placeAsInTable(m_controls.statusLine, m_window, control::status_line);
    m_controls.textLabel->show();
    // The moved controls become the window's newer children and would stack above the switch, so
    // it is raised over them again.
    m_switch->raise();
    m_placeCompact();
}

// At 1100 by 720, this gives a bench at (20, 64) that is 1060 by 628, and a status line at y 698.
// The max with 0 keeps the sizes from going negative when the window is smaller than its margins.
void Workbench::placeInWindow() {
    if (!m_active) return;
    const QSize size = m_window->size();
    const int width = std::max(0, size.width() - 2 * side_margin);
    m_bench->setGeometry(side_margin, top_strip, width,
                         std::max(0, size.height() - top_strip - bottom_strip));
    m_controls.statusLine->setGeometry(side_margin, size.height() - bottom_strip + 6, width,
                                       status_height);
}

bool Workbench::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize && m_active) {
        placeInWindow();
        // Maximized and full-screen sizes are not recorded, so m_size keeps the size the window
        // returns to.
        if (!m_window->isMaximized() && !m_window->isFullScreen()) m_size = m_window->size();
    }
    // The base class's result is passed on, so the resize still reaches the window.
    return QObject::eventFilter(watched, event);
}

session::window_layout Workbench::layout() const {
    session::window_layout layout;
    layout.workbench = m_active;
    // While the workbench is shown, the live state is read; otherwise the values saved when it was
    // left.
    const bool maximized = m_active ? m_window->isMaximized() : m_maximized;
    layout.width = m_size.width();
    layout.height = m_size.height();
    layout.maximized = maximized;
    // The splitters' places once the workbench was laid out; before that, none.
    if (m_active) {
        layout.boxes = toVector(m_boxes->sizes());
        layout.panels = toVector(m_panels->sizes());
    } else {
        layout.boxes = m_boxSizes;
        layout.panels = m_panelSizes;
    }
    // A compact window at the default size with no saved splitter places gives an empty layout.
    if (!m_active && layout.width == default_size.width() &&
        layout.height == default_size.height() && layout.boxes.empty() && !maximized)
        return {};  // never opened: nothing to keep
    return layout;
}

void Workbench::restore(const session::window_layout& layout) {
    // A size smaller than the minimum in either dimension is ignored: 600 by 800 keeps the old
    // size, since 600 is less than 640.
    if (layout.width >= minimum_size.width() && layout.height >= minimum_size.height())
        m_size = QSize(layout.width, layout.height);
    m_maximized = layout.maximized;
    if (layout.boxes.size() == 2 && layout.panels.size() == 3) {
        m_boxSizes = layout.boxes;
        m_panelSizes = layout.panels;
    }
    // If the workbench is already in the requested state, setActive returns early. Sizes taken
    // here then apply only the next time the workbench is entered.
    setActive(layout.workbench);
}

}  // namespace kestrune::ui
