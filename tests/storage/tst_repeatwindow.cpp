// TEST_ZONES: UTC Europe/Berlin America/New_York Asia/Kolkata America/Havana Africa/Cairo America/Santiago
#include <QDateTime>
#include <QScopeGuard>

#include <ctime>
#include <tuple>

#include "clockchangedays.h"
#include "storage/kydaybounds.h"
#include "storage/kyrepeatrules.h"
#include "storage/kyrepeatwindow.h"
#include "storage/kystoreddates.h"
#include "testenvironment.h"

// A window tests many series at once and works out their local times itself; every
// answer must be the one the single-series test gives, on the days the clocks change too.
class TestRepeatWindow : public QObject
{
    Q_OBJECT

private:
    // A stored text for the instant `minutes` after local midnight of day, in one of
    // the forms the database holds: UTC, a peer's offset, or no offset at all.
    static QString stored(const QDate& day, int minutes, int form)
    {
        const QDateTime utc = QDateTime(day, QTime(0, 0)).toUTC().addSecs(qint64(minutes) * 60);
        switch (form % 3) {
        case 0:
            return utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
        case 1:
            return utc.addSecs(-(5 * 3600 + 30 * 60)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss -0530"));
        default:
            return utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
    }

private slots:
    void answersAsEachSeriesAlone_data()
    {
        QTest::addColumn<QDate>("day");
        QList<QPair<const char*, QDate>> days = ClockChangeDays::all();
        days.append({ "Santiago: midnight twice", QDate(2026, 4, 5) });
        for (const auto& d : days)
            QTest::newRow(d.first) << d.second;
    }

    void answersAsEachSeriesAlone()
    {
        QFETCH(QDate, day);
        const QStringList rules = { QStringLiteral("d01"), QStringLiteral("d02"), QStringLiteral("d07"),
                                    QStringLiteral("w0100100100"), QStringLiteral("w0200000011"),
                                    QStringLiteral("m0100013"), QStringLiteral("m0102003"),
                                    QStringLiteral("y0100002014"), QStringLiteral("q01"), QString(),
                                    // Two characters, three bytes: no rule in either form.
                                    QStringLiteral("d\u00e9") };
        // The day's segment, the week from the day before, and a window with no end.
        const QList<QPair<QDateTime, QDateTime>> windows = {
            { KyDayBounds::start(day), KyDayBounds::end(day).addMSecs(-1) },
            { KyDayBounds::start(day.addDays(-1)), KyDayBounds::end(day.addDays(6)).addMSecs(-1) },
            { KyDayBounds::start(day), QDateTime() },
        };
        int occurring = 0;
        int tested = 0;
        for (const auto& window : windows) {
            KyRepeatWindow many(window.first, window.second);
            // The same series as the database's bytes, in a window of their own.
            KyRepeatWindow asBytes(window.first, window.second);
            // Each series with its answer alone, asked again of a later window of the same bounds.
            QList<std::tuple<QString, QString, QString, bool>> asked;
            // Starts every 20 minutes from three days before the day to the day after,
            // a year back and beyond the years a plain conversion covers.
            QStringList starts;
            for (int minutes = -3 * 24 * 60; minutes <= 2 * 24 * 60; minutes += 20)
                starts << stored(day, minutes, minutes / 20);
            starts << stored(day.addYears(-1), 9 * 60, 0) << stored(QDate(1965, 7, 1), 9 * 60, 0)
                   << stored(QDate(2040, 7, 1), 9 * 60, 1) << QStringLiteral("no date") << QString();
            const QStringList dues = { QString(), stored(day, 12 * 60, 0), stored(day.addDays(-2), 0, 1) };
            for (const QString& rule : rules) {
                for (const QString& start : std::as_const(starts)) {
                    for (const QString& due : dues) {
                        const bool alone = KyRepeatRules::occursWithin(KyStoredDates::read(start),
                                                                       KyStoredDates::read(due), rule,
                                                                       window.first, window.second);
                        const QString where = QStringLiteral("%1 from %2 due %3 in %4 to %5")
                                                  .arg(rule, start, due, window.first.toString(Qt::ISODate),
                                                       window.second.toString(Qt::ISODate));
                        QVERIFY2(many.occurs(start, due, rule) == alone, qPrintable(where));
                        QVERIFY2(asBytes.occurs(QByteArrayView(start.toUtf8()), QByteArrayView(due.toUtf8()),
                                               QByteArrayView(rule.toUtf8())) == alone,
                                 qPrintable(QStringLiteral("as bytes: ") + where));
                        asked.append({ start, due, rule, alone });
                        occurring += alone ? 1 : 0;
                        ++tested;
                    }
                }
            }
            // The answers kept from the window before, in its zone and no other.
            QList<QByteArray> zones { qgetenv("TZ") };
            if (window == windows.first())
                zones << QByteArray("Pacific/Kiritimati");
            for (const QByteArray& zone : std::as_const(zones)) {
                const QByteArray own = qgetenv("TZ");
                const auto restore = qScopeGuard([&own] {
                    qputenv("TZ", own);
                    tzset();
                });
                qputenv("TZ", zone);
                tzset();
                KyRepeatWindow later(window.first, window.second);
                // In another zone the window's text form, which keeps nothing, answers.
                KyRepeatWindow elsewhere(window.first, window.second);
                for (const auto& [start, due, rule, earlier] : std::as_const(asked)) {
                    const bool alone = zone == own ? earlier : elsewhere.occurs(start, due, rule);
                    QVERIFY2(later.occurs(QByteArrayView(start.toUtf8()), QByteArrayView(due.toUtf8()),
                                          QByteArrayView(rule.toUtf8())) == alone,
                             qPrintable(QStringLiteral("again in %1: %2 from %3 due %4")
                                            .arg(QString::fromLatin1(zone), rule, start, due)));
                }
            }
        }
        // Both answers occur among the cases, so the comparison tells something.
        QVERIFY(occurring > 0 && occurring < tested);
    }

    // One window asked about series whose rules change from one to the next, unreadable
    // ones among them, answers each as it would alone, also asked again at once: what it
    // keeps of one rule never answers for another.
    void rulesTakenInTurnAnswerAlike()
    {
        const QDate day(2026, 3, 11);
        const QStringList rules = { QStringLiteral("d03"), QStringLiteral("q01"), QStringLiteral("w0100000001"),
                                    QStringLiteral("d0"), QStringLiteral("d01"), QStringLiteral("m0100011"),
                                    QStringLiteral("w01"), QStringLiteral("d03 "), QStringLiteral("d\u00e9") };
        const QDateTime from = KyDayBounds::start(day);
        const QDateTime till = KyDayBounds::end(day.addDays(1)).addMSecs(-1);
        KyRepeatWindow many(from, till);
        KyRepeatWindow asBytes(from, till);
        int occurring = 0;
        int tested = 0;
        for (int minutes = -20 * 24 * 60; minutes <= 24 * 60; minutes += 70) {
            const QString start = stored(day, minutes, minutes / 70);
            for (const QString& rule : rules) {
                const bool alone = KyRepeatRules::occursWithin(KyStoredDates::read(start), QDateTime(), rule, from, till);
                QVERIFY2(many.occurs(start, QString(), rule) == alone,
                         qPrintable(QStringLiteral("%1 from %2").arg(rule, start)));
                // Asked twice in a row, as a list's series of equal dates and rule come.
                for (int asked = 0; asked < 2; ++asked) {
                    QVERIFY2(asBytes.occurs(QByteArrayView(start.toUtf8()), QByteArrayView(), QByteArrayView(rule.toUtf8()))
                                 == alone,
                             qPrintable(QStringLiteral("as bytes (%1): %2 from %3").arg(asked).arg(rule, start)));
                }
                occurring += alone ? 1 : 0;
                ++tested;
            }
        }
        QVERIFY(occurring > 0 && occurring < tested);
    }
};

MERIVON_TEST_MAIN(TestRepeatWindow)
#include "tst_repeatwindow.moc"
