// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_runner.h"

#include <QMetaObject>

namespace kestrune::ui {

SearchRunner::SearchRunner(QObject* receiver, ApplyFunction apply)
    : m_apply(std::make_shared<const ApplyFunction>(std::move(apply))) {
    m_runner = std::make_unique<search::request_runner>(
        [receiver, applyOutcome = m_apply](search::search_outcome&& outcome) {
            // Queued to the receiver's thread; dropped by Qt if the receiver is destroyed first.
            auto shared = std::make_shared<const search::search_outcome>(std::move(outcome));
            QMetaObject::invokeMethod(
                receiver, [applyOutcome, shared] { (*applyOutcome)(*shared); },
                Qt::QueuedConnection);
        });
}

}  // namespace kestrune::ui
