// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <codegen/codegen.h>

#include <QWidget>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kestrune::ui {

class ShownRun;

/// The workbench's 代码 tab: the shown run's pattern and options as C++ for the chosen engine,
/// what that engine reads differently, and a button that copies the code.
class CodePage : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CodePage)

public:
    explicit CodePage(const ShownRun& run, QWidget* parent = nullptr);

    [[nodiscard]] QComboBox* engineChooser() const { return m_engine; }
    [[nodiscard]] QPlainTextEdit* codeView() const { return m_code; }
    [[nodiscard]] QListWidget* differenceList() const { return m_differences; }
    [[nodiscard]] QPushButton* copyButton() const { return m_copy; }

    /// The replacement (Boost's format) the code also carries from now on; none: only the
    /// matching code.
    void setReplacement(std::optional<std::string> replacement);

private:
    /// Generates the code again for the shown run and the chosen engine.
    void refresh();

    const ShownRun& m_run;
    QComboBox* m_engine = nullptr;
    QPlainTextEdit* m_code = nullptr;
    QListWidget* m_differences = nullptr;
    QPushButton* m_copy = nullptr;
    std::optional<std::string> m_replacement;
};

}  // namespace kestrune::ui
