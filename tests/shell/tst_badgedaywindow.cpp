// TEST_ZONES: Europe/Berlin America/Havana Africa/Cairo
// The launcher badge's day: open tasks due for review today up to the next day's 00:00,
// so the day's last minute counts; overdue ones up to and including today's 00:00. On
// the days whose midnight the clocks skip or pass twice, 00:00 is the day's first instant.
#include "appbadgelabel.h"
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "platform/kyappbadge.h"
#include "shell/mainwindow.h"
#include "storage/kyclock.h"
#include "storage/kydaybounds.h"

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
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("label");
        const QList<QPair<const char*, QDate>> days = {
            { "summer", QDate(2026, 6, 10) },
            { "midnight skipped in Havana", QDate(2026, 3, 8) },
            { "midnight passed twice in Havana", QDate(2026, 11, 1) },
            { "midnight skipped in Cairo", QDate(2026, 4, 24) },
        };
        for (const QString& driver : TestDatabase::drivers()) {
            for (const auto& d : days) {
                // Today: 00:00:00, 12:00 and 23:59:30; not tomorrow's 00:00:00, nor the completed one.
                QTest::addRow("today, %s, %s", d.first, qPrintable(driver)) << driver << d.second << 1 << "3";
                // Overdue: yesterday and today's 00:00:00.
                QTest::addRow("overdue, %s, %s", d.first, qPrintable(driver)) << driver << d.second << 2 << "2";
            }
        }
    }

    void badgeCountsTheWholeDay()
    {
        QFETCH(QDate, day);
        QFETCH(int, setting);
        QFETCH(QString, label);
        MERIVON_TEST_DATABASE(tdb);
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
        )").arg(stored(QDateTime(day.addDays(-1), QTime(9, 0))), stored(KyDayBounds::start(day)),
                stored(QDateTime(day, QTime(12, 0))), stored(QDateTime(day, QTime(23, 59, 30))),
                stored(KyDayBounds::end(day))));
        KyClock::setFixedDateTime(QDateTime(day, QTime(23, 59, 40)));
        QSettings().setValue(QStringLiteral("appIconBadge"), setting);
        MainWindow window;
        window.badgeCounter()->updateAppBadge();
        QCOMPARE(AppBadgeLabel::counted(window), label);
        QVERIFY(window.appBadge()->isBadgeVisible());
    }
};

MERIVON_TEST_MAIN(TestBadgeDayWindow)
#include "tst_badgedaywindow.moc"
