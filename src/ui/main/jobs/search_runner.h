// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <search/run/search_request.h>
#include <search/search_options.h>

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kestrune::ui {

class BackgroundJob;

/// Runs the window's search requests on a BackgroundJob: a new request supersedes the running
/// one at once (a stopped or superseded run reports nothing), progress is reported once a run
/// takes longer than a moment, and the outcome of the newest request comes on the window's
/// thread. The runs share one cache, so runs that change only the text or the line mode do not
/// compile again, and runs over the same written-out text do not prepare it again.
class SearchRunner : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchRunner)

public:
    explicit SearchRunner(QObject* parent = nullptr);
    /// Stops the running request and waits for its worker (microseconds).
    ~SearchRunner() override;

    /// Stops the running request, if any, and starts `request`.
    void submit(search::search_request request);
    /// Stops the running request; nothing of it is reported.
    void cancel();

signals:
    /// The newest request's outcome.
    void finished(const search::search_outcome& outcome);
    /// A run that searched to its end wrote out `text`, the document's text at `version`. Sent
    /// for superseded runs too, before the outcome of a run that is shown: the document can
    /// adopt the copy while it still holds that version.
    void textWrittenOut(const std::shared_ptr<const std::string>& text, std::uint64_t version);
    /// How far the newest request has got; sent while it runs longer than a moment.
    void progressed(const search::progress_snapshot& progress);

private:
    void reportProgress();

    std::unique_ptr<BackgroundJob> m_job;
    std::shared_ptr<search::shared_search_cache> m_cache;
    std::shared_ptr<search::search_progress> m_progress;  ///< of the newest request
    std::uint64_t m_generation = 0;                       ///< the newest request
    std::size_t m_textBytes = 0;                          ///< its text's size
};

}  // namespace kestrune::ui
