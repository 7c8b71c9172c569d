// TEST_ZONES: UTC Europe/Berlin America/New_York Asia/Kolkata
#include "otherconnection.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "storage/kystoreddates.h"
#include "storage/kyutcdates.h"

#include <QScopeGuard>
#include <QThread>

#include <memory>

namespace {

struct Case
{
    const char* name;
    QString written;
    QString stored;
};

// Texts a writer may bring, and what the database keeps of them.
QList<Case> cases()
{
    return {
        { "east, winter", "2026-12-14 23:30:00 +0100", "2026-12-14 22:30:00 +0000" },
        { "west, day moves on", "2026-12-14 20:30:00 -0500", "2026-12-15 01:30:00 +0000" },
        { "half hour east, day moves back", "2026-12-14 00:15:00 +0530", "2026-12-13 18:45:00 +0000" },
        { "half hour west", "2026-03-08 10:00:00 -0330", "2026-03-08 13:30:00 +0000" },
        { "into the next year", "2026-12-31 23:30:00 -1000", "2027-01-01 09:30:00 +0000" },
        { "back to a leap day", "2028-03-01 00:30:00 +0100", "2028-02-29 23:30:00 +0000" },
        { "minus zero", "2026-12-14 10:00:00 -0000", "2026-12-14 10:00:00 +0000" },
        { "UTC stays", "2026-12-14 10:00:00 +0000", "2026-12-14 10:00:00 +0000" },
        { "bare wall time is UTC", "2026-12-14 10:00:00", "2026-12-14 10:00:00 +0000" },
        // No date: kept as written, never lost.
        { "no such day", "2026-02-31 10:00:00 +0100", "2026-02-31 10:00:00 +0100" },
        { "hour 24", "2026-12-14 24:00:00 +0100", "2026-12-14 24:00:00 +0100" },
        { "offset beyond 18 hours", "2026-12-14 10:00:00 +1900", "2026-12-14 10:00:00 +1900" },
        { "offset minutes 75", "2026-12-14 10:00:00 +0275", "2026-12-14 10:00:00 +0275" },
        { "first year", "0001-01-01 00:30:00 +0100", "0001-01-01 00:30:00 +0100" },
        { "last year", "9999-12-31 23:30:00 -0100", "9999-12-31 23:30:00 -0100" },
        { "not a date", "tomorrow", "tomorrow" },
        { "wrong length", "2026-12-14 10:00 +0100", "2026-12-14 10:00 +0100" },
        { "a bare date", "2011-06-08", "2011-06-08" },
        // No date either: NULL in the start, due, review and completion dates (see storedAs).
        { "empty", "", "" },
    };
}

// What a column keeps of a written text: partners send an empty start, due, review or
// completion date as they send NULL, and the lists find "no date" as NULL alone. A
// completion text of ten characters or fewer reads as open, so it is NULL too.
QVariant storedAs(const QString& column, const QString& stored)
{
    if (stored.isEmpty() && KyUtcDates::storesEmptyAsNull(column))
        return QVariant();
    if (column == QLatin1String("completed_dt") && stored.length() <= 10)
        return QVariant();
    return stored;
}

// The same value: both NULL, or the same text.
bool sameValue(const QVariant& value, const QVariant& expected)
{
    if (expected.isNull() || value.isNull())
        return expected.isNull() == value.isNull();
    return value.toString() == expected.toString();
}

bool dropConversion(QSqlDatabase db, const QString& driver)
{
    if (driver == QLatin1String("postgres"))
        return TestSql::exec(db, QStringLiteral("drop trigger nuitems_stored_dates on nuitems"));
    return TestSql::exec(db, QStringLiteral("drop trigger nuitems_stored_dates_insert"))
        && TestSql::exec(db, QStringLiteral("drop trigger nuitems_stored_dates_update"));
}

// A conversion as an earlier version installed it, by its trigger's name: the first
// kept empty dates as they came, the second an open task's short completion text.
bool installEarlierConversion(QSqlDatabase db, const QString& driver, const QString& name)
{
    if (driver == QLatin1String("postgres")) {
        return TestSql::exec(db, QStringLiteral("create function merivon_%1() returns trigger "
                                                "language plpgsql as $$ begin return new; end $$").arg(name))
            && TestSql::exec(db, QStringLiteral("create trigger %1 before insert or update on nuitems "
                                                "for each row execute function merivon_%1()").arg(name));
    }
    return TestSql::exec(db, QStringLiteral("create trigger %1_insert after insert on nuitems "
                                            "begin select 1; end").arg(name))
        && TestSql::exec(db, QStringLiteral("create trigger %1_update after update on nuitems "
                                            "begin select 1; end").arg(name));
}

QStringList earlierConversion(QSqlDatabase db, const QString& driver, const QString& name)
{
    if (driver == QLatin1String("postgres")) {
        return TestSql::column(db, QStringLiteral("select tgname from pg_trigger where tgname = ? "
                                                  "union all select proname from pg_proc where proname = ?"),
                               { name, QStringLiteral("merivon_") + name });
    }
    return TestSql::column(db, QStringLiteral("select name from sqlite_master where type = 'trigger' "
                                              "and name in (?, ?)"),
                           { name + QStringLiteral("_insert"), name + QStringLiteral("_update") });
}

} // namespace

class TestUtcDates : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }

    void textToUtc_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("stored");
        for (const Case& c : cases())
            QTest::newRow(c.name) << c.written << c.stored;
    }
    void textToUtc()
    {
        QFETCH(QString, written);
        QFETCH(QString, stored);
        QCOMPARE(KyUtcDates::toUtc(written), stored);
        // The same instant as the readers see it.
        QCOMPARE(KyStoredDates::read(stored), KyStoredDates::read(written));
    }

    // Every writer goes through the database, so the database converts: inserts
    // and updates of every dated column.
    void databaseKeepsUtc_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("stored");
        for (const QString& driver : TestDatabase::drivers()) {
            for (const Case& c : cases())
                QTest::newRow(qPrintable(driver + QLatin1String(", ") + QLatin1String(c.name))) << driver << c.written << c.stored;
        }
    }
    void databaseKeepsUtc()
    {
        QFETCH(QString, written);
        QFETCH(QString, stored);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(KyUtcDates::isInstalled(db));
        QVERIFY(TestSql::exec(db, QStringLiteral("insert into nuitems (uid, name, review_dt, start_dt, end_dt, "
                                                 "completed_dt, created_dt, deleted_dt) values ('t1', 'Inserted', ?, ?, ?, ?, ?, ?)"),
                              { written, written, written, written, written, written }));
        QVERIFY(TestSql::exec(db, QStringLiteral("insert into nuitems (uid, name) values ('t2', 'Updated')")));
        for (const QString& column : KyUtcDates::columns()) {
            QVERIFY(TestSql::exec(db, QStringLiteral("update nuitems set %1=? where uid='t2'").arg(column), { written }));
        }
        const QString select = QStringLiteral("select ") + KyUtcDates::columns().join(QStringLiteral(", "))
                             + QStringLiteral(" from nuitems where uid=?");
        for (const char* uid : { "t1", "t2" }) {
            const QVariantList row = TestSql::row(db, select, { QLatin1String(uid) });
            QCOMPARE(row.size(), KyUtcDates::columns().size());
            for (int i = 0; i < row.size(); ++i) {
                const QString column = KyUtcDates::columns().at(i);
                QVERIFY2(sameValue(row.at(i), storedAs(column, stored)),
                         qPrintable(QStringLiteral("%1 of %2: %3").arg(column, QLatin1String(uid), row.at(i).toString())));
            }
        }
        // An update of another column leaves a stored date as it is.
        QVERIFY(TestSql::exec(db, QStringLiteral("update nuitems set name='Renamed' where uid='t1'")));
        QVERIFY(sameValue(TestSql::value(db, QStringLiteral("select review_dt from nuitems where uid='t1'")),
                          storedAs(QStringLiteral("review_dt"), stored)));
    }

    // A database written before the conversion existed: its rows are brought over
    // once, as the same instants, without change-log rows for sync partners.
    void existingRowsConvertedOnce_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("earlier");
        for (const QString& driver : TestDatabase::drivers()) {
            for (const char* earlier : { "nuitems_utc_dates", "nuitems_dates" })
                QTest::newRow(qPrintable(driver + QLatin1String(", ") + QLatin1String(earlier))) << driver << earlier;
        }
    }
    void existingRowsConvertedOnce()
    {
        QFETCH(QString, driver);
        QFETCH(QString, earlier);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(dropConversion(db, driver));
        QVERIFY(installEarlierConversion(db, driver, earlier));
        QVERIFY(!KyUtcDates::isInstalled(db));
        const QList<Case> all = cases();
        for (int i = 0; i < all.size(); ++i) {
            QVERIFY(TestSql::exec(db, QStringLiteral("insert into nuitems (uid, review_dt, end_dt, completed_dt) values (?, ?, ?, ?)"),
                                  { QStringLiteral("t%1").arg(i), all.at(i).written, all.at(i).written, all.at(i).written }));
        }
        QCOMPARE(TestSql::value(db, QStringLiteral("select review_dt from nuitems where uid='t0'")).toString(),
                 all.at(0).written);
        QVERIFY(TestSql::clearChangeLog(db));

        QString error;
        QVERIFY2(KyUtcDates::ensure(db, &error), qPrintable(error));
        QVERIFY(KyUtcDates::isInstalled(db));
        for (int i = 0; i < all.size(); ++i) {
            const QVariantList row = TestSql::row(db, QStringLiteral("select review_dt, end_dt, completed_dt from nuitems where uid=?"),
                                                  { QStringLiteral("t%1").arg(i) });
            QCOMPARE(row.size(), 3);
            QVERIFY2(sameValue(row.at(0), storedAs(QStringLiteral("review_dt"), all.at(i).stored)), all.at(i).name);
            QVERIFY2(sameValue(row.at(1), storedAs(QStringLiteral("end_dt"), all.at(i).stored)), all.at(i).name);
            QVERIFY2(sameValue(row.at(2), storedAs(QStringLiteral("completed_dt"), all.at(i).stored)), all.at(i).name);
        }
        QCOMPARE(TestSql::changeLog(db), QStringList());
        // The earlier conversion is replaced, not left to run beside.
        QCOMPARE(earlierConversion(db, driver, earlier), QStringList());
        // Once in place, opening again changes nothing.
        QVERIFY(KyUtcDates::ensure(db, &error));
        QCOMPARE(TestSql::value(db, QStringLiteral("select count(*) from nuitems where review_dt like '%+0000'")).toInt(),
                 9);
    }

    // Two programs opening the same server database for the first time since the
    // conversion came: the second waits for the first one's conversion and finds it
    // in place, rather than replacing the same functions beside it and failing.
    void secondProgramWaitsForTheConversion()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "postgres");
        QSqlDatabase db = tdb.db();
        const QString driver = tdb.driver();
        QVERIFY(dropConversion(db, driver));
        QVERIFY(installEarlierConversion(db, driver, QStringLiteral("nuitems_dates")));
        const QList<Case> all = cases();
        for (int i = 0; i < all.size(); ++i) {
            QVERIFY(TestSql::exec(db, QStringLiteral("insert into nuitems (uid, review_dt) values (?, ?)"),
                                  { QStringLiteral("t%1").arg(i), all.at(i).written }));
        }
        QVERIFY(TestSql::clearChangeLog(db));

        // Holds the first program at the table, after it has replaced the
        // functions and before it commits.
        OtherConnection holder(tdb, QStringLiteral("holder"));
        QVERIFY2(holder.isOpen(), qPrintable(holder.errorText()));
        QVERIFY(TestSql::exec(holder.db(), QStringLiteral("begin")));
        QVERIFY(TestSql::exec(holder.db(), QStringLiteral("lock table nuitems in share mode")));
        bool held = true;

        bool converted[2] = { false, false };
        QString errors[2];
        const auto program = [&tdb, &converted, &errors](int i) {
            return std::unique_ptr<QThread>(QThread::create([&tdb, &converted, &errors, i] {
                OtherConnection other(tdb, QStringLiteral("program%1").arg(i));
                if (!other.isOpen())
                    errors[i] = other.errorText();
                else
                    converted[i] = KyUtcDates::ensure(other.db(), &errors[i]);
            }));
        };
        const auto waiting = [&db] {
            return TestSql::value(db, QStringLiteral("select count(*) from pg_stat_activity "
                                                     "where datname = current_database() and wait_event_type = ?"),
                                  { QStringLiteral("Lock") })
                .toInt();
        };
        std::unique_ptr<QThread> first = program(0);
        std::unique_ptr<QThread> second;
        // On any way out the table is let go and both programs are waited for.
        const auto release = qScopeGuard([&] {
            if (held)
                TestSql::exec(holder.db(), QStringLiteral("rollback"));
            first->wait();
            if (second)
                second->wait();
        });
        first->start();
        QTRY_COMPARE(waiting(), 1);
        second = program(1);
        second->start();
        QTRY_COMPARE(waiting(), 2);
        held = false;
        QVERIFY(TestSql::exec(holder.db(), QStringLiteral("commit")));
        QVERIFY(first->wait(30000));
        QVERIFY(second->wait(30000));
        QVERIFY2(converted[0], qPrintable(errors[0]));
        QVERIFY2(converted[1], qPrintable(errors[1]));

        QVERIFY(KyUtcDates::isInstalled(db));
        QCOMPARE(earlierConversion(db, driver, QStringLiteral("nuitems_dates")), QStringList());
        for (int i = 0; i < all.size(); ++i) {
            QVERIFY2(sameValue(TestSql::value(db, QStringLiteral("select review_dt from nuitems where uid=?"),
                                              { QStringLiteral("t%1").arg(i) }),
                               storedAs(QStringLiteral("review_dt"), all.at(i).stored)),
                     all.at(i).name);
        }
        QCOMPARE(TestSql::changeLog(db), QStringList());
    }
};

MERIVON_TEST_MAIN(TestUtcDates)
#include "tst_utcdates.moc"
