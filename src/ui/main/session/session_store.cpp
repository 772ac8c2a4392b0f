// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "session_store.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace kestrune::ui {

namespace {

// The session file is readable and writable by its owner only.
constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

}  // namespace

QString SessionStore::filePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // With no writable application data folder there is no path, and both load and save treat that
    // as having no file.
    return folder.isEmpty() ? QString() : folder + u"/session"_s;
}

std::optional<session::session_data> SessionStore::load() {
    QFile file(filePath());
    // A missing or unopenable file is reported exactly like a damaged one: as no session.
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    // A file larger than any session is not read at all.
    if (file.size() > static_cast<qint64>(session::max_file_bytes)) return std::nullopt;
    // At most max_file_bytes + 1 bytes are read, so a file that grew after the size check is still
    // bounded.
    const QByteArray bytes = file.read(static_cast<qint64>(session::max_file_bytes) + 1);
    return session::read_session(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QString SessionStore::save(const session::session_data& data) {
    const QString path = filePath();
    // Errors come back as a message; an empty string means the save worked.
    if (path.isEmpty()) return u"没有可写的数据文件夹"_s;
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists, and the owner-only permissions are set
    // on it either way.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, ownerOnlyFolder))
        return u"无法创建文件夹“%1”"_s.arg(QDir::toNativeSeparators(folder));

    const std::string bytes = session::write_session(data);
    // QSaveFile writes to a temporary file, so the old session stays in place until commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnlyFile) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
        // The reason is read before cancelWriting, which discards the temporary file.
        const QString reason = file.errorString();
        file.cancelWriting();
        return u"无法写入“%1”：%2"_s.arg(QDir::toNativeSeparators(path), reason);
    }
    // Writing can succeed while the final replacement still fails; that case is reported too.
    if (!file.commit())
        return u"无法写入“%1”：%2"_s.arg(QDir::toNativeSeparators(path), file.errorString());
    return {};
}

}  // namespace kestrune::ui
