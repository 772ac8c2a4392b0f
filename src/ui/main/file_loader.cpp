// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_loader.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include <search/text_positions.h>

namespace kestrune::ui {

using namespace Qt::StringLiterals;

namespace {

/// Text put into the text box in one go: small enough that the window keeps answering.
constexpr std::size_t slice_bytes = 256 * 1024;
constexpr int progress_interval_ms = 100;
constexpr qint64 progress_delay_ms = 200;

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

/// The end of the slice that starts at `from`: never inside a UTF-8 character.
std::size_t sliceEnd(const std::string& text, std::size_t from) {
    std::size_t end = std::min(text.size(), from + slice_bytes);
    while (end < text.size() && end > from && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

}  // namespace

FileLoader::FileLoader(QPlainTextEdit* textBox, QObject* parent)
    : QObject(parent), m_textBox(textBox) {
    m_sliceTimer = new QTimer(this);
    m_sliceTimer->setInterval(0);
    connect(m_sliceTimer, &QTimer::timeout, this, &FileLoader::insertSlice);
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(progress_interval_ms);
    connect(m_progressTimer, &QTimer::timeout, this, &FileLoader::reportProgress);
}

FileLoader::~FileLoader() = default;

void FileLoader::read(const QString& path) {
    const std::uint64_t generation = ++m_generation;
    m_worker = {};  // stops the read in progress and waits for it (it checks once a megabyte)
    m_decoded.reset();
    m_reading = true;
    m_readProgress.bytes_read.store(0);
    m_readProgress.file_size.store(0);
    m_clock.start();
    m_progressTimer->start();
    m_worker = std::jthread([this, generation, path](std::stop_token stop) {
        auto loaded = std::make_shared<files::loaded_text>(
            files::load_text_file(toPath(path), stop, &m_readProgress));
        if (stop.stop_requested()) return;
        // Counted here, so that the window's thread need not walk the text again.
        const std::size_t units = search::utf16_length(loaded->decoded.text);
        QMetaObject::invokeMethod(
            this,
            [this, generation, path, loaded, units] {
                finishReading(generation, std::move(*loaded), units, path);
            },
            Qt::QueuedConnection);
    });
}

void FileLoader::finishReading(std::uint64_t generation, files::loaded_text loaded,
                               std::size_t utf16Units, const QString& path) {
    if (generation != m_generation) return;  // a newer read has started
    m_reading = false;
    if (!m_inserting) m_progressTimer->stop();
    if (loaded.error) {
        emit failed(path, reasonText(loaded.error));
        return;
    }
    if (!loaded.decoded) {
        emit failed(path, QString::fromStdString(loaded.decoded.error));
        return;
    }
    m_decoded = std::make_shared<std::string>(std::move(loaded.decoded.text));
    m_decodedUnits = utf16Units;
    loaded.decoded.text.clear();
    emit decoded(path, loaded.decoded);
}

void FileLoader::insert() {
    if (!m_decoded) return;
    if (!m_inserting) m_wasReadOnly = m_textBox->isReadOnly();
    m_insertingText = std::move(m_decoded);
    m_insertingUnits = m_decodedUnits;
    m_inserted = 0;
    m_inserting = true;
    // The user cannot type into a text that is still coming in; a whole new text needs no undo.
    m_textBox->setReadOnly(true);
    m_textBox->document()->setUndoRedoEnabled(false);
    {
        const QSignalBlocker blocker(m_textBox);
        m_textBox->clear();
    }
    m_clock.start();
    m_progressTimer->start();
    m_sliceTimer->start();
}

void FileLoader::discard() {
    m_decoded.reset();
}

void FileLoader::insertSlice() {
    const std::string& text = *m_insertingText;
    const std::size_t end = sliceEnd(text, m_inserted);
    if (end > m_inserted) {
        QTextCursor cursor(m_textBox->document());
        cursor.movePosition(QTextCursor::End);
        // No textChanged for a text that is not whole yet: the run comes once, at the end.
        const QSignalBlocker blocker(m_textBox);
        cursor.insertText(QString::fromUtf8(text.data() + m_inserted,
                                            static_cast<qsizetype>(end - m_inserted)));
        m_inserted = end;
    }
    if (m_inserted < text.size()) return;

    m_sliceTimer->stop();
    m_inserting = false;
    if (!m_reading) m_progressTimer->stop();
    m_textBox->document()->setUndoRedoEnabled(true);
    m_textBox->setReadOnly(m_wasReadOnly);
    m_textBox->moveCursor(QTextCursor::Start);
    emit inserted(std::move(m_insertingText), m_insertingUnits);
}

void FileLoader::reportProgress() {
    if (m_clock.elapsed() < progress_delay_ms) return;
    if (m_inserting) {
        const auto size = std::max<std::size_t>(m_insertingText->size(), 1);
        emit progress(u"正在载入文本…已完成 %1%"_s.arg(m_inserted * 100 / size));
    } else if (m_reading) {
        const std::size_t size = m_readProgress.file_size.load();
        const std::size_t read = m_readProgress.bytes_read.load();
        emit progress(size ? u"正在读取文件…已完成 %1%"_s.arg(std::min<std::size_t>(99, read * 100 / size))
                           : u"正在读取文件…"_s);
    }
}

}  // namespace kestrune::ui
