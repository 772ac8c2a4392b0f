// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_loader.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "progress_timing.h"
#include "text_view.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

namespace {

// On Windows the path goes through the wide string. Elsewhere it is encoded the way QFile encodes
// file names, so non-ASCII names keep their bytes.
std::filesystem::path toPath(const QString& path) {
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Turns the common error conditions into short messages for the user. Any other error falls back
// to the standard library's own message text.
QString reasonText(std::error_code error) {
    if (error == std::errc::no_such_file_or_directory) return u"文件不存在"_s;
    if (error == std::errc::permission_denied) return u"没有读取它的权限"_s;
    if (error == std::errc::is_a_directory) return u"它是一个文件夹"_s;
    if (error == std::errc::not_enough_memory) return u"内存不足"_s;
    if (error == std::errc::file_too_large) return u"文件超过 2 GiB，无法载入"_s;
    return QString::fromStdString(error.message());
}

}  // namespace

// The progress timer polls m_readProgress, which the worker updates while it reads.
FileLoader::FileLoader(TextView* textBox, QObject* parent) : QObject(parent), m_textBox(textBox) {
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(progress_interval_ms);
    connect(m_progressTimer, &QTimer::timeout, this, &FileLoader::reportProgress);
}

FileLoader::~FileLoader() = default;

// Each read takes a new generation number. finishReading ignores a result whose generation is no
// longer current, so only the read started last ever reports.
void FileLoader::read(const QString& path) {
    const std::uint64_t generation = ++m_generation;
    m_worker = {};  // stops the read in progress and waits for it (it checks once a megabyte)
    // A text decoded by an earlier read and not yet inserted is dropped, so insert() cannot put in
    // the previous file.
    m_decoded.reset();
    m_reading = true;
    // The counters go back to zero before the worker starts, so a progress tick cannot show the
    // previous file's numbers.
    m_readProgress.bytes_read.store(0);
    m_readProgress.file_size.store(0);
    m_clock.start();
    m_progressTimer->start();
    m_worker = std::jthread([this, generation, path](std::stop_token stop) {
        auto loaded = std::make_shared<files::loaded_text>(
            files::load_text_file(toPath(path), stop, &m_readProgress));
        // A stop that comes after reading skips the indexing, whose cost grows with the text.
        if (stop.stop_requested()) return;
        // Indexed here, so that the window's thread only takes the finished text.
        auto text = std::make_shared<document::text_snapshot>(
            document::text_snapshot::from_text(std::move(loaded->decoded.text)));
        // The text has been moved into the snapshot. Clearing leaves the moved-from string surely
        // empty before `loaded` is copied into the queued call.
        loaded->decoded.text.clear();
        if (stop.stop_requested()) return;
        // `loaded` and `text` travel by shared_ptr, so the queued lambda stays copyable without
        // copying the file's text.
        QMetaObject::invokeMethod(
            this,
            [this, generation, path, loaded, text] {
                finishReading(generation, std::move(*loaded), *text, path);
            },
            Qt::QueuedConnection);
    });
}

void FileLoader::finishReading(std::uint64_t generation, files::loaded_text loaded,
                               const document::text_snapshot& text, const QString& path) {
    if (generation != m_generation) return;  // a newer read has started
    // The read is over whatever the outcome, so progress stops before either signal is emitted.
    m_reading = false;
    m_progressTimer->stop();
    // An error from opening or reading is reported first. A decoding failure carries its own
    // message in decoded.error.
    if (loaded.error) {
        emit failed(path, reasonText(loaded.error));
        return;
    }
    if (!loaded.decoded) {
        emit failed(path, QString::fromStdString(loaded.decoded.error));
        return;
    }
    // The indexed text waits here until the window calls insert() or discard().
    m_decoded = text;
    emit decoded(path, loaded.decoded);
}

// With no decoded text held, this does nothing. A second call after insert() or discard()
// therefore leaves the text box alone.
void FileLoader::insert() {
    if (!m_decoded) return;
    const document::text_snapshot text = std::move(*m_decoded);
    m_decoded.reset();
    // A whole new text, as loading a file always gave: no undo back to the text before. The
    // window hears of it once, through inserted().
    const QSignalBlocker blocker(m_textBox);
    // The blocker stays in force until the function returns, after inserted() has been emitted, so
    // neither assign() nor setCaret() sends the text box's own signals.
    m_textBox->assign(text, false);
    m_textBox->setCaret(0);
    emit inserted();
}

void FileLoader::discard() {
    m_decoded.reset();
}

void FileLoader::reportProgress() {
    // Nothing is shown before progress_delay_ms has passed, nor once the read has ended.
    if (m_clock.elapsed() < progress_delay_ms || !m_reading) return;
    const std::size_t size = m_readProgress.file_size.load();
    const std::size_t read = m_readProgress.bytes_read.load();
    // With a known size, the percentage is capped at 99: 600 of 600 bytes shows 99% until
    // finishReading stops the timer. While the size is still 0, only the plain message is shown.
    emit progress(
        size ? u"正在读取文件…已完成 %1%"_s.arg(std::min<std::size_t>(99, read * 100 / size))
             : u"正在读取文件…"_s);
}

}  // namespace kestrune::ui
