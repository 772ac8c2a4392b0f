// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "recent_files_menu.h"

#include <session/session_file.h>

#include <QFile>
#include <QMenu>
#include <QPushButton>

namespace kestrune::ui {

RecentFilesMenu::RecentFilesMenu(QPushButton* button, QObject* parent)
    : QObject(parent), m_button(button) {
    // A right click emits customContextMenuRequested; the menu is built fresh each time and
    // deleted once exec returns.
    m_button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_button, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        const std::unique_ptr<QMenu> menu = buildMenu();
        menu->exec(m_button->mapToGlobal(position));
    });
}

void RecentFilesMenu::remember(const QString& path) {
    // encodeName turns the path into the file system's local 8-bit bytes; buildMenu reverses this
    // with decodeName.
    session::remember_file(m_files, QFile::encodeName(path).toStdString());
}

std::unique_ptr<QMenu> RecentFilesMenu::buildMenu() {
    auto menu = std::make_unique<QMenu>(QStringView(title).toString());
    menu->addSection(QStringView(title).toString());
    // An empty list shows one disabled placeholder item, so the menu is never bare.
    if (m_files.empty()) menu->addAction(QStringView(none_text).toString())->setEnabled(false);
    for (const std::string& file : m_files) {
        const QString path = QFile::decodeName(QByteArray::fromStdString(file));
        // Ampersands are shown, not taken as shortcut marks.
        QString shown = path;
        shown.replace(QChar(u'&'), QStringLiteral("&&"));
        QAction* item = menu->addAction(shown);
        // `chosen` sends the decoded path, not the shown text with its doubled ampersands.
        connect(item, &QAction::triggered, this, [this, path] { emit chosen(path); });
    }
    return menu;
}

}  // namespace kestrune::ui
