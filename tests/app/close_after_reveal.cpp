// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Loaded into the real program with LD_PRELOAD by the whole-program check. It watches the
// start-up without changing it: which windows stand hidden when the first window is shown,
// whether the main window comes out alone, and the current directory; then it closes the
// main window as its close button would and lets the program end by itself. Each finding is
// one line on stderr starting with "check:". When the variable KESTRUNE_CHECK_SCREENSHOTS
// names a folder, pictures of the screen are saved there.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void report(const QString& line) {
    std::fprintf(stderr, "check: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

void saveScreen(const QString& name) {
    const QString folder = qEnvironmentVariable("KESTRUNE_CHECK_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u'/' + name);
}

class StartWatcher : public QObject {
public:
    explicit StartWatcher(QObject* parent) : QObject(parent) {
        qApp->installEventFilter(this);
        m_poll.setInterval(50);
        connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start();
        m_since.start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!m_firstShowSeen && event->type() == QEvent::Show && widget != nullptr &&
            widget->isWindow()) {
            m_firstShowSeen = true;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window != widget && window->isHidden() && !window->windowTitle().isEmpty())
                    report(u"hidden at first show: "_s + window->windowTitle());
            }
            QTimer::singleShot(300, this, [] { saveScreen(u"splash.png"_s); });
        }
        return false;
    }

private:
    void poll() {
        const QWidgetList windows = QApplication::topLevelWidgets();
        QWidget* shown = nullptr;
        int programWindows = 0;
        for (QWidget* window : windows) {
            if (window->isVisible()) shown = window;
            if (!window->windowTitle().isEmpty() || window->isVisible()) ++programWindows;
        }
        if (shown != nullptr && programWindows == 1 && m_since.elapsed() > 1000) {
            m_poll.stop();
            report(u"revealed alone: "_s + shown->windowTitle());
            report(u"current directory is the program's folder: "_s +
                   (QDir::current() == QDir(QCoreApplication::applicationDirPath()) ? u"yes"_s
                                                                                    : u"no"_s));
            QTimer::singleShot(200, shown, [shown] {
                saveScreen(u"main.png"_s);
                shown->close();
            });
        } else if (m_since.elapsed() > 60000) {
            m_poll.stop();
            report(u"no reveal within a minute"_s);
            QCoreApplication::exit(3);
        }
    }

    QTimer m_poll;
    QElapsedTimer m_since;
    bool m_firstShowSeen = false;
};

void startWatching() {
    new StartWatcher(qApp);
}  // owned by the application object

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startWatching)
