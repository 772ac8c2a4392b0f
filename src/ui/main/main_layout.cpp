// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_layout.h"

#include <QLabel>
#include <QListView>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

#include "fonts.h"
#include "match_list_view.h"
#include "site_info.h"
#include "site_link.h"

namespace kestrune::ui {

namespace {

// Face of every control but the text box, whose row names its own; each row's face and pixel
// height go to layoutFont.
constexpr std::u16string_view ui_face = u"微软雅黑";
using enum control;
using k = control_kind;
using b = border_style;

}  // namespace

// clang-format off
const std::array<control_row, control_count> main_layout = {{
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
}};
// clang-format on

std::vector<control> tabCycle() {
    // Rows are gathered from the table's end backward, so the stable sort leaves rows with equal
    // tab order values in reverse table order. With this table the cycle is pattern_box, text_box
    // (0), match_list (2), instant_run_button, execute_button (3), multi_line_button (4),
    // help_button, case_button, open_file_button, disclaimer_button (5). The labels and the site
    // link, at -1, are left out.
    std::vector<const control_row*> stops;
    for (auto row = main_layout.rbegin(); row != main_layout.rend(); ++row)
        if (row->tab_order >= 0) stops.push_back(&*row);
    // A stable sort, so the reversed order among equal values survives; an unstable sort could mix
    // them.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const auto* a, const auto* b) { return a->tab_order < b->tab_order; });
    std::vector<control> cycle;
    for (const auto* row : stops) cycle.push_back(row->id);
    return cycle;
}

// Maps each border_style to a QFrame shape and shadow. Only the thin_sunken, framed and
// single_line cases set a line width; the others leave the frame's current width. So thin_sunken
// and framed differ only in width, 1 against 3.
void applyBorder(QFrame* frame, border_style style) {
    switch (style) {
        case border_style::none:
            frame->setFrameStyle(QFrame::NoFrame);
            break;
        case border_style::sunken:
            frame->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
            break;
        case border_style::raised:
            frame->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
            break;
        case border_style::thin_sunken:
            frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            frame->setLineWidth(1);
            break;
        case border_style::framed:
            frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            frame->setLineWidth(3);
            break;
        case border_style::single_line:
            frame->setFrameStyle(QFrame::Box | QFrame::Plain);
            frame->setLineWidth(1);
            break;
    }
}

namespace {

QString toQString(std::u16string_view text) {
    return QStringView(text).toString();
}

/// An edit box that shows its selection only while it has the focus.
void hideSelectionWithoutFocus(QPlainTextEdit* edit) {
    // While the edit is inactive, the highlight takes the base colour and highlighted text takes
    // the normal text colour. A selection left behind then looks unselected until focus returns;
    // the active colours are untouched.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Inactive, QPalette::Text));
    edit->setPalette(palette);
}

void setColours(QWidget* widget, QPalette::ColorRole text, QColor textColour,
                QPalette::ColorRole background, QColor backgroundColour) {
    // setColor without a colour group sets the role in every group, so these colours hold whether
    // the widget is active or not.
    QPalette palette = widget->palette();
    palette.setColor(text, textColour);
    palette.setColor(background, backgroundColour);
    widget->setPalette(palette);
}

QPlainTextEdit* makeEditBox(const control_row& row, QWidget* window) {
    auto* edit = new QPlainTextEdit(window);
    // Tab moves the focus instead of typing a tab, so both edit boxes can sit in the Tab cycle.
    // Lines wrap at the widget's width, so a horizontal scroll bar is never needed.
    edit->setTabChangesFocus(true);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The pattern box never shows a vertical scroll bar and is pinned to black on white; the text
    // box keeps its palette and scrolls as needed.
    if (row.kind == control_kind::pattern_box) {
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setColours(edit, QPalette::Text, Qt::black, QPalette::Base, Qt::white);
    } else {
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    hideSelectionWithoutFocus(edit);
    return edit;
}

QListView* makeListBox(QWidget* window) {
    // Built as the MatchListView subclass but returned as a QListView: single selection, no
    // editing, and long lines are not elided.
    auto* list = new MatchListView(window);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setTextElideMode(Qt::ElideNone);
    // The list neither shows a context menu of its own nor passes the request on to its parent.
    list->setContextMenuPolicy(Qt::PreventContextMenu);
    setColours(list, QPalette::Text, Qt::black, QPalette::Base, Qt::white);
    return list;
}

QLabel* makeLabel(const control_row& row, QWidget* window) {
    auto* label = new QLabel(toQString(row.text), window);
    // Plain text, so layout text is never read as rich text. The background is filled from the
    // palette, with the text forced to black.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(false);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

QWidget* makeControl(const control_row& row, QWidget* window) {
    switch (row.kind) {
        case control_kind::push_button: {
            auto* button = new QPushButton(toQString(row.text), window);
            // Neither default nor auto-default, so taking the focus does not make a button the
            // default one.
            button->setAutoDefault(false);
            button->setDefault(false);
            return button;
        }
        case control_kind::pattern_box:
        case control_kind::text_box:
            return makeEditBox(row, window);
        case control_kind::match_list:
            return makeListBox(window);
        case control_kind::label:
            return makeLabel(row, window);
        case control_kind::site_link:
            return new SiteLink(toQString(row.text),
                                QStringView(site_info::site_address).toString(), window);
    }
    // Reached only for a kind outside control_kind; every row of the table has one of the handled
    // kinds.
    return nullptr;
}

template <typename Widget>
Widget* as(const std::array<QWidget*, control_count>& built, control id) {
    // qobject_cast yields null when the built widget is not a Widget, so each MainControls field
    // is either of the right type or null.
    return qobject_cast<Widget*>(built[static_cast<std::size_t>(id)]);
}

}  // namespace

MainControls buildMainControls(QWidget* window) {
    // Value-initialised to nulls and filled by each row's id, not by the row's place in the table.
    std::array<QWidget*, control_count> built{};
    for (const control_row& row : main_layout) {
        QWidget* widget = makeControl(row, window);
        widget->setObjectName(toQString(row.name));
        widget->setGeometry(row.left, row.top, row.width, row.height);
        widget->setFont(layoutFont(toQString(row.face), row.pixel_height));
        // Only widgets derived from QFrame take a border: the edit boxes, the list and the labels
        // are QFrames. Push buttons are not, so the border in their rows goes unused.
        if (auto* frame = qobject_cast<QFrame*>(widget)) applyBorder(frame, row.border);
        // A row at -1 takes no focus at all, neither by Tab nor by a click.
        if (row.tab_order < 0) widget->setFocusPolicy(Qt::NoFocus);
        built[static_cast<std::size_t>(row.id)] = widget;
    }

    const std::vector<control> cycle = tabCycle();
    // Each call links one stop to the next. With this table's ten stops that is nine calls, from
    // pattern_box through to disclaimer_button.
    for (std::size_t i = 1; i < cycle.size(); ++i)
        QWidget::setTabOrder(built[static_cast<std::size_t>(cycle[i - 1])],
                             built[static_cast<std::size_t>(cycle[i])]);

    return MainControls{
        .disclaimerButton = as<QPushButton>(built, disclaimer_button),
        .openFileButton = as<QPushButton>(built, open_file_button),
        .textBox = as<QPlainTextEdit>(built, control::text_box),
        .caseButton = as<QPushButton>(built, case_button),
        .siteLink = as<SiteLink>(built, control::site_link),
        .executeButton = as<QPushButton>(built, execute_button),
        .helpButton = as<QPushButton>(built, help_button),
        .multiLineButton = as<QPushButton>(built, multi_line_button),
        .instantRunButton = as<QPushButton>(built, instant_run_button),
        .patternLabel = as<QLabel>(built, pattern_label),
        .matchList = as<QListView>(built, control::match_list),
        .textLabel = as<QLabel>(built, text_label),
        .patternBox = as<QPlainTextEdit>(built, control::pattern_box),
        .statusLine = as<QLabel>(built, status_line),
    };
}

}  // namespace kestrune::ui
