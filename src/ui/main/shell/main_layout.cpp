// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_layout.h"

#include <QLabel>
#include <QListView>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

#include "empty_paste_guard.h"
#include "fonts.h"
#include "match_list_view.h"
#include "site_info.h"
#include "site_link.h"
#include "text_view.h"

namespace kestrune::ui {

using enum control;

// Walks the layout backwards and keeps the rows with a tab order of 0 or more; the stable sort
// then keeps reversed layout order among equal values. With the rows shown, the cycle is pattern
// box, text box, match list, instant run, execute, multi-line, help, case, open file, disclaimer.
std::vector<control> tabCycle() {
    std::vector<const control_row*> stops;
    for (auto row = main_layout.rbegin(); row != main_layout.rend(); ++row)
        if (row->tab_order >= 0) stops.push_back(&*row);
    std::stable_sort(stops.begin(), stops.end(),
                     [](const auto* a, const auto* b) { return a->tab_order < b->tab_order; });
    std::vector<control> cycle;
    for (const auto* row : stops) cycle.push_back(row->id);
    return cycle;
}

// Only thin_sunken sets the line width; the other styles keep the frame's current width. The
// switch has no default, so a new style needs its own case.
void applyBorder(QFrame* frame, border_style style) {
    switch (style) {
        case border_style::none:
            frame->setFrameStyle(QFrame::NoFrame);
            break;
        case border_style::sunken:
            frame->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
            break;
        case border_style::thin_sunken:
            frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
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
    // Only the Inactive group changes: when focus leaves, the selection is painted in the base and
    // text colours and looks unselected, while the active selection is untouched.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Inactive, QPalette::Text));
    edit->setPalette(palette);
}

void setColours(QWidget* widget, QPalette::ColorRole text, QColor textColour,
                QPalette::ColorRole background, QColor backgroundColour) {
    QPalette palette = widget->palette();
    palette.setColor(text, textColour);
    palette.setColor(background, backgroundColour);
    widget->setPalette(palette);
}

// Tab moves focus instead of inserting a tab, and lines wrap at the widget's width with no scroll
// bars, so the text has to fit the box's height.
QPlainTextEdit* makePatternBox(QWidget* window) {
    auto* edit = new QPlainTextEdit(window);
    edit->setTabChangesFocus(true);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setColours(edit, QPalette::Text, Qt::black, QPalette::Base, Qt::white);
    hideSelectionWithoutFocus(edit);
    guardEmptyPaste(edit);
    return edit;
}

/// The text box wraps at its width, scrolls up and down only, and shows its selection only
/// while it has the focus (the view does that itself).
TextView* makeTextBox(QWidget* window) {
    auto* view = new TextView(window);
    view->setTabChangesFocus(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return view;
}

// PreventContextMenu stops any context-menu event from reaching the list or being passed to its
// parents. The right-click menu therefore comes from the main window's mouse-press filter on the
// viewport.
QListView* makeListBox(QWidget* window) {
    auto* list = new MatchListView(window);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setTextElideMode(Qt::ElideNone);
    list->setContextMenuPolicy(Qt::PreventContextMenu);
    setColours(list, QPalette::Text, Qt::black, QPalette::Base, Qt::white);
    return list;
}

// Plain text keeps markup in the row's text from being interpreted. The filled background and
// black WindowText give the label fixed colours whatever the style.
QLabel* makeLabel(const control_row& row, QWidget* window) {
    auto* label = new QLabel(toQString(row.text), window);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(false);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

// The function has one case per control_kind and reaches nullptr only for a value outside the
// enum. buildMainControls uses the result at once, so a new kind needs a case here.
QWidget* makeControl(const control_row& row, QWidget* window) {
    switch (row.kind) {
        case control_kind::push_button: {
            auto* button = new QPushButton(toQString(row.text), window);
            // Neither default nor auto-default, so no button claims Enter as the window's default
            // action.
            button->setAutoDefault(false);
            button->setDefault(false);
            return button;
        }
        case control_kind::pattern_box:
            return makePatternBox(window);
        case control_kind::text_box:
            return makeTextBox(window);
        case control_kind::match_list:
            return makeListBox(window);
        case control_kind::label:
            return makeLabel(row, window);
        case control_kind::site_link:
            // The row's text is only the caption; the link's target is always the site address.
            return new SiteLink(toQString(row.text),
                                QStringView(site_info::site_address).toString(), window);
    }
    return nullptr;
}

// qobject_cast returns nullptr when the widget built for that role is not of the asked type, for
// example as<QLabel> on a push button.
template <typename Widget>
Widget* as(const std::array<QWidget*, control_count>& built, control id) {
    return qobject_cast<Widget*>(built[static_cast<std::size_t>(id)]);
}

/// The property that marks each control with its role.
constexpr char role_property[] = "kestrune_control_role";

}  // namespace

// Returns none for a null widget, a widget without the property (the conversion fails) or a value
// at or beyond control_count.
std::optional<control> controlRole(const QWidget* widget) {
    if (widget == nullptr) return std::nullopt;
    bool ok = false;
    const qulonglong role = widget->property(role_property).toULongLong(&ok);
    if (!ok || role >= control_count) return std::nullopt;
    return static_cast<control>(role);
}

// findChildren searches every descendant, not only direct children, and the first widget with the
// role is returned.
QWidget* findControl(const QWidget& window, control role) {
    for (QWidget* widget : window.findChildren<QWidget*>())
        if (controlRole(widget) == role) return widget;
    return nullptr;
}

// Each widget is stored at the index of its id; the static_assert ties that index to the row's
// position, so every slot of built gets filled.
MainControls buildMainControls(QWidget* window) {
    std::array<QWidget*, control_count> built{};
    for (const control_row& row : main_layout) {
        QWidget* widget = makeControl(row, window);
        widget->setObjectName(toQString(row.name));
        widget->setProperty(role_property, static_cast<qulonglong>(row.id));
        widget->setGeometry(row.left, row.top, row.width, row.height);
        // No weight is passed, so every control gets normal weight.
        widget->setFont(layoutFont(toQString(row.face), row.pixel_height));
        // Push buttons are not QFrames, so their border field has no effect; labels, edit boxes
        // and the list take their frame style here.
        if (auto* frame = qobject_cast<QFrame*>(widget)) applyBorder(frame, row.border);
        // Controls with a negative tab order are made unfocusable, so they can be neither clicked
        // into nor tabbed to.
        if (row.tab_order < 0) widget->setFocusPolicy(Qt::NoFocus);
        built[static_cast<std::size_t>(row.id)] = widget;
    }

    // The typed pointers are filled by qobject_cast from the same array, so each one stays null if
    // its role was built as a different widget type.
    MainControls controls{
        .byRole = built,
        .disclaimerButton = as<QPushButton>(built, disclaimer_button),
        .openFileButton = as<QPushButton>(built, open_file_button),
        .textBox = as<TextView>(built, control::text_box),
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
    // The Tab chain is set only now, because setTabOrder needs both widgets of each pair to exist.
    chainTabCycle(controls);
    return controls;
}

void chainTabCycle(const MainControls& controls) {
    const std::vector<control> cycle = tabCycle();
    // Links each consecutive pair in turn, so the order follows tabCycle. A cycle of one control
    // or none makes no call.
    for (std::size_t i = 1; i < cycle.size(); ++i)
        QWidget::setTabOrder(controls.byRole[static_cast<std::size_t>(cycle[i - 1])],
                             controls.byRole[static_cast<std::size_t>(cycle[i])]);
}

}  // namespace kestrune::ui
