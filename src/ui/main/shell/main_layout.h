// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "identity.h"

class QFrame;
class QLabel;
class QListView;
class QPlainTextEdit;
class QPushButton;

namespace kestrune::ui {

class SiteLink;
class TextView;

/// Each control of the main window, by its role: its place in `main_layout`. Adding a control
/// takes a role here, a row in `main_layout` and its handler.
enum class control : int {
    disclaimer_button,
    open_file_button,
    text_box,
    case_button,
    site_link,
    execute_button,
    help_button,
    multi_line_button,
    instant_run_button,
    pattern_label,
    match_list,
    text_label,
    pattern_box,
    status_line,
};

enum class control_kind { push_button, pattern_box, text_box, match_list, label, site_link };

/// The frames the layout gives its controls: none, sunken, thin sunken.
enum class border_style { none, sunken, thin_sunken };

/// One control of the layout. Places are in pixels from the client area's top-left corner;
/// sizes are outer sizes. Controls without a tab order value are not focusable.
struct control_row {
    control id;
    control_kind kind;
    std::u16string_view name;
    int left, top, width, height;
    std::u16string_view text;
    std::u16string_view face;
    int pixel_height;
    border_style border;
    int tab_order;  ///< -1: not a tab stop
};

/// The controls in the window's control order.
inline constexpr auto main_layout = [] {
    using enum control;
    using k = control_kind;
    using b = border_style;
    constexpr std::u16string_view ui_face = u"微软雅黑";
    // clang-format off
    return std::to_array<control_row>({
//   id                  kind             name               left top  w    h    text                  face     px  border          tab
    {disclaimer_button,  k::push_button,  u"帮助和关于按钮1", 488, 8,   60,  24,  u"声明",               ui_face, 12, b::none,        5},
    {open_file_button,   k::push_button,  u"打开文本文按钮",  276, 36,  96,  24,  u"打开文本文件",        ui_face, 12, b::none,        5},
    {text_box,           k::text_box,     u"文本内容",        20,  144, 352, 112, u"",                   u"宋体", 12, b::sunken,      0},
    {case_button,        k::push_button,  u"区分大小写按钮",  276, 8,   96,  24,  u"区分大小写：真",      ui_face, 12, b::none,        5},
    {site_link,          k::site_link,    u"超级链接框1",     388, 40,  160, 24,  u"Kestrune软件中心",   ui_face, 12, b::thin_sunken, -1},
    {execute_button,     k::push_button,  u"执行按钮",        20,  8,   56,  24,  u"执行",               ui_face, 12, b::none,        3},
    {help_button,        k::push_button,  u"帮助和关于按钮",  388, 8,   92,  24,  u"帮助And关于",        ui_face, 12, b::none,        5},
    {multi_line_button,  k::push_button,  u"多行模式按钮",    180, 8,   88,  24,  u"多行模式：真",        ui_face, 12, b::none,        4},
    {instant_run_button, k::push_button,  u"即时执行按钮",    84,  8,   88,  24,  u"即时执行：真",        ui_face, 12, b::none,        3},
    {pattern_label,      k::label,        u"标签2",           20,  40,  80,  16,  u"正则表达式：",        ui_face, 12, b::none,        -1},
    {match_list,         k::match_list,   u"列表框1",         388, 72,  160, 184, u"",                   ui_face, 12, b::thin_sunken, 2},
    {text_label,         k::label,        u"标签",            20,  120, 66,  16,  u"文本内容：",          ui_face, 12, b::none,        -1},
    {pattern_box,        k::pattern_box,  u"正则表达式",      20,  64,  352, 48,  u"",                   ui_face, 12, b::sunken,      0},
    {status_line,        k::label,        u"状态标签",        92,  120, 280, 16,  u"",                   ui_face, 12, b::none,        -1},
    });
    // clang-format on
}();
inline constexpr std::size_t control_count = main_layout.size();

static_assert(
    [] {
        for (std::size_t i = 0; i < control_count; ++i)
            if (static_cast<std::size_t>(main_layout[i].id) != i) return false;
        return true;
    }(),
    "main_layout lists every role once, in the order of the control enum");

inline constexpr QSize main_window_outer_size{574, 292};
inline constexpr std::u16string_view main_window_caption = identity::application_name;
inline constexpr std::u16string_view list_menu_title = u"列表框菜单";
inline constexpr std::u16string_view copy_item_text = u"复制";

/// The controls by role, typed. Owned by the window they were built in.
struct MainControls {
    /// Every control, by role.
    std::array<QWidget*, control_count> byRole{};

    QPushButton* disclaimerButton = nullptr;
    QPushButton* openFileButton = nullptr;
    TextView* textBox = nullptr;
    QPushButton* caseButton = nullptr;
    SiteLink* siteLink = nullptr;
    QPushButton* executeButton = nullptr;
    QPushButton* helpButton = nullptr;
    QPushButton* multiLineButton = nullptr;
    QPushButton* instantRunButton = nullptr;
    QLabel* patternLabel = nullptr;
    QListView* matchList = nullptr;
    QLabel* textLabel = nullptr;
    QPlainTextEdit* patternBox = nullptr;
    QLabel* statusLine = nullptr;
};

/// The focusable controls in their Tab cycle: ascending tab order value; controls with the same
/// value stand in reverse control order, as each one set later goes before the ones set earlier.
std::vector<control> tabCycle();

/// Chains the controls' Tab cycle as tabCycle() gives it (again after the controls moved).
void chainTabCycle(const MainControls& controls);

/// Builds every control of `layout` as a child of `window`, with its place, size, text, font,
/// border and colours, marks each with its role, and chains the Tab cycle.
MainControls buildMainControls(QWidget* window);

/// The role a control of the main window was built for; none when `widget` is no such control.
[[nodiscard]] std::optional<control> controlRole(const QWidget* widget);
/// The control of `window` built for `role`; nullptr when there is none.
[[nodiscard]] QWidget* findControl(const QWidget& window, control role);
template <typename Widget>
[[nodiscard]] Widget* findControl(const QWidget& window, control role) {
    return qobject_cast<Widget*>(findControl(window, role));
}

void applyBorder(QFrame* frame, border_style style);

}  // namespace kestrune::ui
