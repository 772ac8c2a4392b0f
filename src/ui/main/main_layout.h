// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QString>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "identity.h"

class QFrame;
class QLabel;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kestrune::ui {

class SiteLink;

/// Each control of the main window, by its role.
enum class control : std::size_t {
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
inline constexpr std::size_t control_count = 14;

enum class control_kind { push_button, pattern_box, text_box, match_list, label, site_link };

/// Frames as the layout names them: 0 none, 1 sunken, 2 raised, 3 thin sunken, 4 sunken inside
/// raised, 5 single line.
enum class border_style { none, sunken, raised, thin_sunken, framed, single_line };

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
extern const std::array<control_row, control_count> main_layout;

inline constexpr QSize main_window_outer_size{574, 292};
inline constexpr std::u16string_view main_window_caption = identity::application_name;
inline constexpr std::u16string_view list_menu_title = u"列表框菜单";
inline constexpr std::u16string_view copy_item_text = u"复制";

/// The controls by role, typed. Owned by the window they were built in.
struct MainControls {
    QPushButton* disclaimerButton = nullptr;
    QPushButton* openFileButton = nullptr;
    QPlainTextEdit* textBox = nullptr;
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

/// Builds every control of `layout` as a child of `window`, with its place, size, text, font,
/// border and colours, and chains the Tab cycle.
MainControls buildMainControls(QWidget* window);

void applyBorder(QFrame* frame, border_style style);

}  // namespace kestrune::ui
