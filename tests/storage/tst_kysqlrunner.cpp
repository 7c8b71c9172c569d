/*
 * Runs KySqlRunner and the list helpers built on it against real databases, and checks reads,
 * logged writes, transactions, text checks, new ids and the reuse of prepared statements. A test
 * that needs a database opens it first; a runner made after that without naming a connection works
 * on that database. The outcome is then looked at from the side: through TestSql, through a second
 * connection, through SQLite's own list of statements or through the error notifier's signal.
 * Transaction state belongs to the connection and not to a runner object, and several tests rest
 * on that.
 */
#include "testenvironment.h"
#include "testdatabase.h"
#include "testsql.h"

#include "storage/dbhandler.h"
#include "storage/kyclock.h"
#include "storage/kydberrornotifier.h"
#include "storage/kysqlinlist.h"
#include "storage/kysqljsonlist.h"
#include "storage/kysqlrunner.h"
#include "storage/kywritebatch.h"

#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTest>
#include <QThread>

#include <optional>

namespace {

// Callers compare this with a count taken before the step they test, so rows already in the log do
// not matter.
int logCount(QSqlDatabase db)
{
    return TestSql::value(db, QStringLiteral("select count(*) from nusynclog")).toInt();
}

// The connection is a parameter because some tests ask a second one, which sees a row only once it
// is committed.
QString nameOf(QSqlDatabase db, const QString& uid)
{
    return TestSql::value(db, QStringLiteral("select name from nuitems where uid=?"), { uid }).toString();
}

// The statements the connection holds prepared from this text: how often they ran
// and whether one is still in the middle of a read. SQLite lists them in sqlite_stmt,
// with the text as Qt hands it over (its placeholders renamed): the part before the
// first placeholder names them.
struct Held {
    // How many prepared statements begin with the text; two rows under way at once give two.
    int statements = 0;
    // Summed over all statements that match, so it tells the runs of one statement only while
    // statements is 1.
    int runs = 0;
    // True as soon as one of the matching statements is in the middle of its rows.
    bool busy = false;
};

// For "select name from nuitems where uid >= ? order by uid" the part compared ends after ">= ". A
// text without a placeholder is compared whole, since indexOf gives -1 and left(-1) returns
// everything. Any statement with the same beginning counts too, so two texts in one test must
// differ before their first placeholder. The query here is itself a prepared statement, but begins
// differently and does not count itself.
Held heldStatements(QSqlDatabase db, const QString& sql)
{
    const QString start = sql.left(sql.indexOf(QLatin1Char('?')));
    Held held;
    for (const QVariantList& row : TestSql::rows(
             db, QStringLiteral("select run, busy from sqlite_stmt where substr(sql, 1, length(?)) = ?"),
             { start, start })) {
        ++held.statements;
        held.runs += row.value(0).toInt();
        held.busy = held.busy || row.value(1).toInt() != 0;
    }
    return held;
}

// Reads to the end, so the rows passed in are used up afterwards.
QStringList namesOf(KySqlRows& rows)
{
    QStringList names;
    while (rows.next())
        names << rows.text(0);
    return names;
}

} // namespace

// Qt Test calls the slot with the _data suffix first to fill a table, then runs the test of the
// same name once for every row in it. init and cleanup run around each of those runs.
class TestKySqlRunner : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        // Ids are made from the clock, so a fixed time in UTC makes them predictable; the test of
        // new ids sets times of its own over this one.
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 1, 2), QTime(10, 0, 0), Qt::UTC));
    }
    // Runs after a failed test as well, so a time fixed by one test does not reach the next.
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    // More values than one statement takes: every slice is asked, in order.
    void inListReadsEverySlice_data() { TestDatabase::addDriverColumn(); }
    void inListReadsEverySlice()
    {
        MERIVON_TEST_DATABASE(tdb);
        KySqlRunner runner;
        // Two full slices and a third of 100 values, so that the list has a first, a middle and a
        // partly filled last slice.
        const int stored = 2 * KySqlInList::kValuesPerStatement + 100;
        QStringList asked;
        // One transaction around all inserts spares a commit for every row; answering false at the
        // first failed insert rolls all of them back.
        QVERIFY(runner.transaction([&] {
            for (int i = 0; i < stored; ++i) {
                // Padding to four digits makes the order of the texts the order of the numbers:
                // t0002 comes before t0010, while t2 would come after t10.
                const QString uid = QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'));
                if (!runner.run(QStringLiteral("insert into nuitems (uid, name) values (?, ?)"), { uid, uid }))
                    return false;
                asked << uid;
            }
            return true;
        }));
        // A value no row has: the result must hold stored rows although stored + 1 values are
        // asked.
        asked << QStringLiteral("missing");

        const KySqlInList list(runner, QStringLiteral("select uid from nuitems where uid in (%1) order by uid"));
        bool ok = false;
        const QVariantList found = list.column(asked, &ok);
        QVERIFY(ok);
        QCOMPARE(found.size(), stored);
        QCOMPARE(found.first().toString(), QStringLiteral("t0000"));
        // "order by" sorts inside one slice only. The whole result is ascending because the values
        // are asked in ascending order and the slices' answers are put one after another.
        QCOMPARE(found.last().toString(), asked.at(stored - 1));

        // Only a value of the last slice is stored.
        QStringList lastOnly;
        // Fills exactly two slices with values no row has, so the value appended below stands
        // alone in the third. exists must go on past two empty answers to find it.
        for (int i = 0; i < 2 * KySqlInList::kValuesPerStatement; ++i)
            lastOnly << QStringLiteral("none%1").arg(i);
        QVERIFY(!list.exists(lastOnly));
        lastOnly << asked.at(stored - 1);
        QVERIFY(list.exists(lastOnly));
        // No values at all is a plain no, without an error.
        QVERIFY(!list.exists(QStringList()));

        // A failing statement is told apart from an empty answer.
        const KySqlInList broken(runner, QStringLiteral("select uid from no_such_table where uid in (%1)"));
        // ok is still true from the read above, so the check after this one shows that a failure
        // sets it to false.
        QVERIFY(broken.column(asked, &ok).isEmpty());
        QVERIFY(!ok);

        // Whole rows of every slice, one slice after another.
        const KySqlInList pairs(runner, QStringLiteral("select uid, name from nuitems where uid in (%1) order by uid"));
        QStringList read;
        // The function is called once per slice with that slice's rows, and has to walk through
        // them itself.
        QVERIFY(pairs.select(asked, [&](KySqlRows& rows) {
            while (rows.next())
                read << rows.value(0).toString() + QLatin1Char('=') + rows.value(1).toString();
            return true;
        }));
        QCOMPARE(read.size(), stored);
        QCOMPARE(read.first(), QStringLiteral("t0000=t0000"));
        QCOMPARE(read.last(), asked.at(stored - 1) + QLatin1Char('=') + asked.at(stored - 1));
        // Answering false stops after that slice.
        int slices = 0;
        // The first call gives 1 < 2 and goes on, the second 2 < 2 and stops, so the third slice
        // is not asked. Stopping early is no failure: select still answers true.
        QVERIFY(pairs.select(asked, [&](KySqlRows&) { return ++slices < 2; }));
        QCOMPARE(slices, 2);
        // A failed slice comes with its error, and the answer is false.
        QString error;
        // The function answers true here, so the false comes from select itself. The function is
        // called for a failed slice too, and must look at errorText to tell it from an empty one.
        QVERIFY(!broken.select(asked, [&](KySqlRows& rows) {
            error = rows.errorText();
            return true;
        }));
        QVERIFY(!error.isEmpty());
    }

    // Texts bound as one JSON array come back from the database as they were, in
    // order: escaped where JSON asks it (quotes, backslashes, control characters), as
    // they are otherwise, however many escapes follow each other.
    void jsonListCarriesAnyText_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("texts");
        // Every quote needs a backslash in JSON, so these 200 characters become 400, far more than
        // the text's own length suggests.
        const QString manyQuotes(200, QLatin1Char('"'));
        // The literal with the control characters is written in two pieces because a hex escape
        // takes every hex digit that follows: "\x01a" in one piece would be a single character
        // 0x1a.
        const struct { const char* name; QStringList texts; } cases[] = {
            {"none", {}},
            {"plain uids", {"a1b2", "c3d4-e5f6", "x"}},
            {"empty text and a lone quote", {"", "\"", ""}},
            {"quotes and backslashes in a row", {"say \"hi\"", "back\\slash", "\\\"", "end"}},
            {"control characters", {QString::fromUtf8("\x01" "a\x1f"), "tab\tline\nreturn\r", QString::fromUtf8("del\x7f")}},
            {"beyond ASCII", {QString::fromUtf8("Stra\u00dfe"), QString::fromUcs4(U"\U0001F600 smile"), QString::fromUtf8("\u65e5\u672c")}},
            {"long escaped text between plain ones", {"before", manyQuotes, QString(50, QLatin1Char('\n')), "after"}},
        };
        // Every case runs on every driver, since each database reads the JSON array with functions
        // of its own.
        for (const QString& driver : TestDatabase::drivers()) {
            for (const auto& c : cases)
                QTest::addRow("%s: %s", qPrintable(driver), c.name) << driver << c.texts;
        }
    }
    void jsonListCarriesAnyText()
    {
        QFETCH(QStringList, texts);
        MERIVON_TEST_DATABASE(tdb);
        const QString json = KySqlJsonList::array(texts);
        QJsonParseError error;
        // Qt's own parser reads the array first. A fault in the escaping shows here, apart from
        // anything the database does with it, and the order of the texts is checked here as well.
        const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QStringList parsed;
        for (const QJsonValue value : document.array())
            parsed << value.toString();
        QCOMPARE(parsed, texts);

        const KySqlRunner runner(tdb.db());
        // However many texts there are, the statement has one placeholder and one bound value. The
        // set is made for the runner's database and used like a table, under the alias j.
        KySqlRows rows = runner.select(QStringLiteral("select * from ") + KySqlJsonList::set(runner)
                                           + QStringLiteral(" j"),
                                       { json });
        QStringList read;
        while (rows.next())
            read << rows.text(0);
        QVERIFY2(rows.ok(), qPrintable(rows.errorText()));
        // The query has no "order by", so its rows may come in any order; both sides are sorted
        // before they are compared.
        QStringList expected = texts;
        expected.sort();
        read.sort();
        QCOMPARE(read, expected);
    }

    void readsBoundValues_data() { TestDatabase::addDriverColumn(); }
    void readsBoundValues()
    {
        MERIVON_TEST_DATABASE(tdb);
        KySqlRunner runner;
        // Pasted into the statement, this would end the list of values and start a delete. Bound,
        // it is a name like any other and must read back character for character.
        const QString hostile = QStringLiteral("x'); delete from nuitems; --");
        // Values go to the placeholders from left to right across both rows: a and the hostile
        // text, then b and two.
        QVERIFY(runner.run(QStringLiteral("insert into nuitems (uid, name) values (?, ?), (?, ?)"),
                           { QStringLiteral("a"), hostile, QStringLiteral("b"), QStringLiteral("two") }));
        KySqlRows rows = runner.select(QStringLiteral("select uid, name from nuitems where uid in (?, ?) order by uid"),
                                       { QStringLiteral("a"), QStringLiteral("b") });
        QVERIFY(rows.ok());
        QCOMPARE(rows.columnCount(), 2);
        QVERIFY(rows.next());
        QCOMPARE(rows.value(1).toString(), hostile);
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toString(), QStringLiteral("b"));
        QVERIFY(!rows.next());

        bool ok = false;
        // No row gives an invalid value with ok true, which is how a caller tells a missing row
        // from a failed read.
        QVERIFY(!runner.value(QStringLiteral("select name from nuitems where uid=?"), { QStringLiteral("none") }, &ok).isValid());
        QVERIFY(ok);
        QCOMPARE(runner.column(QStringLiteral("select uid from nuitems where uid in (?, ?) order by uid"),
                               { QStringLiteral("a"), QStringLiteral("b") }),
                 QVariantList({ QStringLiteral("a"), QStringLiteral("b") }));
        QVERIFY(runner.exists(QStringLiteral("select 1 from nuitems where uid=?"), { QStringLiteral("a") }));
    }

    // Every kind of value reads the same through each way of reading a row: texts with
    // any characters, empty text apart from NULL, integers beyond 2^53, reals; rows in
    // their order, and nothing more after the last.
    void rowsReadEachKindOfValue_data() { TestDatabase::addDriverColumn(); }
    void rowsReadEachKindOfValue()
    {
        MERIVON_TEST_DATABASE(tdb);
        KySqlRunner runner;
        // The column types differ because Postgres's integer has 32 bits and its real 4 bytes: the
        // large number needs bigint, and 0.1 needs double precision to read back as "0.1".
        const bool postgres = tdb.driver() == QLatin1String("postgres");
        QVERIFY(runner.run(postgres
                               ? QStringLiteral("create table kinds (id integer, body text, amount double precision, "
                                                "big bigint)")
                               : QStringLiteral("create table kinds (id integer, body text, amount real, big integer)")));
        const QVariant null;
        const QString wide = QString::fromUcs4(U"Gr\u00FC\u00DFe \u65E5\u672C \U0001F600 \"q\" ' end");
        // 9007199254740993 is 2^53 + 1, which a double cannot hold: passed through one, it would
        // read back as 9007199254740992. Row 3 has an empty body and row 4 a NULL one, to keep the
        // two apart.
        const QList<QVariantList> stored = {
            { 1, QStringLiteral("plain"), 2.5, Q_INT64_C(9007199254740993) },
            { 2, wide, null, -7 },
            { 3, QStringLiteral(""), 0.1, null },
            { 4, null, -3.0, 0 },
        };
        for (const QVariantList& row : stored) {
            QVariantList values;
            // An invalid QVariant stands for NULL in the list above; it is bound as a null value
            // that has a type, here QString, whatever the column holds.
            for (const QVariant& value : row)
                values << (value.isValid() ? value : QVariant(QMetaType::fromType<QString>()));
            QVERIFY2(runner.run(QStringLiteral("insert into kinds (id, body, amount, big) values (?, ?, ?, ?)"), values),
                     qPrintable(runner.lastErrorText()));
        }
        // The text each value reads as, a null text for NULL.
        const QList<QStringList> texts = {
            { "1", "plain", "2.5", "9007199254740993" },
            { "2", wide, QString(), "-7" },
            { "3", "", "0.1", QString() },
            { "4", QString(), "-3", "0" },
        };
        // Joined at run time, so each copy has a buffer of its own. Comparing addresses further
        // down can then tell whether the runner handed back the copy or a new text.
        const QString plainCopy = QStringLiteral("pla") + QStringLiteral("in");
        const QString wideCopy = wide.left(3) + wide.mid(3);
        KySqlRows rows = runner.select(QStringLiteral("select id, body, amount, big from kinds order by id"));
        QVERIFY(rows.ok());
        QCOMPARE(rows.columnCount(), 4);
        for (const QStringList& expected : texts) {
            QVERIFY(rows.next());
            for (int column = 0; column < 4; ++column) {
                const QString want = expected.at(column);
                const QString where = QStringLiteral("row %1 column %2").arg(expected.first()).arg(column);
                // A null QString in the expected texts means NULL, an empty one an empty text, so
                // isNull on both sides keeps them apart.
                QCOMPARE(rows.isNull(column), want.isNull());
                QCOMPARE(rows.value(column).isNull(), want.isNull());
                if (!want.isNull())
                    QCOMPARE(rows.value(column).toString(), want);
                QVERIFY2(rows.text(column) == want && rows.text(column).isNull() == want.isNull(), qPrintable(where));
                QCOMPARE(rows.utf8(column).toByteArray(), want.toUtf8());
                qint64 number = 0;
                // Columns 0 and 3 hold integers. The real column answers false even for -3.0,
                // although its text is "-3", and so does a NULL in column 3.
                const bool integral = column == 0 || (column == 3 && !want.isNull());
                QCOMPARE(rows.integer(column, &number), integral);
                if (integral)
                    QCOMPARE(QString::number(number), want);
                // The stored value agrees; SQLite tells every kind but a real's.
                const KySqlRows::Stored value = rows.stored(column);
                // On Postgres no kind is told. On SQLite only a real that is not NULL is unknown:
                // in column 2 that is 2.5, 0.1 and -3, while the NULL of row 2 is known as Null.
                const bool known = !postgres && (column != 2 || want.isNull());
                QVERIFY2((value.kind != KySqlRows::Stored::Unknown) == known, qPrintable(where));
                if (value.kind == KySqlRows::Stored::Null)
                    QVERIFY2(want.isNull(), qPrintable(where));
                if (value.kind == KySqlRows::Stored::Integer)
                    QVERIFY2(integral && QString::number(value.integer) == want, qPrintable(where));
                if (value.kind == KySqlRows::Stored::Text) {
                    // An empty text must still come with bytes that are not null, or it could not
                    // be told from NULL.
                    QVERIFY2(!want.isNull() && !value.utf8.isNull(), qPrintable(where));
                    QCOMPARE(QString::fromUtf8(value.utf8), want);
                }
            }
            // A text equal to the one before is that one, not another copy of it.
            for (const QString& previous : { plainCopy, wideCopy }) {
                const QString read = rows.text(1, previous);
                QVERIFY2(read == expected.at(1) && read.isNull() == expected.at(1).isNull(), qPrintable(read));
                // Row 1 read with plainCopy must return plainCopy's own buffer, and read with
                // wideCopy a different one. The long runs of equal values in a list then share one
                // text.
                QCOMPARE(read.constData() == previous.constData(), read == previous && !read.isNull());
            }
            // An empty text is not NULL, nor NULL an empty text, whatever came before.
            QCOMPARE(rows.text(1, QString()).isNull(), expected.at(1).isNull());
            // Qt calls a null and an empty QString equal, so reuse that went by equality alone
            // would mix them up. Row 3 must stay empty after a null text, and row 4 null after an
            // empty one.
            QCOMPARE(rows.text(1, QStringLiteral("")).isNull(), expected.at(1).isNull());
        }
        QVERIFY(!rows.next());
        QVERIFY(!rows.next());   // not run again
        QVERIFY(rows.ok());

        // Bound values select; a statement without rows has none, also when asked twice.
        rows = runner.select(QStringLiteral("select id from kinds where body = ?"), { wide });
        // The bound text has characters beyond ASCII and both kinds of quote, so it must reach the
        // comparison unchanged to find row 2.
        QVERIFY(rows.next());
        QCOMPARE(rows.text(0), QStringLiteral("2"));
        QVERIFY(!rows.next());
        rows = runner.select(QStringLiteral("select id from kinds where id > ?"), { 10 });
        QVERIFY(rows.ok());
        QVERIFY(!rows.next());
        QVERIFY(!rows.next());
        QVERIFY(rows.ok());

        // Rows handed on keep their place; the rows they left read nothing.
        KySqlRows first = runner.select(QStringLiteral("select id from kinds order by id"));
        // Stands on row 1 when it is moved, so the next row of the new owner is 2: the read
        // neither starts over nor skips a row.
        QVERIFY(first.next());
        KySqlRows moved = std::move(first);
        QVERIFY(!first.next());
        QVERIFY(first.text(0).isNull());
        QVERIFY(moved.next());
        QCOMPARE(moved.text(0), QStringLiteral("2"));
        QCOMPARE(moved.stored(0).kind, postgres ? KySqlRows::Stored::Unknown : KySqlRows::Stored::Integer);
        QCOMPARE(first.stored(0).kind, KySqlRows::Stored::Unknown);

        // A failed statement reads no row and says why.
        KySqlRows broken = runner.select(QStringLiteral("select id from no_such_kinds"));
        QVERIFY(!broken.ok());
        QVERIFY(!broken.next());
        QVERIFY2(broken.errorText().contains(QLatin1String("no_such_kinds")), qPrintable(broken.errorText()));
    }

    // The database's own words reach the user, not the driver's "Parameter count mismatch".
    void failedStatementGivesDatabaseText_data() { TestDatabase::addDriverColumn(); }
    void failedStatementGivesDatabaseText()
    {
        MERIVON_TEST_DATABASE(tdb);
        KySqlRunner runner;
        QSignalSpy spy(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        // Starts as true, so the check below fails if a failed read leaves it alone.
        bool ok = true;
        // The bound value is needed for this case: a statement that could not be prepared has no
        // placeholders to take it, and that is what the driver's own message complains about.
        runner.value(QStringLiteral("select name from no_such_table where uid=?"), { QStringLiteral("a") }, &ok);
        QVERIFY(!ok);
        QVERIFY2(runner.lastErrorText().contains(QLatin1String("no_such_table")), qPrintable(runner.lastErrorText()));
        QVERIFY(!runner.lastErrorText().contains(QLatin1String("Parameter count")));
        QCOMPARE(spy.count(), 0); // a failed read is the caller's to show

        QVERIFY(!runner.run(QStringLiteral("update no_such_table set name=? where uid=?"),
                            { QStringLiteral("n"), QStringLiteral("a") }));
        // A failed write is announced by the runner itself, once, with the same text that
        // lastErrorText gives. A caller that showed it again would tell the user twice.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), runner.lastErrorText());
    }

    void writeLogsOnlyAChange_data() { TestDatabase::addDriverColumn(); }
    void writeLogsOnlyAChange()
    {
        MERIVON_TEST_DATABASE(tdb);
        KySqlRunner runner;
        QVERIFY(runner.run(QStringLiteral("insert into nuitems (uid, name) values (?, ?)"),
                           { QStringLiteral("t1"), QStringLiteral("one") }));
        // Counted after the insert, so whatever that left in the log is not part of the
        // comparison.
        const int before = logCount(tdb.db());

        QVERIFY(runner.write(QStringLiteral("update nuitems set name=? where uid=?"),
                             { QStringLiteral("renamed"), QStringLiteral("t1") },
                             QStringLiteral("UPDATE"), QStringLiteral("nuitems"), QStringLiteral("t1")));
        QCOMPARE(logCount(tdb.db()), before + 1);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select uid from nusynclog order by id desc")).toString(),
                 QStringLiteral("t1"));

        // A row another program deleted: no change, so a failure and no log row.
        QSignalSpy spy(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        // The update is valid SQL and succeeds in the database, but changes no row. write takes
        // that as a failure, so a caller that may meet a missing row has to use writeIfAny.
        QVERIFY(!runner.write(QStringLiteral("update nuitems set name=? where uid=?"),
                              { QStringLiteral("x"), QStringLiteral("gone") },
                              QStringLiteral("UPDATE"), QStringLiteral("nuitems"), QStringLiteral("gone")));
        QVERIFY(!runner.lastErrorText().isEmpty());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(logCount(tdb.db()), before + 1);

        // writeIfAny accepts no change and logs nothing for it.
        bool changed = true;
        QVERIFY(runner.writeIfAny(QStringLiteral("update nuitems set name=? where uid=?"),
                                  { QStringLiteral("x"), QStringLiteral("gone") },
                                  QStringLiteral("UPDATE"), QStringLiteral("nuitems"), QStringLiteral("gone"), &changed));
        // changed was true before the call, so writeIfAny must have set it: its answer says that
        // nothing failed, and changed says whether a row was touched.
        QVERIFY(!changed);
        QCOMPARE(logCount(tdb.db()), before + 1);
    }

    // The change and its log row commit together: no log, no change.
    void writeFailsWithItsLogRow_data()
    {
        // Three ways for the log row to fail while the update itself would succeed, as t1 exists
        // in all of them.
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("uid");
        for (const char* driver : { "sqlite", "postgres" }) {
            QTest::addRow("%s, change-log table gone", driver) << driver << "nuitems" << "t1";
            QTest::addRow("%s, unknown table name", driver) << driver << "nowhere" << "t1";
            QTest::addRow("%s, empty uid", driver) << driver << "nuitems" << "";
        }
    }
    void writeFailsWithItsLogRow()
    {
        QFETCH(QString, table);
        QFETCH(QString, uid);
        MERIVON_TEST_DATABASE(tdb);
        KySqlRunner runner;
        QVERIFY(runner.run(QStringLiteral("insert into nuitems (uid, name) values (?, ?)"),
                           { QStringLiteral("t1"), QStringLiteral("one") }));
        // Drops the log table for the first kind of row only; the other two fail through the table
        // name or the uid they pass.
        if (uid == QLatin1String("t1") && table == QLatin1String("nuitems"))
            QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("drop table nusynclog")));
        QSignalSpy spy(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        // The statement binds t1 itself. table and uid describe the change for the log, so a wrong
        // one does not alter which row is updated.
        QVERIFY(!runner.write(QStringLiteral("update nuitems set name=? where uid=?"),
                              { QStringLiteral("renamed"), QStringLiteral("t1") },
                              QStringLiteral("UPDATE"), table, uid));
        QCOMPARE(spy.count(), 1);
        // The failed write must also end the transaction it opened, or later writes on this
        // connection would join it and not be committed.
        QVERIFY(!runner.inTransaction());
        QCOMPARE(nameOf(tdb.db(), QStringLiteral("t1")), QStringLiteral("one"));
    }

    void nestedTransactionsJoinTheOuterOne_data() { TestDatabase::addDriverColumn(); }
    void nestedTransactionsJoinTheOuterOne()
    {
        MERIVON_TEST_DATABASE(tdb);
        KySqlRunner runner;
        QSignalSpy spy(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);

        // An inner failure the caller ignores still rolls back everything, reported once.
        const bool ok = runner.transaction([&] {
            // The result is dropped on purpose: the transaction has to remember a failure by
            // itself and not rely on what the function answers.
            static_cast<void>(runner.run(QStringLiteral("insert into nuitems (uid, name) values (?, ?)"),
                                         { QStringLiteral("n1"), QStringLiteral("one") }));
            static_cast<void>(runner.transaction([&] {
                return runner.run(QStringLiteral("insert into no_such_table (uid) values (?)"),
                                  { QStringLiteral("n2") });
            }));
            return true;
        });
        // The outer function answered true, so the false comes from the failed inner transaction.
        // Both levels are one transaction in the database, and n1 is rolled back with the rest.
        QVERIFY(!ok);
        QCOMPARE(spy.count(), 1);
        QVERIFY(!runner.exists(QStringLiteral("select 1 from nuitems where uid=?"), { QStringLiteral("n1") }));

        // The caller's own refusal rolls back without a database error to show.
        QVERIFY(!runner.transaction([&] {
            static_cast<void>(runner.run(QStringLiteral("insert into nuitems (uid, name) values (?, ?)"),
                                         { QStringLiteral("n3"), QStringLiteral("three") }));
            return false;
        }));
        // Still 1 from the failure above: answering false is the caller's decision and is not
        // announced as a database error.
        QCOMPARE(spy.count(), 1);
        QVERIFY(!runner.exists(QStringLiteral("select 1 from nuitems where uid=?"), { QStringLiteral("n3") }));

        QVERIFY(runner.transaction([&] {
            return runner.transaction([&] {
                return runner.run(QStringLiteral("insert into nuitems (uid, name) values (?, ?)"),
                                  { QStringLiteral("n4"), QStringLiteral("four") });
            });
        }));
        // Both levels succeeded, and the row is there once the outer one has ended.
        QCOMPARE(nameOf(tdb.db(), QStringLiteral("n4")), QStringLiteral("four"));
    }

    void storableText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("storable");
        QTest::newRow("plain") << QStringLiteral("Call Ann ✓ ünï") << true;
        QTest::newRow("pair") << QString::fromUcs4(U"\U0001F600 smile") << true;
        QTest::newRow("empty") << QString() << true;
        // U+FFFE, U+FFFF and U+FDD0 are noncharacters, code points that Unicode sets aside and
        // that stand for no character.
        QTest::newRow("U+FFFE") << (QStringLiteral("a") + QChar(0xFFFE)) << false;
        QTest::newRow("U+FFFF") << (QChar(0xFFFF) + QStringLiteral("b")) << false;
        QTest::newRow("U+FDD0") << QString(QChar(0xFDD0)) << false;
        // In UTF-16 this is the pair D83F DFFE. Both halves are in order by themselves, so the
        // check must put the pair together to see that it is a noncharacter.
        QTest::newRow("U+1FFFE") << QString::fromUcs4(U"\U0001FFFE") << false;
        // Half of a surrogate pair has no form in UTF-8 and would be replaced on the way to the
        // database, so the text would not read back as written.
        QTest::newRow("lone high") << (QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")) << false;
        // Nothing follows the high half here, so the check must not look for its partner past the
        // end of the text.
        QTest::newRow("lone high at end") << (QStringLiteral("a") + QChar(0xD83D)) << false;
        QTest::newRow("lone low") << (QChar(0xDC00) + QStringLiteral("b")) << false;
        // At the start of a text U+FEFF is a byte order mark, which decoders drop. Anywhere later
        // it is an ordinary character and stays, as the rows below expect.
        QTest::newRow("U+FEFF first") << (QChar(0xFEFF) + QStringLiteral("b")) << false;
        QTest::newRow("U+FEFF alone") << QString(QChar(0xFEFF)) << false;
        QTest::newRow("U+FEFF inside") << (QStringLiteral("a") + QChar(0xFEFF) + QStringLiteral("b")) << true;
        QTest::newRow("U+FEFF last") << (QStringLiteral("a") + QChar(0xFEFF)) << true;
        // Long texts: a fault far in, past any run of units looked at together.
        const QString longPlain = QStringLiteral("[\"task-0000399\",").repeated(200);
        // 16 units repeated 200 times make 3200, so a fault appended to it has index 3200.
        QTest::newRow("long plain") << longPlain << true;
        QTest::newRow("long, U+FFFF near the end") << (longPlain + QChar(0xFFFF) + QStringLiteral("xy")) << false;
        QTest::newRow("long, lone low far in") << (longPlain + QChar(0xDC00) + longPlain) << false;
        // Units from U+8000 on have their highest bit set, as surrogates have. A quick test on
        // that bit alone would refuse these plain characters.
        QTest::newRow("long, units past U+8000") << (longPlain + QString::fromUtf8("会議の予定 \uFB01") + longPlain) << true;
        QTest::newRow("long, pair far in") << (longPlain + QString::fromUcs4(U"\U0001F600") + longPlain) << true;
        // The last code point before the surrogates, which begin at U+D800: the edge of the range
        // that is refused.
        QTest::newRow("U+D7FF") << (QStringLiteral("a") + QChar(0xD7FF)) << true;
        // The text has 501 units, which leaves a remainder when taken four, eight or sixteen at a
        // time. The fault is in that remainder, at the very end.
        QTest::newRow("long plain text, lone low last") << (QString(500, QLatin1Char('u')) + QChar(0xDFFF)) << false;
        QTest::newRow("long plain text, U+FFFF last") << (QString(500, QLatin1Char('u')) + QChar(0xFFFF)) << false;
    }
    void storableText()
    {
        QFETCH(QString, text);
        QFETCH(bool, storable);
        QCOMPARE(KySqlRunner::isStorableText(text), storable);
    }

    // Text that would not read back as written is refused; the rest reads back unchanged.
    void textRoundTrips_data() { TestDatabase::addDriverColumn(); }
    void textRoundTrips()
    {
        MERIVON_TEST_DATABASE(tdb);
        KySqlRunner runner;
        // The accent that follows é must not be merged with other characters, and U+FEFF is
        // allowed because it is not the first character. Any normalizing or trimming on the way
        // would show in the comparison.
        const QString good = QString::fromUcs4(U"Tab\tquote' \"\\ \U0001F600 \u00E9\u0301 \u200B \uFEFF end");
        QVERIFY(runner.run(QStringLiteral("insert into nuitems (uid, name) values (?, ?)"),
                           { QStringLiteral("g"), good }));
        QCOMPARE(nameOf(tdb.db(), QStringLiteral("g")), good);

        const QString bad = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("bc");
        QVERIFY(!runner.run(QStringLiteral("insert into nuitems (uid, name) values (?, ?)"),
                            { QStringLiteral("b"), bad }));
        // The message is the runner's own, and the missing row below shows that no altered text
        // was stored in place of the one refused.
        QVERIFY(runner.lastErrorText().contains(QLatin1String("cannot be stored")));
        QVERIFY(!runner.exists(QStringLiteral("select 1 from nuitems where uid=?"), { QStringLiteral("b") }));
    }

    // An id another program already stored is skipped, as a repeat in this run is.
    void newUidIsUniqueInTheTable_data() { TestDatabase::addDriverColumn(); }
    void newUidIsUniqueInTheTable()
    {
        QFETCH(QString, driver);
        MERIVON_TEST_DATABASE(tdb);
        KySqlRunner runner;
        // A fresh year per driver row, so this run has issued nothing near it yet.
        const int year = driver == QLatin1String("sqlite") ? 2031 : 2032;
        const QString y = QString::number(year);
        // The time carries 100 milliseconds, which the id writes as its last number before the
        // offset.
        KyClock::setFixedDateTime(QDateTime(QDate(year, 5, 6), QTime(7, 8, 9, 100), Qt::UTC));
        // The machine's name is part of an id, so the expected text is put together at run time.
        const QString host = QStringLiteral("+0000/") + QHostInfo::localHostName();
        const QString taken0 = y + QStringLiteral("-05-06 07:08:09 100 ") + host;
        const QString taken1 = y + QStringLiteral("-05-06 07:08:09 101 ") + host;
        for (const QString& uid : { taken0, taken1 })
            QVERIFY(runner.run(QStringLiteral("insert into nuitems (uid, name) values (?, 'other')"), { uid }));
        // The clock gives 100, which is stored, and so is 101; the number is counted up until the
        // table has no such uid, which gives 102.
        QCOMPARE(runner.newUniqueUid(QStringLiteral("nuitems")),
                 y + QStringLiteral("-05-06 07:08:09 102 ") + host);

        KyClock::setFixedDateTime(QDateTime(QDate(year, 5, 7), QTime(1, 2, 3), Qt::UTC));
        const QString takenSecond = y + QStringLiteral("-05-07 01:02:03 ") + host;
        QVERIFY(runner.run(QStringLiteral("insert into nucontexts (uid, subject) values (?, 'other')"), { takenSecond }));
        // Without milliseconds the smallest step is a second, so the stored 01:02:03 moves on to
        // 01:02:04. The uid is looked for in the table that was named, here nucontexts.
        QCOMPARE(runner.newUniqueUidWithoutMilliseconds(QStringLiteral("nucontexts")),
                 y + QStringLiteral("-05-07 01:02:04 ") + host);
        // An unknown table gives an empty text and no id, so a caller has to test for that before
        // it stores a row.
        QVERIFY(runner.newUniqueUid(QStringLiteral("nowhere")).isEmpty());
    }

    // Another program holds the write lock for a moment: the write waits for it.
    void writeWaitsForAnotherProgramsLock()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        const QString path = tdb.sqliteFilePath();
        // No busy wait inside SQLite on this connection: only the runner's own retry helps.
        QSqlDatabase mine = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nowait"));
        mine.setDatabaseName(path);
        // Connect options take effect when the connection opens, so this has to come before open.
        mine.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(mine.open());
        {
            QSemaphore locked;
            // The holder opens a connection of its own inside the thread, because a QSqlDatabase
            // may be used only on the thread that created it.
            QThread* holder = QThread::create([path, &locked] {
                {
                    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
                    other.setDatabaseName(path);
                    if (other.open()) {
                        KySqlRunner runner(other);
                        static_cast<void>(runner.transaction([&] {
                            // The insert comes before the release, since it is the first write
                            // that takes SQLite's write lock. Released earlier, the main thread
                            // could write before there is any lock to wait for.
                            const bool inserted =
                                runner.run(QStringLiteral("insert into nuitems (uid, name) values ('h', 'held')"));
                            locked.release();
                            // Keeps the transaction open, and with it the lock, for 700 ms while
                            // the main thread tries to write.
                            QThread::msleep(700);
                            return inserted;
                        }));
                    } else {
                        // Released although there is no lock, so that the main thread does not
                        // wait its full five seconds.
                        locked.release();
                    }
                    other.close();
                }
                QSqlDatabase::removeDatabase(QStringLiteral("holder"));
            });
            holder->start();
            QVERIFY(locked.tryAcquire(1, 5000));
            KySqlRunner runner(mine);
            QVERIFY2(runner.run(QStringLiteral("insert into nuitems (uid, name) values ('w', 'waited')")),
                     qPrintable(runner.lastErrorText()));
            // The thread uses the semaphore of this scope and commits its row as it ends, so it
            // must have finished before the scope is left and before the row is looked for.
            holder->wait();
            delete holder;
        }
        QCOMPARE(nameOf(tdb.db(), QStringLiteral("h")), QStringLiteral("held"));
        QCOMPARE(nameOf(tdb.db(), QStringLiteral("w")), QStringLiteral("waited"));
        mine.close();
        // removeDatabase wants no handle left on the connection; this one would otherwise count as
        // still in use.
        mine = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("nowait"));
    }

    // A database closed inside an open transaction leaves no transaction behind
    // for the next database opened under the same name.
    void closedConnectionForgetsItsTransaction()
    {
        {
            // Still open when the database closes: made before it, gone after it.
            std::optional<KyWriteBatch> batch;
            MERIVON_TEST_DATABASE_ON(first, "sqlite");
            batch.emplace(first.db());
            QVERIFY(batch->isOpen());
            // A new runner sees the transaction the batch opened, as both work on the same
            // connection.
            QVERIFY(KySqlRunner().inTransaction());
        }
        MERIVON_TEST_DATABASE_ON(second, "sqlite");
        KySqlRunner runner;
        QVERIFY(!runner.inTransaction());
        QVERIFY(runner.transaction([&] {
            return runner.run(QStringLiteral("insert into nuitems (uid, name) values ('c', 'committed')"));
        }));
        // Only a second connection can tell a commit from a change still pending. Had the runner
        // believed in an outer transaction left from before, it would have joined that one, and
        // this reader would find no row.
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        reader.setDatabaseName(second.sqliteFilePath());
        QVERIFY(reader.open());
        QCOMPARE(nameOf(reader, QStringLiteral("c")), QStringLiteral("committed"));
        reader.close();
        reader = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    }

    // A read run again with other values runs the statement it prepared before, and
    // reads what those values select. Once its rows are gone the statement holds no
    // read open, whether they were read to the end or not; a second read of the same
    // text while the first is under way has its own statement.
    void keptStatementRunsAgain()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        KySqlRunner runner;
        QVERIFY(runner.run(QStringLiteral("insert into nuitems (uid, name) values ('a', 'one'), ('b', 'two'), "
                                          "('c', 'three')")));
        const QString sql = QStringLiteral("select name from nuitems where uid >= ? order by uid");
        {
            // The inner scope lets the rows go, which gives the statement back for the next read
            // of the same text.
            KySqlRows rows = runner.select(sql, { QStringLiteral("b") });
            QCOMPARE(namesOf(rows), QStringList({ "two", "three" }));
        }
        QCOMPARE(heldStatements(tdb.db(), sql).runs, 1);
        {
            // Read one row at a time and kept under way, so its statement is in use when the
            // second read asks for the same text.
            KySqlRows first = runner.select(sql, { QStringLiteral("a") });
            QVERIFY(first.next());
            QCOMPARE(first.text(0), QStringLiteral("one"));
            // Same text, its statement in use: another one reads beside it.
            KySqlRows second = runner.select(sql, { QStringLiteral("c") });
            QCOMPARE(namesOf(second), QStringList({ "three" }));
            // The second read must not have moved or restarted the first, which goes on with its
            // next row.
            QVERIFY(first.next());
            QCOMPARE(first.text(0), QStringLiteral("two"));
            QCOMPARE(heldStatements(tdb.db(), sql).statements, 2);
        }
        // One of the two is kept; the first was left in the middle of its rows.
        Held held = heldStatements(tdb.db(), sql);
        QCOMPARE(held.statements, 1);
        QVERIFY(!held.busy);
        // Taken as it is, since it depends on which of the two was kept: the statement of the
        // first read has run twice by now, the other once.
        const int runs = held.runs;
        QCOMPARE(runner.value(sql, { QStringLiteral("c") }).toString(), QStringLiteral("three"));
        held = heldStatements(tdb.db(), sql);
        QCOMPARE(held.statements, 1);
        // One more run on the same single statement: the text was not prepared again.
        QCOMPARE(held.runs, runs + 1);
        QVERIFY(!held.busy);
        // A write committed meanwhile is read.
        QVERIFY(runner.run(QStringLiteral("update nuitems set name='drei' where uid='c'")));
        // A kept statement keeps no result: it runs again and sees the change made by another
        // statement.
        QCOMPARE(runner.value(sql, { QStringLiteral("c") }).toString(), QStringLiteral("drei"));
    }

    // A kept statement still reads right after what could leave it stale: the table
    // it reads changed (by this connection or another program) or dropped, the
    // connection closed and opened again; a second connection on the same file
    // keeps its own.
    void keptStatementFollowsItsConnection_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("column added here") << QStringLiteral("alter here");
        QTest::newRow("column added by another program") << QStringLiteral("alter elsewhere");
        QTest::newRow("table dropped and made again") << QStringLiteral("drop");
        QTest::newRow("connection closed and opened") << QStringLiteral("reopen");
        QTest::newRow("another connection") << QStringLiteral("second connection");
    }
    void keptStatementFollowsItsConnection()
    {
        QFETCH(QString, change);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        KySqlRunner runner(db);
        QVERIFY(runner.run(QStringLiteral("create table notes (id integer, body text)")));
        QVERIFY(runner.run(QStringLiteral("insert into notes values (1, 'first'), (2, 'second')")));
        const QString sql = QStringLiteral("select id, body from notes where id = ?");
        // The rows are a temporary and gone at the end of this line, so the statement is kept and
        // idle when the schema changes below.
        QCOMPARE(runner.select(sql, { 1 }).columnCount(), 2);
        QCOMPARE(heldStatements(db, sql).statements, 1);
        // A "*" may stand for other columns once the schema changed: such a statement
        // is not kept, and reads what the table holds then.
        const QString star = QStringLiteral("select * from notes where id = ?");
        QCOMPARE(runner.select(star, { 1 }).columnCount(), 2);
        QCOMPARE(heldStatements(db, star).statements, 0);

        // Adds the connection without opening it. The caller opens and closes it, and removes its
        // name once every handle is gone.
        const auto otherConnection = [&](const QString& name) {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            other.setDatabaseName(tdb.sqliteFilePath());
            return other;
        };
        // What "select *" must read for id 2, in the order of the table's columns; the branches
        // below adjust it to their change.
        QStringList expected { "2", "second" };
        if (change == QLatin1String("alter here")) {
            QVERIFY(runner.run(QStringLiteral("alter table notes add column mark text default 'm'")));
            // The default also fills rows that were there before, so the row with id 2 gains an
            // "m".
            expected << QStringLiteral("m");
        } else if (change == QLatin1String("alter elsewhere")) {
            {
                QSqlDatabase other = otherConnection(QStringLiteral("elsewhere"));
                QVERIFY(other.open());
                QVERIFY(TestSql::exec(other, QStringLiteral("alter table notes add column mark text default 'x'")));
                other.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("elsewhere"));
            expected << QStringLiteral("x");
        } else if (change == QLatin1String("drop")) {
            QVERIFY(runner.run(QStringLiteral("drop table notes")));
            // Fails as a statement prepared now fails.
            KySqlRows gone = runner.select(sql, { 2 });
            QVERIFY(!gone.ok());
            QVERIFY2(gone.errorText().contains(QLatin1String("no such table")), qPrintable(gone.errorText()));
            // The columns come back in the other order. The statement that names them must still
            // read 2 and second, while the one with the star reads second and 2.
            QVERIFY(runner.run(QStringLiteral("create table notes (body text, id integer)")));
            QVERIFY(runner.run(QStringLiteral("insert into notes values ('second', 2)")));
            expected = QStringList { "second", "2" };
        } else if (change == QLatin1String("reopen")) {
            // Closing ends every statement prepared on the connection, so after opening again the
            // same text has to be prepared anew and not taken from those kept before.
            db.close();
            QVERIFY(db.open());
        } else {
            // Each connection reads through its own statement what it can see.
            QSqlDatabase other = otherConnection(QStringLiteral("second"));
            QVERIFY(other.open());
            {
                // The scope ends the second runner before its connection is closed and removed.
                KySqlRunner second(other);
                QVERIFY(runner.transaction([&] {
                    if (!runner.run(QStringLiteral("update notes set body = 'changed' where id = 2")))
                        return false;
                    // Inside the transaction this connection reads its own change, while the other
                    // still reads what was committed. A statement shared by the two would give
                    // both the same answer.
                    KySqlRows mine = runner.select(sql, { 2 });
                    KySqlRows theirs = second.select(sql, { 2 });
                    return mine.next() && mine.text(1) == QLatin1String("changed") && theirs.next()
                        && theirs.text(1) == QLatin1String("second");
                }));
                // After the commit the other connection sees the change too. This text begins
                // differently from sql, so it is not counted in the check below.
                QCOMPARE(second.value(QStringLiteral("select body from notes where id = ?"), { 2 }).toString(),
                         QStringLiteral("changed"));
                QCOMPARE(heldStatements(other, sql).statements, 1);
            }
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("second"));
            expected = QStringList { "2", "changed" };
        }
        // Reads the row with id 2 as texts. A failure or a surplus row goes into the list as
        // words, so a failing comparison prints what went wrong.
        const auto readRow = [&](const QString& text) {
            KySqlRows rows = runner.select(text, { 2 });
            QStringList read;
            if (!rows.ok() || !rows.next())
                return QStringList { QStringLiteral("not read: ") + rows.errorText() };
            for (int column = 0; column < rows.columnCount(); ++column)
                read << rows.text(column);
            if (rows.next())
                read << QStringLiteral("a second row");
            return read;
        };
        // Only the case with two connections changes the body; in the others it is still "second",
        // wherever the column stands.
        const QString body = expected.contains(QLatin1String("changed")) ? QStringLiteral("changed")
                                                                          : QStringLiteral("second");
        QCOMPARE(readRow(sql), (QStringList { QStringLiteral("2"), body }));
        // Still one statement: whatever became of the one kept before the change, it does not stay
        // beside its successor.
        QCOMPARE(heldStatements(db, sql).statements, 1);
        QCOMPARE(readRow(star), expected);
        QCOMPARE(heldStatements(db, star).statements, 0);
    }

    // Only a "*" that may stand for other columns keeps a statement from being kept.
    void statementsWithStarsKept_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("kept");
        QTest::newRow("count(*)") << QStringLiteral("select count(*) from notes where id = ?") << 1;
        QTest::newRow("COUNT(*) twice") << QStringLiteral("select COUNT(*), Count(*) from notes where id = ?") << 1;
        // This star multiplies and stands for no columns, yet the statement is not kept: any star
        // outside count(*) is enough.
        QTest::newRow("a product") << QStringLiteral("select id * 2 from notes where id = ?") << 0;
        QTest::newRow("a table's columns") << QStringLiteral("select notes.* from notes where id = ?") << 0;
        // One harmless count(*) does not excuse the star after it.
        QTest::newRow("count(*) and *") << QStringLiteral("select count(*), * from notes where id = ?") << 0;
    }
    void statementsWithStarsKept()
    {
        QFETCH(QString, sql);
        QFETCH(int, kept);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        KySqlRunner runner(db);
        QVERIFY(runner.run(QStringLiteral("create table notes (id integer, body text)")));
        QVERIFY(runner.run(QStringLiteral("insert into notes values (1, 'first')")));
        {
            // The scope ends before the statements are counted, since one still in use would be
            // listed whether it is kept or not.
            KySqlRows rows = runner.select(sql, { 1 });
            QVERIFY(rows.ok());
            QVERIFY(rows.next());
        }
        QCOMPARE(heldStatements(db, sql).statements, kept);
    }

    void statementsAreCounted()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        KySqlRunner runner;
        // The counter is shared by all runners and goes on through the whole run, so the
        // difference is compared and not the number itself.
        const quint64 before = KySqlRunner::statementCount();
        runner.value(QStringLiteral("select count(*) from nuitems"));
        // Matches no row and still counts, as a statement counts for being run and not for what it
        // changes.
        QVERIFY(runner.run(QStringLiteral("update nuitems set name=name where uid=?"), { QStringLiteral("none") }));
        QCOMPARE(KySqlRunner::statementCount(), before + 2);
    }

};

MERIVON_TEST_GUILESS_MAIN(TestKySqlRunner)
#include "tst_kysqlrunner.moc"
