// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export_runner.h"

#include <QSaveFile>
#include <QTimer>

namespace kestrune::ui {

namespace {

constexpr int progress_interval_ms = 100;
constexpr qint64 progress_delay_ms = 200;

/// Writes the table into a QSaveFile at `path`; returns the reason of a failure, empty on success.
QString writeFile(const search::match_lines& lines, const QString& path,
                  exporting::table_format format, std::stop_token stop,
                  std::atomic<std::size_t>& rowsDone) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    const exporting::write_end end = exporting::write_table(
        format, lines.text(), lines.results(),
        [&file](std::string_view bytes) {
            const auto size = static_cast<qint64>(bytes.size());
            return file.write(bytes.data(), size) == size;
        },
        stop, &rowsDone);
    if (end != exporting::write_end::done) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return end == exporting::write_end::stopped ? QString() : reason;
    }
    if (!file.commit()) return file.errorString();
    return {};
}

}  // namespace

ExportRunner::ExportRunner(QObject* parent) : QObject(parent) {
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(progress_interval_ms);
    connect(m_progressTimer, &QTimer::timeout, this, &ExportRunner::reportProgress);
}

ExportRunner::~ExportRunner() {
    m_worker.request_stop();
    if (m_worker.joinable()) m_worker.join();
}

bool ExportRunner::start(const search::match_lines& lines, const QString& path,
                         exporting::table_format format) {
    if (m_running) return false;
    if (m_worker.joinable()) m_worker.join();  // the last one has reported; it is ending
    m_running = true;
    m_rows = lines.size();
    m_rowsDone = 0;
    m_clock.start();
    m_progressTimer->start();
    m_worker = std::jthread([this, lines, path, format](std::stop_token stop) {
        const QString error = writeFile(lines, path, format, stop, m_rowsDone);
        if (stop.stop_requested()) return;  // the window is going: nobody to tell
        QMetaObject::invokeMethod(this, [this, path, error] { end(path, error); },
                                  Qt::QueuedConnection);
    });
    return true;
}

void ExportRunner::reportProgress() {
    if (m_clock.elapsed() < progress_delay_ms) return;
    emit progressed(m_rowsDone.load(std::memory_order_relaxed), m_rows);
}

void ExportRunner::end(const QString& path, const QString& error) {
    m_running = false;
    m_progressTimer->stop();
    emit finished(path, error);
}

}  // namespace kestrune::ui
