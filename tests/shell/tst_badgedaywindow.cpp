// TEST_ZONES: Europe/Berlin
// The launcher badge's day: open tasks due for review today up to the next day's 00:00,
// so the day's last minute counts; overdue ones up to and including today's 00:00.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "platform/kyappbadge.h"
#include "shell/mainwindow.h"
#include "storage/kyclock.h"

#include <QSettings>

class TestBadgeDayWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        QSettings().setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void badgeCountsTheWholeDay_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("label");
        for (const QString& driver : TestDatabase::drivers()) {
            // Today: 00:00:00, 12:00 and 23:59:30; not tomorrow's 00:00:00, nor the completed one.
            QTest::addRow("today, %s", qPrintable(driver)) << driver << 1 << "3";
            // Overdue: yesterday and today's 00:00:00.
            QTest::addRow("overdue, %s", qPrintable(driver)) << driver << 2 << "2";
        }
    }

    void badgeCountsTheWholeDay()
    {
        QFETCH(int, setting);
        QFETCH(QString, label);
        MERIVON_TEST_DATABASE(tdb);
        const QDate day(2026, 6, 10);
        const auto stored = [](const QDateTime& local) {
            return local.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
        };
        MERIVON_FIXTURE(tdb.db(), QStringLiteral(R"(
            defaults task  project='GLOBAL INBOX' task_type=0
            task Yesterday  review='%1'
            task Midnight  review='%2'
            task Noon  review='%3'
            task Last minute  review='%4'
            task Tomorrow  review='%5'
            task Done at noon  review='%3' completed
        )").arg(stored(QDateTime(day.addDays(-1), QTime(9, 0))), stored(QDateTime(day, QTime(0, 0))),
                stored(QDateTime(day, QTime(12, 0))), stored(QDateTime(day, QTime(23, 59, 30))),
                stored(QDateTime(day.addDays(1), QTime(0, 0)))));
        KyClock::setFixedDateTime(QDateTime(day, QTime(23, 59, 40)));
        QSettings().setValue(QStringLiteral("appIconBadge"), setting);
        MainWindow window;
        window.updateAppBadge();
        QVERIFY(window.appBadge()->isBadgeVisible());
        QCOMPARE(window.appBadge()->badgeLabel(), label);
    }
};

MERIVON_TEST_MAIN(TestBadgeDayWindow)
#include "tst_badgedaywindow.moc"
