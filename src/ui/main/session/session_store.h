// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <session/session_file.h>

#include <QString>
#include <optional>

namespace kestrune::ui {

/// Where the main window's session is kept between starts: the file "session" in the user's
/// own application data folder (QStandardPaths::AppLocalDataLocation, on Linux
/// $XDG_DATA_HOME/Kestrune/<application name>/, by default ~/.local/share/...).
class SessionStore {
public:
    /// The session file's path; empty when the platform names no data folder.
    [[nodiscard]] static QString filePath();

    /// The session saved last; nothing when there is none, or when it cannot be read or is
    /// damaged (it is then left alone, and replaced at the next save).
    [[nodiscard]] static std::optional<session::session_data> load();

    /// Replaces the saved session with `data` at once or not at all (QSaveFile), readable and
    /// writable by the user only, in a folder only the user can enter. Returns why it failed;
    /// empty when it worked.
    static QString save(const session::session_data& data);
};

}  // namespace kestrune::ui
