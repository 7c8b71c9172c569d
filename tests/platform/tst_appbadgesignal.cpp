// The badge as desktops see it: the launcher-entry signal on the session bus,
// carrying the open-task count of the chosen kind, and its change at the day break.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "platform/kyappbadge.h"
#include "shell/mainwindow.h"
#include "storage/kyclock.h"
#include "launcherentrylistener.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QSettings>

// Watches the launcher-entry signal that a running MainWindow sends while the clock passes
// midnight and when the badge is switched off. One listener, connected once for the whole run,
// collects the updates; before each trigger its list is cleared and afterwards the test waits for
// a new entry, so an old update cannot satisfy a check. Settings, database rows and the fixed
// clock have to be in place before the window is built, because its first update already reflects
// them.
class TestAppBadgeSignal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "no D-Bus session bus: this test needs the session bus that scripts/test starts");
        QVERIFY(m_listener.listen());
    }
    // Runs after a failed test as well, so a check that returns early does not leave its fixed
    // time behind.
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void badgeSignalFollowsTheDayBreak()
    {
        TestEnvironment::clearSettings();
        QSettings settings;
        settings.setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
        settings.setValue(QStringLiteral("appIconBadge"), 1);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        // Converts local times to UTC text with its offset, so that 09:00 and 20:00 below fall on
        // the intended local day in whichever time zone the test runs.
        const auto stored = [](const QDateTime& local) {
            return local.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
        };
        const QDate day(2026, 6, 10);
        MERIVON_FIXTURE(tdb.db(), QStringLiteral(R"(
            defaults task  project='GLOBAL INBOX' task_type=0
            task Tomorrow morning  review='%1'
            task Tomorrow evening  review='%2'
            task Done tomorrow  review='%1' completed
            task Deleted tomorrow  review='%1' deleted
            task Later  review='%3'
        )").arg(stored(QDateTime(day.addDays(1), QTime(9, 0))), stored(QDateTime(day.addDays(1), QTime(20, 0))),
                stored(QDateTime(day.addDays(5), QTime(9, 0)))));
        // Half a second before midnight on 10 June: the reviews lie on the 11th and the 15th, so
        // the count is still 0.
        KyClock::setFixedDateTime(QDateTime(day, QTime(23, 59, 59, 500)));
        m_listener.updates.clear();
        MainWindow window;
        QTRY_VERIFY(!m_listener.updates.isEmpty());
        QCOMPARE(m_listener.updates.last().app, KyAppBadge::launcherEntryAppUri());
        QCOMPARE(m_listener.updates.last().count, 0);
        QVERIFY(m_listener.updates.last().visible);

        // Past midnight the two open tasks are due today; completed and deleted ones never count.
        KyClock::setFixedDateTime(QDateTime(day.addDays(1), QTime(0, 0, 0, 500)));
        m_listener.updates.clear();
        window.dayBreak()->dayBreakUpdate();
        QTRY_VERIFY(!m_listener.updates.isEmpty());
        QCOMPARE(m_listener.updates.last().count, 2);
        QCOMPARE(window.appBadge()->badgeLabel(), QStringLiteral("2"));

        // Switched off: the signal hides the count.
        settings.setValue(QStringLiteral("appIconBadge"), 0);
        m_listener.updates.clear();
        // The setting alone sends nothing that the test relies on; the counter is asked to read it
        // again.
        window.badgeCounter()->updateAppBadge();
        QTRY_VERIFY(!m_listener.updates.isEmpty());
        QVERIFY(!m_listener.updates.last().visible);
    }

private:
    LauncherEntryListener m_listener;
};

MERIVON_TEST_MAIN(TestAppBadgeSignal)
#include "tst_appbadgesignal.moc"
