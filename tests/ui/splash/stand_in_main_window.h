// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QShowEvent>
#include <QWidget>
#include <functional>
#include <memory>

// Stands in for the main window: counts how often it is shown and runs a check while it is
// being built.
class StandInMainWindow : public QWidget {
public:
    explicit StandInMainWindow(QWidget* parent = nullptr) : QWidget(parent) {}
    int timesShown = 0;

protected:
    void showEvent(QShowEvent* event) override {
        if (!event->spontaneous()) ++timesShown;
        QWidget::showEvent(event);
    }
};

// A factory that builds a StandInMainWindow, keeps a guarded pointer to it in `built` and
// runs `whileBuilding` first.
inline std::function<std::unique_ptr<QWidget>()> standInFactory(
    QPointer<StandInMainWindow>& built, std::function<void()> whileBuilding = {}) {
    return [&built, whileBuilding]() -> std::unique_ptr<QWidget> {
        if (whileBuilding) whileBuilding();
        auto window = std::make_unique<StandInMainWindow>();
        built = window.get();
        return window;
    };
}
