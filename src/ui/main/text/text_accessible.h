// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <document/text_document.h>

class QAccessibleEvent;
class QObject;

namespace kestrune::ui {

/// Lets screen readers read a TextView's text, caret and selection (installed once).
void installTextViewAccessibility();

/// Tells screen readers what `change` did to `view`'s text (from `before` to `after`): a text
/// insert, remove or update event with the text and its place in UTF-16 units.
/// Sent only while an assistive technology listens, or to the sink below.
void announceTextChange(QObject* view, const document::text_snapshot& before,
                        const document::text_snapshot& after, const document::text_change& change);

/// Takes the text change events in place of QAccessible (nullptr: QAccessible again) and returns
/// the one before. For tests: the offscreen platform has no accessibility bridge, so Qt sends
/// no event anywhere there, not even to an update handler.
using TextEventSink = void (*)(QAccessibleEvent* event);
TextEventSink setTextEventSink(TextEventSink sink);

}  // namespace kestrune::ui
