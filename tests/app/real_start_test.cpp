// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The start-up with the program's own parts: the real search state and main window.
#include <QApplication>
#include <QFile>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "installed_faces.h"
#include "main_layout.h"
#include "main_window.h"
#include "manual_clock.h"
#include "program_shell.h"
#include "real_program_parts.h"
#include "splash_window.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// What stood behind the splash window when it was first shown.
struct SeenAtSplashShow {
    // Set on the first splash show only, so later shows cannot overwrite what was recorded.
    bool seen = false;
    bool mainWindowHidden = false;
    QString title;
    bool optionsOn = false;
    QString textFace;
    int textPointSize = 0;
};

class SplashShowWatcher : public QObject {
public:
    SplashShowWatcher(SeenAtSplashShow& seen, ManualClock& clock) : m_seen(seen), m_clock(clock) {
        qApp->installEventFilter(this);
    }
    ~SplashShowWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the first Show event of a SplashWindow is handled. Every event is passed on
        // unchanged.
        if (m_seen.seen || event->type() != QEvent::Show ||
            qobject_cast<kestrune::ui::SplashWindow*>(watched) == nullptr)
            return false;
        m_seen.seen = true;
        // Each MainWindow found is recorded: whether it is hidden, its title, its text box font
        // when that control is found, and whether instant run, multi-line and case-sensitive are
        // all on.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* main = qobject_cast<kestrune::ui::MainWindow*>(window);
            if (main == nullptr) continue;
            m_seen.mainWindowHidden = main->isHidden();
            m_seen.title = main->windowTitle();
            if (auto* textBox = kestrune::ui::findControl(*main, kestrune::ui::control::text_box)) {
                m_seen.textFace = textBox->font().family();
                m_seen.textPointSize = textBox->font().pointSize();
            }
            auto& state = main->searchState();
            m_seen.optionsOn = state.instant_run_on() && state.options().multi_line &&
                               state.options().case_sensitive;
            // Once the loop runs: the reveal, then the main window closed to end the run.
            QTimer::singleShot(0, main, [this, main] {
                m_clock.advance(1000ms);
                // After the clock has moved 1000 ms past the splash, the main window has to be
                // visible before it is closed.
                QVERIFY(main->isVisible());
                main->close();
            });
        }
        return false;
    }

private:
    SeenAtSplashShow& m_seen;
    ManualClock& m_clock;
};

}  // namespace

class RealStartTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dataFolder;  // where the main window saves its session on close

private slots:
    // Set before any run, so the session that the main window writes on close goes into the
    // temporary folder.
    void initTestCase() {
        QVERIFY(m_dataFolder.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataFolder.path()));
    }

    void mainWindowIsPreparedBeforeTheSplashShows() {
        SeenAtSplashShow seen;
        ManualClock clock;
        SplashShowWatcher watcher(seen, clock);
        // The real parts are used, except for the manual clock. The real releaseState is wrapped
        // so the test can count its calls and record the windows left, and it still runs the real
        // release afterwards.
        kestrune::app::ProgramParts parts = kestrune::app::realProgramParts();
        parts.makeSplashTimer = clock.factory();
        int releases = 0;
        int windowsAtRelease = -1;
        parts.releaseState = [release = parts.releaseState, &releases, &windowsAtRelease] {
            ++releases;
            windowsAtRelease = static_cast<int>(QApplication::topLevelWidgets().size());
            release();
        };
        QCOMPARE(kestrune::app::runProgram(parts), 0);

        QVERIFY(seen.seen);
        QVERIFY(seen.mainWindowHidden);
        QCOMPARE(seen.title, QStringView(kestrune::identity::name_and_version));
        QVERIFY(seen.optionsOn);
        QCOMPARE(seen.textFace, kestrune::ui::installedFace(u"黑体"));
        // The text box font has to be the installed face for 黑体 at 9 points while the main window
        // is still hidden.
        QCOMPARE(seen.textPointSize, 9);
        // The exit routine released the search state once, after every window had gone.
        QCOMPARE(releases, 1);
        QCOMPARE(windowsAtRelease, 0);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }
};

QTEST_MAIN(RealStartTest)
#include "real_start_test.moc"
