// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pattern_box_menu.h"

#include <session/session_file.h>

#include <QEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace kestrune::ui {

namespace {

// Longest part of a pattern shown as a menu item.
constexpr int shown_pattern_length = 60;

// Line breaks become ↵ so a multi-line pattern fits one item. A text over 60 characters is cut to
// 59 plus "…", 60 in all; the ampersands are doubled after the cut, so doubling never adds to that
// count.
QString itemText(const std::string& pattern) {
    QString text = QString::fromStdString(pattern);
    text.replace(u'\n', u'↵');
    if (text.size() > shown_pattern_length) text = text.left(shown_pattern_length - 1) + u'…';
    return text.replace(u'&', u"&&"_s);  // not a mnemonic
}

}  // namespace

PatternBoxMenu::PatternBoxMenu(QPlainTextEdit* box, QAction* restoreAction, QObject* parent)
    : QObject(parent), m_box(box), m_restoreAction(restoreAction) {
    // With a custom policy the box emits customContextMenuRequested instead of showing its own
    // menu, and open() builds the menu.
    m_box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_box, &QWidget::customContextMenuRequested, this, &PatternBoxMenu::open);
    // The filter watches for focus-out, the point where the candidate enters the history.
    m_box->installEventFilter(this);
}

void PatternBoxMenu::commitCandidate() {
    session::remember_pattern(m_history, m_candidate);
    // Clearing the candidate means a second commit before another pattern compiles passes an empty
    // string rather than the same pattern again.
    m_candidate.clear();
}

std::unique_ptr<QMenu> PatternBoxMenu::buildMenu() {
    std::unique_ptr<QMenu> menu(m_box->createStandardContextMenu());
    menu->addSeparator();
    menu->addAction(m_restoreAction);
    // Committing here puts a pattern that compiled and still stands in the box into the list being
    // built.
    commitCandidate();
    QMenu* recent = menu->addMenu(QStringView(historyMenuTitle).toString());
    recent->setEnabled(!m_history.empty());
    for (const std::string& pattern : m_history) {
        QAction* item = recent->addAction(itemText(pattern));
        // Each item keeps its own copy of the pattern, so later changes to the history do not
        // change what it inserts.
        connect(item, &QAction::triggered, this, [this, pattern] { usePattern(pattern); });
    }
    return menu;
}

void PatternBoxMenu::open(const QPoint& position) {
    std::unique_ptr<QMenu> menu = buildMenu();
    // For a scroll area the request position is in viewport coordinates, so it is mapped from the
    // viewport; the menu is deleted when open() returns after exec.
    menu->exec(m_box->viewport()->mapToGlobal(position));
}

// Replaces the box's text as an edit, so that undo brings the pattern before back.
void PatternBoxMenu::usePattern(const std::string& pattern) {
    // A single cursor edit over the whole document makes the replacement one undo step.
    QTextCursor cursor(m_box->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(QString::fromStdString(pattern));
    m_box->setTextCursor(cursor);
}

bool PatternBoxMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_box && event->type() == QEvent::FocusOut) commitCandidate();
    // The event is always passed on, so the box still handles its own focus-out.
    return QObject::eventFilter(watched, event);
}

}  // namespace kestrune::ui
