// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_loader.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QSignalBlocker>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "background_job.h"
#include "text_view.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

namespace {

std::filesystem::path toPath(const QString& path) {
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString reasonText(std::error_code error) {
    if (error == std::errc::no_such_file_or_directory) return u"文件不存在"_s;
    if (error == std::errc::permission_denied) return u"没有读取它的权限"_s;
    if (error == std::errc::is_a_directory) return u"它是一个文件夹"_s;
    if (error == std::errc::not_enough_memory) return u"内存不足"_s;
    if (error == std::errc::file_too_large) return u"文件超过 2 GiB，无法载入"_s;
    return QString::fromStdString(error.message());
}

}  // namespace

FileLoader::FileLoader(TextView* textBox, QObject* parent)
    : QObject(parent), m_textBox(textBox), m_job(new BackgroundJob(this)) {
    connect(m_job, &BackgroundJob::progressed, this, &FileLoader::reportProgress);
    connect(m_job, &BackgroundJob::failed, this, [this](const QString& what) {
        m_reading = false;
        emit failed(m_path, what);
    });
}

FileLoader::~FileLoader() = default;

void FileLoader::read(const QString& path) {
    // A read in progress is asked to stop (it checks once a megabyte); the window does not
    // wait for it, and nothing of it is reported.
    m_decoded.reset();
    m_reading = true;
    m_path = path;
    m_readProgress = std::make_shared<files::read_progress>();
    m_job->start([this, path, readProgress = m_readProgress](
                     std::stop_token stop, JobProgress&) -> BackgroundJob::Finish {
        auto loaded = std::make_shared<files::loaded_text>(
            files::load_text_file(toPath(path), stop, readProgress.get()));
        if (stop.stop_requested()) return {};
        // Indexed here, so that the window's thread only takes the finished text.
        auto text = std::make_shared<document::text_snapshot>(
            document::text_snapshot::from_text(std::move(loaded->decoded.text)));
        loaded->decoded.text.clear();
        return [this, path, loaded, text] { finishReading(std::move(*loaded), *text, path); };
    });
}

void FileLoader::finishReading(files::loaded_text loaded, const document::text_snapshot& text,
                               const QString& path) {
    m_reading = false;
    if (loaded.error) {
        emit failed(path, reasonText(loaded.error));
        return;
    }
    if (!loaded.decoded) {
        emit failed(path, QString::fromStdString(loaded.decoded.error));
        return;
    }
    m_decoded = text;
    emit decoded(path, loaded.decoded);
}

void FileLoader::insert() {
    if (!m_decoded) return;
    const document::text_snapshot text = std::move(*m_decoded);
    m_decoded.reset();
    // A whole new text, as loading a file always gave: no undo back to the text before. The
    // window hears of it once, through inserted().
    const QSignalBlocker blocker(m_textBox);
    m_textBox->assign(text, false);
    m_textBox->setCaret(0);
    emit inserted();
}

void FileLoader::discard() {
    m_decoded.reset();
}

void FileLoader::reportProgress() {
    if (!m_reading) return;
    const std::size_t size = m_readProgress->file_size.load();
    const std::size_t read = m_readProgress->bytes_read.load();
    emit progress(
        size ? u"正在读取文件…已完成 %1%"_s.arg(std::min<std::size_t>(99, read * 100 / size))
             : u"正在读取文件…"_s);
}

}  // namespace kestrune::ui
