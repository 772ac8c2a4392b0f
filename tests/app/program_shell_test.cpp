// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_shell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QShowEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cfenv>
#include <memory>
#include <stdexcept>

#include "application_identity.h"
#include "exit_routine_slot.h"
#include "manual_clock.h"
#include "program_windows.h"
#include "splash_window.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using kestrune::app::ExitRoutineSlot;
using kestrune::app::ProgramParts;
using kestrune::app::ProgramWindows;
using kestrune::app::runProgram;

namespace {

// All top-level widgets are counted, hidden ones included, so a window that was built but never
// shown still counts as left over.
int existingWindows() {
    return static_cast<int>(QApplication::topLevelWidgets().size());
}

// Unlike existingWindows, only the windows now visible are counted.
int visibleWindows() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return static_cast<int>(
        std::count_if(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); }));
}

// Writes what happens to a shared log; closes itself shortly after it is first shown.
class StandInMainWindow : public QWidget {
public:
    explicit StandInMainWindow(QStringList& log, QWidget* parent = nullptr)
        : QWidget(parent), m_log(log) {
        m_log << u"main built"_s;
    }
    ~StandInMainWindow() override { m_log << u"main destroyed"_s; }

protected:
    // A show that the program asked for is logged, not one from the window system. It then closes
    // the window 20 ms later, so a run ends without any input.
    void showEvent(QShowEvent* event) override {
        if (!event->spontaneous()) {
            m_log << u"main shown"_s;
            QTimer::singleShot(20, this, &QWidget::close);
        }
        QWidget::showEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        m_log << u"main closed"_s;
        QWidget::closeEvent(event);
    }

private:
    QStringList& m_log;
};

// Logs the splash window's first showing, with the other windows then visible, and its destruction.
class SplashWatcher : public QObject {
public:
    // The filter is set on the whole application so it sees the splash window's events. It is
    // removed in the destructor so it does not outlive the test that made it.
    explicit SplashWatcher(QStringList& log) : m_log(log) { qApp->installEventFilter(this); }
    ~SplashWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* splash = qobject_cast<kestrune::ui::SplashWindow*>(watched);
        // m_seen logs each splash only once, even if it is shown again. The count subtracts one
        // for the splash itself, so 0 means the main window was still hidden.
        if (splash != nullptr && event->type() == QEvent::Show && !m_seen.contains(splash)) {
            m_seen << splash;
            m_log << u"splash shown, other windows shown: %1"_s.arg(visibleWindows() - 1);
            connect(splash, &QObject::destroyed, this, [this] { m_log << u"splash destroyed"_s; });
        }
        return false;
    }

private:
    QStringList& m_log;
    QList<QObject*> m_seen;
};

}  // namespace

class ProgramShellTest : public QObject {
    Q_OBJECT

private:
    QStringList m_log;
    int m_releases = 0;
    ManualClock m_clock;

    // Moves the splash window's clock past the reveal once the message loop runs.
    void revealOnceTheLoopRuns() {
        // A zero-delay timer fires only once runProgram's event loop is running, so the reveal
        // cannot come before start-up has finished.
        QTimer::singleShot(0, qApp, [this] { m_clock.advance(1000ms); });
    }

    // Each part writes to the shared log. releaseState also counts its calls and logs the windows
    // still existing, so tests can check that release happens once, after every window has gone.
    ProgramParts standInParts() {
        return {
            .initialiseState = [this] { m_log << u"initialised"_s; },
            .releaseState =
                [this] {
                    ++m_releases;
                    m_log << u"released, windows left: %1"_s.arg(existingWindows());
                },
            .makeMainWindow = [this] { return std::make_unique<StandInMainWindow>(m_log); },
            .makeSplashTimer = m_clock.factory(),
            .reportStartFailure =
                [this](const QString& reason) { m_log << u"error box: "_s + reason; },
        };
    }

private slots:
    // Qt Test calls init before each test function, so the log, the release count and the clock
    // start fresh every time.
    void init() {
        m_log.clear();
        m_releases = 0;
        m_clock = ManualClock();
    }

    // The name and version come from the build; these are the ones the program is known by.
    void applicationIdentity() {
        kestrune::app::setApplicationIdentity();
        QCOMPARE(QCoreApplication::applicationName(), u"Kestrune正则表达式"_s);
        QCOMPARE(QCoreApplication::applicationVersion(), u"1.0.0.0"_s);
        QCOMPARE(QCoreApplication::organizationName(), u"Kestrune"_s);
        QCOMPARE(QGuiApplication::desktopFileName(), u"example.kestrune.regex"_s);
    }

    // store replaces any routine already held. run calls it at most once and empties the slot.
    // clear drops it without calling it.
    void exitRoutineRunsAtMostOnce() {
        ExitRoutineSlot slot;
        int first = 0;
        int second = 0;
        slot.store([&first] { ++first; });
        slot.store([&second] { ++second; });  // replaces the first
        slot.run();
        slot.run();
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
        QVERIFY(!slot.holdsRoutine());

        slot.store([&first] { ++first; });
        slot.clear();
        slot.run();
        QCOMPARE(first, 0);
    }

    // A window destroyed before setLoopStarted never signals. After it, only the destruction of
    // the last window does, hidden windows included, so losing the splash while the main window is
    // still hidden does not quit.
    void quitRuleCountsHiddenWindowsOnceTheLoopRuns() {
        ProgramWindows windows;
        QSignalSpy quits(&windows, &ProgramWindows::lastWindowDestroyed);

        auto early = std::make_unique<QWidget>();
        windows.add(early.get());
        early.reset();  // before the loop: never quits
        QCOMPARE(quits.count(), 0);

        auto splash = std::make_unique<QWidget>();
        auto hiddenMain = std::make_unique<QWidget>();
        windows.add(splash.get());
        windows.add(hiddenMain.get());
        windows.setLoopStarted();
        splash.reset();  // the hidden main window still counts
        QCOMPARE(quits.count(), 0);
        QCOMPARE(windows.count(), 1);
        hiddenMain.reset();
        QCOMPARE(quits.count(), 1);
        QVERIFY(windows.isEmpty());
    }

    // Start to end with a stand-in main window that closes itself after the reveal.
    void orderlyRun() {
        // The current directory and the rounding mode are set away from their defaults first. The
        // test then checks that runProgram resets both before initialiseState runs: the directory
        // becomes the program's folder, and rounding becomes to-nearest.
        QTemporaryDir elsewhere;
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        std::fesetround(FE_DOWNWARD);
        QString directoryAtStart;
        int roundingAtStart = -1;

        ProgramParts parts = standInParts();
        parts.initialiseState = [&] {
            directoryAtStart = QDir::currentPath();
            roundingAtStart = std::fegetround();
            m_log << u"initialised"_s;
        };
        // The watcher must exist before runProgram so that its filter sees the splash window's
        // first show.
        SplashWatcher watcher(m_log);
        revealOnceTheLoopRuns();
        const int status = runProgram(parts);

        QCOMPARE(status, 0);
        QCOMPARE(directoryAtStart, QDir(QCoreApplication::applicationDirPath()).canonicalPath());
        QCOMPARE(roundingAtStart, FE_TONEAREST);
        QCOMPARE(m_releases, 1);
        // The release comes last, with no window left, and it happens only once.
        const QStringList expected{
            u"initialised"_s,      u"main built"_s,     u"splash shown, other windows shown: 0"_s,
            u"main shown"_s,
            u"splash destroyed"_s,  // did not end the program: the main window closes after it
            u"main closed"_s,      u"main destroyed"_s, u"released, windows left: 0"_s,
        };
        QCOMPARE(m_log, expected);
    }

    // One row has a factory that returns null; the other has one that throws. When it throws, the
    // exception's text is added after the fixed message.
    void mainWindowNotBuilt_data() {
        QTest::addColumn<bool>("throws");
        QTest::addColumn<QString>("box");
        QTest::newRow("no window") << false << u"error box: 主窗口无法创建"_s;
        QTest::newRow("exception") << true << u"error box: 主窗口无法创建（out of memory）"_s;
    }

    // A main window that cannot be built is a failed start, said so, not an exit with status 0.
    void mainWindowNotBuilt() {
        QFETCH(bool, throws);
        QFETCH(QString, box);
        ProgramParts parts = standInParts();
        parts.makeMainWindow = [throws]() -> std::unique_ptr<QWidget> {
            if (throws) throw std::runtime_error("out of memory");
            return nullptr;
        };
        // Failure means no release, nothing left on screen, and the log ends at the error box.
        QCOMPARE(runProgram(parts), kestrune::app::kStartFailedStatus);
        QCOMPARE(m_releases, 0);
        QCOMPARE(m_log, (QStringList{u"initialised"_s, box}));
        QCOMPARE(existingWindows(), 0);
    }

    // A start that fails before or after the exit routine is registered: the error box, status
    // -1, no window left, and the exit routine never runs.
    void failedStart_data() {
        QTest::addColumn<bool>("stateFails");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("search state") << true << QStringList{u"error box: out of memory"_s};
        QTest::newRow("splash window")
            << false << QStringList{u"initialised"_s, u"error box: no timer"_s};
    }
    // In the first row initialiseState throws, so "initialised" is never logged. In the second,
    // the splash timer factory throws after initialisation has succeeded.
    void failedStart() {
        QFETCH(bool, stateFails);
        QFETCH(QStringList, log);
        ProgramParts parts = standInParts();
        if (stateFails)
            parts.initialiseState = [] { throw std::runtime_error("out of memory"); };
        else
            parts.makeSplashTimer = [](QObject*) -> kestrune::ui::SplashTimer* {
                throw std::runtime_error("no timer");
            };
        QCOMPARE(runProgram(parts), kestrune::app::kStartFailedStatus);
        QCOMPARE(m_releases, 0);
        QCOMPARE(m_log, log);
        QCOMPARE(existingWindows(), 0);
    }
};

// QTEST_MAIN makes the QApplication and runs every private slot, calling init before each one.
QTEST_MAIN(ProgramShellTest)
#include "program_shell_test.moc"
