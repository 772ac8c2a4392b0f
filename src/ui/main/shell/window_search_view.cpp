// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_search_view.h"

#include <presenter/status_text.h>
#include <unicode/ustring.h>

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include "match_list_model.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

// QTextDocument stores paragraph breaks as U+2029, and they are replaced with '\n' here.
std::string editText(const QTextDocument* document) {
    QString text = document->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    // Straight into the string, without a QByteArray in between: texts can be many megabytes.
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    const auto count = static_cast<int32_t>(text.size());
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // The first call, with no buffer, only measures: it sets `length` to the UTF-8 byte count and
    // leaves an overflow status, hence the reset before the second call. Unpaired surrogates
    // become U+FFFD.
    u_strToUTF8WithSub(nullptr, 0, &length, units, count, 0xFFFD, nullptr, &status);
    // The string is sized to the exact byte count; std::string keeps its own terminator, so none
    // is written.
    std::string bytes(static_cast<std::size_t>(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(bytes.data(), length, &length, units, count, 0xFFFD, nullptr, &status);
    return bytes;
}

/// Keeps a label's whole text and shows it cut with "…" to the label's width, again whenever the
/// width changes: the workbench's status line grows and shrinks with the window.
class ElidedText : public QObject {
public:
    // Parented to the label, so the label deletes it.
    explicit ElidedText(QLabel* label) : QObject(label), m_label(label) {
        label->installEventFilter(this);
    }
    void setText(const QString& whole) {
        m_whole = whole;
        show();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A resize elides again from the whole text, so a widened line shows more of it.
        if (watched == m_label && event->type() == QEvent::Resize) show();
        return QObject::eventFilter(watched, event);
    }

private:
    void show() {
        // contentsRect excludes the label's margins and frame, so the width is the width the text
        // can use.
        m_label->setText(m_label->fontMetrics().elidedText(m_whole, Qt::ElideRight,
                                                           m_label->contentsRect().width()));
    }

    QLabel* m_label;
    QString m_whole;
};

WindowSearchView::WindowSearchView(const MainControls& controls, MatchListModel& model)
    : m_controls(controls), m_model(model), m_statusText(new ElidedText(controls.statusLine)) {}

void WindowSearchView::show_lines(const search::match_lines& lines) {
    // New lines clear the kept state; show_kept_lines sets it and dims the current lines instead
    // of replacing them. status_text takes this flag into account.
    m_keptLines = false;
    m_model.setLines(lines);
}

void WindowSearchView::show_kept_lines() {
    m_keptLines = true;
    m_model.setDimmed(true);
}

void WindowSearchView::set_caption(presenter::option_button button, std::string_view caption) {
    QPushButton* target = nullptr;
    // An option value with no case leaves `target` null, and nothing changes.
    switch (button) {
        case presenter::option_button::instant_run:
            target = m_controls.instantRunButton;
            break;
        case presenter::option_button::multi_line:
            target = m_controls.multiLineButton;
            break;
        case presenter::option_button::case_sensitive:
            target = m_controls.caseButton;
            break;
    }
    // The view's size is passed on, since a string_view need not end in NUL.
    if (target) target->setText(QString::fromUtf8(caption.data(), std::ssize(caption)));
}

void WindowSearchView::show_status(const search::run_status& status) {
    // Only a compile error is drawn in errorColour; every other status is black.
    setStatusLine(
        QString::fromStdString(presenter::status_text(status, m_keptLines)),
        status.what == search::run_status::kind::compile_error ? errorColour : QColor(Qt::black),
        QString::fromStdString(presenter::status_details(status, m_keptLines)));
}

void WindowSearchView::showProgress(const search::progress_snapshot& progress) {
    setStatusLine(QString::fromStdString(presenter::progress_text(progress)), QColor(Qt::black));
}

void WindowSearchView::showText(const QString& text) {
    setStatusLine(text, QColor(Qt::black));
}

void WindowSearchView::setFileNote(const QString& note) {
    // Only stored here; it shows from the next setStatusLine on.
    m_fileNote = note;
}

void WindowSearchView::showNote(const std::string& text) {
    setStatusLine(QString::fromStdString(text), QColor(Qt::black));
}

void WindowSearchView::showNotice(std::string_view text, std::string_view details) {
    setStatusLine(QString::fromUtf8(text.data(), std::ssize(text)), QColor(Qt::black),
                  QString::fromUtf8(details.data(), std::ssize(details)));
}

void WindowSearchView::setStatusLine(const QString& text, const QColor& colour,
                                     const QString& details) {
    QLabel* line = m_controls.statusLine;
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, colour);
    line->setPalette(palette);
    // The note follows a " · ": text T and note N show "T · N".
    const QString whole = m_fileNote.isEmpty() ? text : text + u" · "_s + m_fileNote;
    m_statusText->setText(whole);
    // The tooltip gets the details, or the whole line when there are none, so an elided line can
    // still be read in full.
    line->setToolTip(details.isEmpty() ? whole : details);
}

}  // namespace kestrune::ui
