// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <export/match_table.h>
#include <search/match_lines.h>

#include <QObject>
#include <QString>
#include <cstddef>
#include <optional>

#include "background_job.h"

namespace kestrune::ui {

/// Takes the matches of a run out of the window on a worker thread: to a file, streaming through
/// QSaveFile (the file appears only once it is whole, and a failure leaves no file behind), or
/// into a text for the clipboard. Reports its progress after a moment and its end on the
/// window's thread.
class ExportRunner : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExportRunner)

public:
    explicit ExportRunner(QObject* parent = nullptr);
    /// Stops a running export; its file is not written.
    ~ExportRunner() override;

    /// Starts writing `lines` to `path` in `format`. Returns false while an export still runs.
    bool start(const search::match_lines& lines, const QString& path,
               exporting::table_format format);
    /// Starts putting `lines` into one text: the table in `format`, or with no format each
    /// match's text, one a line. Returns false while a job still runs.
    bool startCopy(const search::match_lines& lines, std::optional<exporting::table_format> format);
    [[nodiscard]] bool running() const;
    /// Matches in the job started last.
    [[nodiscard]] std::size_t rows() const { return m_rows; }
    /// True when the job started last is a copy.
    [[nodiscard]] bool copying() const { return m_copying; }

signals:
    /// `rowsDone` of `rows` matches are written; sent while an export takes longer than a moment.
    void progressed(std::size_t rowsDone, std::size_t rows);
    /// The export to `path` ended: `error` is empty when the file is written, else the reason.
    void finished(const QString& path, const QString& error);
    /// The text of a copy started with startCopy().
    void copied(const QString& text);
    /// A copy started with startCopy() failed: `reason` says why.
    void copyFailed(const QString& reason);

private:
    /// Runs `work` on the job's worker for `rows` rows.
    bool run(std::size_t rows, BackgroundJob::Work work);

    BackgroundJob* m_job;  ///< stops and joins its worker when the runner goes
    std::size_t m_rows = 0;
    bool m_copying = false;
    QString m_path;  ///< of the export started last
};

}  // namespace kestrune::ui
