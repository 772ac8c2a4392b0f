// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export_file.h"

#include <QSaveFile>

namespace kestrune::ui {

QString writeMatchesFile(const search::match_lines& lines, const QString& path,
                         exporting::table_format format, std::stop_token stop,
                         std::atomic<std::size_t>& rowsDone) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    // The file is written on a thread of its own while the next rows are formatted; it is back
    // in this thread's hands once the writing returns.
    const exporting::write_end end = exporting::write_table_overlapped(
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

}  // namespace kestrune::ui
