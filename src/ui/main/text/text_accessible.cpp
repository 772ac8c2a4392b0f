// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_accessible.h"

#include <QAccessibleWidget>
#include <algorithm>
#include <utility>

#include "text_view.h"

namespace kestrune::ui {

/// A TextView as a screen reader sees it: an editable multi-line text. Offsets are UTF-16
/// units, as the accessibility interfaces count them.
class TextViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // Registers the view under the editable-text role, so assistive tools treat it as a text field
    // and not as a plain widget.
    explicit TextViewAccessible(TextView* view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}

    // Qt asks for each interface by type: only the text interface is served here, and every other
    // type falls through to QAccessibleWidget.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The editable and read-only bits are read from the view on every query, so a later
    // setReadOnly shows the next time a screen reader asks.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        s.editable = !view()->isReadOnly();
        s.readOnly = view()->isReadOnly();
        s.selectableText = true;
        return s;
    }

    // The value is the whole text through text(start, end), so it gets the same UTF-16 to byte
    // conversion and the same clamp as any other range.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return text(0, characterCount());
        return QAccessibleWidget::text(t);
    }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // The view has at most one selection: any index but 0, or no selection at all, leaves both
        // offsets at 0.
        if (selectionIndex != 0 || !view()->hasSelection()) return;
        *startOffset = units(view()->selectionStart());
        *endOffset = units(view()->selectionEnd());
    }
    int selectionCount() const override { return view()->hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    // The index is ignored because at most one selection exists; the caret is set again at its own
    // place.
    void removeSelection(int) override { view()->setCaret(view()->caret()); }
    // The index is ignored as well, and both UTF-16 offsets become byte positions before they
    // reach the view.
    void setSelection(int, int startOffset, int endOffset) override {
        view()->setSelection(bytes(startOffset), bytes(endOffset));
    }
    int cursorPosition() const override { return units(view()->caret()); }
    void setCursorPosition(int position) override { view()->setCaret(bytes(position)); }
    // The end is raised to at least the start, so a reversed range gives an empty string instead
    // of an underflowing length in `to - from`.
    QString text(int startOffset, int endOffset) const override {
        const std::size_t from = bytes(startOffset);
        const std::size_t to = std::max(from, bytes(endOffset));
        const std::string part = view()->snapshot().text(from, to - from);
        return QString::fromUtf8(part.data(), std::ssize(part));
    }
    // The interface counts in int, so a text longer than INT_MAX UTF-16 units reports INT_MAX.
    int characterCount() const override {
        return static_cast<int>(std::min<std::size_t>(view()->snapshot().utf16_size(), INT_MAX));
    }
    // cursorRect gives viewport coordinates and an invalid rectangle for a position outside the
    // rows in sight; only a valid one is mapped to screen coordinates.
    QRect characterRect(int offset) const override {
        const QRect rect = view()->cursorRect(bytes(offset));
        if (!rect.isValid()) return {};
        return QRect(view()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    // The screen point is mapped back into the viewport, and the byte position found there becomes
    // a UTF-16 offset.
    int offsetAtPoint(const QPoint& point) const override {
        return units(view()->positionAt(view()->viewport()->mapFromGlobal(point)));
    }
    // Only the start matters here, since ensureVisible scrolls by its first position alone.
    void scrollToSubstring(int startIndex, int endIndex) override {
        view()->ensureVisible(bytes(startIndex), bytes(endIndex));
    }
    // No text attributes are reported: the run is empty, at `offset` itself.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    // The widget handed to QAccessibleWidget is always the TextView from the constructor, so this
    // cast holds.
    [[nodiscard]] TextView* view() const { return static_cast<TextView*>(widget()); }
    // A byte position becomes a UTF-16 offset through the view's current snapshot.
    [[nodiscard]] int units(std::size_t position) const {
        return static_cast<int>(view()->snapshot().utf16_offset(position));
    }
    // A negative offset counts as 0 before it is turned into a byte position.
    [[nodiscard]] std::size_t bytes(int units) const {
        return view()->snapshot().byte_offset(static_cast<std::size_t>(std::max(units, 0)));
    }
};

namespace {

// Answers only for the TextView class name, and only when the object really is a TextView; nullptr
// lets Qt ask its other factories.
QAccessibleInterface* makeAccessible(const QString& className, QObject* object) {
    if (className == QLatin1StringView(TextView::staticMetaObject.className()))
        if (auto* view = qobject_cast<TextView*>(object)) return new TextViewAccessible(view);
    return nullptr;
}

}  // namespace

namespace {

// When null, events go to QAccessible::updateAccessibility; otherwise they go only to this
// function.
TextEventSink textEventSink = nullptr;

}  // namespace

// The sink it replaces is returned, so a test can put it back when it is done.
TextEventSink setTextEventSink(TextEventSink sink) {
    return std::exchange(textEventSink, sink);
}

void announceTextChange(QObject* view, const document::text_snapshot& before,
                        const document::text_snapshot& after, const document::text_change& change) {
    // With no sink and no assistive technology listening, nothing is converted or sent.
    if (textEventSink == nullptr && !QAccessible::isActive()) return;
    // Texts up to this many bytes go in the event as they are. A larger one (a big paste or
    // its undo) is given as that many spaces, as Qt's own text edits give removed text: the
    // reader's places stay right without the window converting megabytes.
    constexpr std::size_t most_told = 256 * 1024;
    // Removed text is measured in `before` and added text in `after`. For example, a 300 KiB paste
    // is told as a string of spaces exactly as long as the paste in UTF-16 units.
    const auto told = [](const document::text_snapshot& text, std::size_t offset,
                         std::size_t length) {
        if (length <= most_told) {
            const std::string bytes = text.text(offset, length);
            return QString::fromUtf8(bytes.data(), std::ssize(bytes));
        }
        const std::size_t units = text.utf16_offset(offset + length) - text.utf16_offset(offset);
        return QString(static_cast<qsizetype>(units), u' ');
    };
    // The change starts at the same offset in both texts, so its UTF-16 place is taken from
    // `before`, where the removed bytes still are.
    const auto position = static_cast<int>(before.utf16_offset(change.offset));
    const QString removed = told(before, change.offset, change.removed);
    const QString added = told(after, change.offset, change.added);
    const auto send = [](QAccessibleEvent&& event) {
        if (textEventSink != nullptr)
            textEventSink(&event);
        else
            QAccessible::updateAccessibility(&event);
    };
    // Nothing removed gives an insert, nothing added gives a remove, and both give an update. A
    // change with neither sends an insert of empty text.
    if (removed.isEmpty())
        send(QAccessibleTextInsertEvent(view, position, added));
    else if (added.isEmpty())
        send(QAccessibleTextRemoveEvent(view, position, removed));
    else
        send(QAccessibleTextUpdateEvent(view, position, removed, added));
}

// The function-local static runs its initialiser once, even across threads, so the factory is
// installed a single time however many views are built.
void installTextViewAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(makeAccessible);
        return true;
    }();
    (void)installed;
}

}  // namespace kestrune::ui
