// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QPushButton;

namespace kestrune::ui {

/// The open button's context menu: "最近的文件", the files opened lately, newest first. A right
/// click (or the menu key) on the button opens it; the button's own look and click stay as
/// they are.
class RecentFilesMenu : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecentFilesMenu)

public:
    explicit RecentFilesMenu(QPushButton* button, QObject* parent = nullptr);

    /// Paths as the file system takes them (bytes), newest first.
    [[nodiscard]] const std::vector<std::string>& files() const { return m_files; }
    void setFiles(std::vector<std::string> files) { m_files = std::move(files); }
    /// `path` was opened: it goes first.
    void remember(const QString& path);

    /// The menu as a right click shows it.
    [[nodiscard]] std::unique_ptr<QMenu> buildMenu();

    static constexpr std::u16string_view title = u"最近的文件";
    static constexpr std::u16string_view none_text = u"（没有）";

signals:
    /// The user chose `path` from the menu.
    void chosen(const QString& path);

private:
    QPushButton* m_button;
    std::vector<std::string> m_files;
};

}  // namespace kestrune::ui
