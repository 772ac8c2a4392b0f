// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "empty_paste_guard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>

namespace kestrune::ui {

namespace {

// The guard is parented to the box it watches, so it is deleted with the box.
class EmptyPasteGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
                const QMimeData* data = QGuiApplication::clipboard()->mimeData();
                // With no mime data or no text on the clipboard, there is nothing the paste could
                // insert.
                if (data == nullptr || !data->hasText()) {
                    event->accept();
                    // Accepting the ShortcutOverride but passing it on makes the key arrive as a
                    // KeyPress rather than trigger a shortcut. That KeyPress is then consumed
                    // here, so neither route pastes.
                    return event->type() == QEvent::KeyPress;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void guardEmptyPaste(QPlainTextEdit* box) {
    box->installEventFilter(new EmptyPasteGuard(box));
}

}  // namespace kestrune::ui
