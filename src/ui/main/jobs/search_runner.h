// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include <search/request_runner.h>

namespace kestrune::ui {

/// Runs search requests on a worker thread and hands each outcome to `apply` on the thread of
/// `receiver`, with `receiver` as the context: an outcome never reaches a receiver that is gone.
/// Destroying the runner stops the running request and waits for the worker (microseconds).
class SearchRunner {
public:
    using ApplyFunction = std::function<void(const search::search_outcome&)>;

    SearchRunner(QObject* receiver, ApplyFunction apply);

    void submit(search::search_request request) { m_runner->submit(std::move(request)); }
    void cancel() { m_runner->cancel(); }
    [[nodiscard]] search::progress_snapshot progress() const { return m_runner->progress(); }

private:
    std::shared_ptr<const ApplyFunction> m_apply;
    std::unique_ptr<search::request_runner> m_runner;
};

}  // namespace kestrune::ui
