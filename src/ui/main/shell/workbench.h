// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <session/session_file.h>

#include <QObject>
#include <QRect>
#include <QSize>
#include <functional>
#include <string_view>
#include <vector>

#include "main_layout.h"

class QAction;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace kestrune::ui {

/// The main window's two layouts. The compact one is the layout table's, fixed in size; the
/// workbench is resizable and maximizable, the pattern box, text box and match list grow with
/// it (between splitters), and a side panel holds a tab per tool. F12 and the small "工作台"
/// button beside "正则表达式：" switch between them; the same controls move, nothing is built
/// twice, and in the compact layout every control stands exactly as the table says.
class Workbench : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Workbench)

public:
    /// `placeCompact` gives the window its fixed compact size and place.
    Workbench(QWidget* window, const MainControls& controls, Qt::WindowFlags compactFlags,
              std::function<void()> placeCompact);

    [[nodiscard]] bool active() const { return m_active; }
    /// Switches to the workbench (true) or back to the compact layout.
    void setActive(bool active);
    void toggle() { setActive(!m_active); }

    /// The layout in use, with the workbench's last size and splitter places.
    [[nodiscard]] session::window_layout layout() const;
    /// Takes the workbench's size and splitter places from `layout` and switches to its layout.
    void restore(const session::window_layout& layout);

    /// The side panel: one tab per tool.
    [[nodiscard]] QTabWidget* toolPanel() const { return m_tools; }
    /// Puts `page` into the side panel as the tab named `name` (one of tool_names), in place of
    /// the empty page it had. The panel takes `page`.
    void setToolPage(std::u16string_view name, QWidget* page);
    [[nodiscard]] QToolButton* switchButton() const { return m_switch; }
    /// Shows `table` in the list's place while the workbench is in use; the workbench takes it.
    void setMatchTable(QWidget* table);

    /// The workbench's size until the user gives it another, and the smallest it gets.
    static constexpr QSize default_size{1100, 720};
    static constexpr QSize minimum_size{640, 400};
    /// The tools' tabs, in the panel's order.
    static constexpr std::u16string_view tool_names[] = {u"替换", u"解释", u"图示", u"测试用例",
                                                         u"代码"};
    /// Where the switch stands: in the free space between "正则表达式：" and "打开文本文件".
    static constexpr QRect switch_place{200, 38, 64, 20};

signals:
    /// The layout changed; true: the workbench is in use.
    void switched(bool workbench);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enterWorkbench();
    void leaveWorkbench();
    /// Places the splitters and the status line in the window's current size.
    void placeInWindow();
    void updateSwitch();

    QWidget* m_window;
    MainControls m_controls;
    Qt::WindowFlags m_compactFlags;
    std::function<void()> m_placeCompact;
    QWidget* m_bench = nullptr;
    QSplitter* m_panels = nullptr;  ///< boxes | match list | tools
    QSplitter* m_boxes = nullptr;   ///< pattern box over text box
    QWidget* m_listPanel = nullptr;
    QWidget* m_matchTable = nullptr;  ///< stands for the match list in the workbench, when set
    QTabWidget* m_tools = nullptr;
    QToolButton* m_switch = nullptr;
    QAction* m_switchAction = nullptr;
    bool m_active = false;
    QSize m_size = default_size;  ///< the workbench's size while not maximized
    bool m_maximized = false;
    std::vector<int> m_boxSizes;  ///< the splitters' places while the workbench is not shown
    std::vector<int> m_panelSizes;
};

}  // namespace kestrune::ui
