// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "match_navigation.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QShortcut>

namespace kestrune::ui {

namespace {

// The keys the list itself turns into a move of its current line; only these are resent below with
// m_keyMoving set, so the move is reported as a pick.
bool movesPick(int key) {
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Parented to the window when there is one, else to the list, so it goes with whichever holds the
// shortcuts or the watched view.
MatchNavigation::MatchNavigation(QAbstractItemView* list, QWidget* window)
    : QObject(window ? static_cast<QObject*>(window) : list), m_list(list) {
    m_list->installEventFilter(this);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Only a move made while the list handles a resent navigation key is reported;
                // select(), Tab and other changes of the current line arrive with m_keyMoving
                // false and report nothing.
                if (m_keyMoving && current.isValid()) emit picked(current.row(), false);
            });
    if (!window) return;
    auto* next = new QShortcut(QKeySequence(Qt::Key_F3), window);
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), window);
    connect(next, &QShortcut::activated, this, [this] { step(1); });
    connect(previous, &QShortcut::activated, this, [this] { step(-1); });
}

void MatchNavigation::select(int row) {
    const QModelIndex index = m_list->model()->index(row, 0);
    if (!index.isValid()) return;
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_list->scrollTo(index);
}

void MatchNavigation::step(int delta) {
    if (m_shown && m_shown->m_list->isVisible()) return m_shown->step(delta);
    const int rows = m_list->model()->rowCount();
    if (rows == 0) return;
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    int row = delta > 0 ? 0 : rows - 1;
    // The double modulo wraps both ways: with 5 rows, row 0 and delta -1 give (-1 % 5 + 5) % 5 =
    // 4, and row 4 and delta 1 give 0.
    if (!selected.isEmpty()) row = ((selected.constFirst().row() + delta) % rows + rows) % rows;
    select(row);
    emit picked(row, false);
}

bool MatchNavigation::eventFilter(QObject* watched, QEvent* event) {
    // sendEvent below passes the key through this filter again; the m_keyMoving check lets that
    // second pass reach the list instead of recursing.
    if (watched != m_list || event->type() != QEvent::KeyPress || m_keyMoving) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QModelIndex current = m_list->currentIndex();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (!current.isValid()) return false;
        emit picked(current.row(), true);
        return true;
    }
    if (!movesPick(key->key())) return false;
    // After Tab into the list its current line is marked but not picked: Up or Down picks it
    // first rather than skipping past it.
    if (current.isValid() && !m_list->selectionModel()->hasSelection() &&
        (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
        select(current.row());
        emit picked(current.row(), false);
        return true;
    }
    // The list moves its current line itself, by its own page size and ends, and the
    // currentChanged handler reports it; returning true keeps the original event from reaching the
    // list a second time.
    m_keyMoving = true;
    QCoreApplication::sendEvent(m_list, event);
    m_keyMoving = false;
    return true;
}

}  // namespace kestrune::ui
