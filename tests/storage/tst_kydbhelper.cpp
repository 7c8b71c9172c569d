#include "testenvironment.h"
#include "testdatabase.h"
#include "testsql.h"

#include "storage/dbhandler.h"
#include "storage/kyclock.h"
#include "storage/kychangefeed.h"
#include "storage/kydbhelper.h"
#include "storage/kysqlrunner.h"

#include <QSignalSpy>
#include <QSqlError>

namespace {

struct LogRow
{
    QString changeType;
    QString table;
    QString uid;
    QString dts;
};

QList<LogRow> logRows(QSqlDatabase db)
{
    QList<LogRow> rows;
    for (const QVariantList& row :
         TestSql::rows(db, QStringLiteral("select changetype, tablename, uid, dts from nusynclog order by id")))
        rows.append({ row.at(0).toString(), row.at(1).toString(), row.at(2).toString(), row.at(3).toString() });
    return rows;
}

QString nastyText()
{
    return QStringLiteral("Ann's \"list\"; drop table nuitems; -- 100% \\ \\' '' ` %s ?:1 select * from nusync \n\tünïcødé ✓");
}

} // namespace

class TestKyDBHelper : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 1, 2), QTime(10, 0, 0), Qt::UTC));
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void runnersWorkOnMaster_data() { TestDatabase::addDriverColumn(); }
    void runnersWorkOnMaster()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(KyDBHelper::runSQLNoLog(QStringLiteral("insert into nuitems (uid, name) values ('t1', 'one')"), {},
                                        QStringLiteral("INSERT"), QStringLiteral("nuitems"), QStringLiteral("t1")));
        QCOMPARE(KyDBHelper::getValueFromSQL(QStringLiteral("select name from nuitems where uid = 't1'")).toString(),
                 QStringLiteral("one"));
        QVERIFY(!KyDBHelper::getValueFromSQL(QStringLiteral("select name from nuitems where uid = 'none'")).isValid());
        QVERIFY(!KyDBHelper::getValueFromSQL(QStringLiteral("select nothing from nowhere")).isValid());
        QVERIFY(!KyDBHelper::lastErrorText().isEmpty());
        QVERIFY(!KyDBHelper::runSQLNoLog(QStringLiteral("insert into nowhere values (1)"), {}, QStringLiteral("INSERT"),
                                         QStringLiteral("nuitems"), QStringLiteral("t2")));
        QVERIFY(logRows(tdb.db()).isEmpty());
    }

    // Both runners' writes reach the lists and counts through the change feed, with the
    // log row or without; a refused statement announces nothing.
    void writesAreAnnounced_data() { TestDatabase::addDriverColumn(); }
    void writesAreAnnounced()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSignalSpy changed(KyChangeFeed::instance(), &KyChangeFeed::changed);
        const QString insert = QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) values (?, ?, ?)");
        QVERIFY(KyDBHelper::runSQLNoLog(insert, { QStringLiteral("t1"), QStringLiteral("one"), QStringLiteral("GLOBAL INBOX") },
                                        QStringLiteral("INSERT"), QStringLiteral("nuitems"), QStringLiteral("t1")));
        QVERIFY(KyDBHelper::runSQLWithLog(insert, { QStringLiteral("t2"), QStringLiteral("two"), QStringLiteral("GLOBAL INBOX") },
                                          QStringLiteral("INSERT"), QStringLiteral("nuitems"), QStringLiteral("t2")));
        QVERIFY(!KyDBHelper::runSQLNoLog(QStringLiteral("update nowhere set x = ?"), { 1 }, QStringLiteral("UPDATE"),
                                         QStringLiteral("nuitems"), QStringLiteral("t1")));
        QCOMPARE(changed.count(), 2);
        QStringList tasks;
        for (const QList<QVariant>& signal : changed) {
            const KyChangeBatch batch = signal.first().value<KyChangeBatch>();
            QVERIFY(batch.touchesTasks());
            QCOMPARE(batch.projects(), QSet<QString>({ QStringLiteral("GLOBAL INBOX") }));
            tasks << batch.tasks();
        }
        QCOMPARE(tasks, QStringList({ QStringLiteral("t1"), QStringLiteral("t2") }));
        QCOMPARE(logRows(tdb.db()).size(), 1);
    }

    void changeLogFollowsOnlyRealChanges_data() { TestDatabase::addDriverColumn(); }
    void changeLogFollowsOnlyRealChanges()
    {
        MERIVON_TEST_DATABASE(tdb);
        const QString insert = QStringLiteral("insert into nuitems (uid, name) values (?, ?)");
        const QString update = QStringLiteral("update nuitems set name = ? where uid = ?");
        const QString uid = QStringLiteral("2026-01-02 10:00:00 000 +0000/host's");

        QVERIFY(KyDBHelper::runSQLWithLog(insert, { uid, QStringLiteral("a") }, QStringLiteral("INSERT"),
                                          QStringLiteral("nuitems"), uid));
        KyClock::advanceMSecs(1500);
        QVERIFY(KyDBHelper::runSQLWithLog(update, { QStringLiteral("b"), uid }, QStringLiteral("UPDATE"),
                                          QStringLiteral("nuitems"), uid));
        KyClock::advanceMSecs(60000);
        QVERIFY(KyDBHelper::runSQLWithLog(update, { QStringLiteral("c"), uid }, QStringLiteral("UPDATE"),
                                          QStringLiteral("nuitems"), uid));
        // No row changed, statement failed, empty table name, empty uid, unknown table: no log row.
        QVERIFY(KyDBHelper::runSQLWithLog(update, { QStringLiteral("d"), QStringLiteral("missing") },
                                          QStringLiteral("UPDATE"), QStringLiteral("nuitems"),
                                          QStringLiteral("missing")));
        QVERIFY(!KyDBHelper::runSQLWithLog(QStringLiteral("update nowhere set x = 1"), {}, QStringLiteral("UPDATE"),
                                           QStringLiteral("nuitems"), uid));
        QVERIFY(KyDBHelper::runSQLWithLog(update, { QStringLiteral("e"), uid }, QStringLiteral("UPDATE"),
                                          QString(), uid));
        QVERIFY(KyDBHelper::runSQLWithLog(update, { QStringLiteral("f"), uid }, QStringLiteral("UPDATE"),
                                          QStringLiteral("nuitems"), QString()));
        // A table name the log cannot record: the change is undone.
        QVERIFY(!KyDBHelper::runSQLWithLog(update, { QStringLiteral("g"), uid }, QStringLiteral("UPDATE"),
                                           QStringLiteral("nuitems; drop table nuitems"), uid));
        // The models' own log writer refuses an empty uid as well.
        QVERIFY(!KySqlRunner(tdb.db()).logChange(QStringLiteral("UPDATE"), QStringLiteral("nuitems"), QString()));

        const QList<LogRow> rows = logRows(tdb.db());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).changeType, QStringLiteral("INSERT"));
        QCOMPARE(rows.at(1).changeType, QStringLiteral("UPDATE"));
        QCOMPARE(rows.at(2).changeType, QStringLiteral("UPDATE"));
        for (const LogRow& row : rows) {
            QCOMPARE(row.table, QStringLiteral("nuitems"));
            QCOMPARE(row.uid, uid);
        }
        QCOMPARE(rows.at(0).dts, QStringLiteral("2026-01-02 10:00:00 +0000"));
        QCOMPARE(rows.at(1).dts, QStringLiteral("2026-01-02 10:00:01 +0000"));
        QCOMPARE(rows.at(2).dts, QStringLiteral("2026-01-02 10:01:01 +0000"));
        QCOMPARE(KyDBHelper::getValueFromSQL(QStringLiteral("select name from nuitems where uid = ?"), { uid }).toString(),
                 QStringLiteral("f"));
    }

    void deleteIsLoggedOnlyWhenARowWent_data() { TestDatabase::addDriverColumn(); }
    void deleteIsLoggedOnlyWhenARowWent()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(KyDBHelper::runSQLNoLog(QStringLiteral("insert into nuitemcontext (uid) values (?)"), { QStringLiteral("l1") },
                                        QStringLiteral("INSERT"), QStringLiteral("nuitemcontext"), QStringLiteral("l1")));
        const QString del = QStringLiteral("delete from nuitemcontext where uid = ?");
        QVERIFY(KyDBHelper::runSQLWithLog(del, { QStringLiteral("l1") }, QStringLiteral("DELETE"),
                                          QStringLiteral("nuitemcontext"), QStringLiteral("l1")));
        QVERIFY(KyDBHelper::runSQLWithLog(del, { QStringLiteral("l1") }, QStringLiteral("DELETE"),
                                          QStringLiteral("nuitemcontext"), QStringLiteral("l1")));
        const QList<LogRow> rows = logRows(tdb.db());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).changeType, QStringLiteral("DELETE"));
        QCOMPARE(rows.at(0).table, QStringLiteral("nuitemcontext"));
    }

    // A change that cannot reach the change log would never reach a sync partner.
    void failedLogInsertUndoesTheChange_data() { TestDatabase::addDriverColumn(); }
    void failedLogInsertUndoesTheChange()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("drop table nusynclog")));
        QVERIFY(!KyDBHelper::runSQLWithLog(QStringLiteral("insert into nuitems (uid) values (?)"), { QStringLiteral("k") },
                                           QStringLiteral("INSERT"), QStringLiteral("nuitems"), QStringLiteral("k")));
        QVERIFY(!KyDBHelper::lastErrorText().isEmpty());
        QCOMPARE(KyDBHelper::getValueFromSQL(QStringLiteral("select count(*) from nuitems")).toInt(), 0);
        QVERIFY(!KySqlRunner(tdb.db()).logChange(QStringLiteral("INSERT"), QStringLiteral("nuitems"), QStringLiteral("k")));
    }

    void awkwardTextRoundTrips_data() { TestDatabase::addDriverColumn(); }
    void awkwardTextRoundTrips()
    {
        MERIVON_TEST_DATABASE(tdb);
        const QString text = nastyText();
        QVERIFY(KyDBHelper::runSQLNoLog(QStringLiteral("insert into nuitems (uid, name, comment) values (?, ?, ?)"),
                                        { text, text, text }, QStringLiteral("INSERT"), QStringLiteral("nuitems"), text));
        QVERIFY(KyDBHelper::runSQLWithLog(QStringLiteral("update nuitems set task = ? where uid = ?"), { text, text },
                                          QStringLiteral("UPDATE"), QStringLiteral("nuitems"), text));
        QVERIFY(KySqlRunner(tdb.db()).logChange(QStringLiteral("DELETE"), QStringLiteral("nuprojects"), text));
        QCOMPARE(KyDBHelper::getValueFromSQL(QStringLiteral("select count(*) from nuitems where name = ?"), { text }).toInt(), 1);

        const QList<QVariantList> stored = TestSql::rows(tdb.db(), QStringLiteral("select uid, name, comment, task from nuitems"));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(stored.first().at(i).toString(), text);
        const QList<LogRow> rows = logRows(tdb.db());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).uid, text);
        QCOMPARE(rows.at(1).uid, text);
        QCOMPARE(KyDBHelper::getValueFromSQL(QStringLiteral("select count(*) from nuprojects")).toInt(), 3);

        // The sync-partner reset takes the same text as a plain value.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("insert into nusync (syncpartner) values (?)"), { text }));
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("insert into nusync (syncpartner) values ('other')")));
        DBHandler handler;
        QVERIFY(handler.resetSyncWithPartner(tdb.db(), text, nullptr));
        QCOMPARE(KyDBHelper::getValueFromSQL(QStringLiteral("select syncpartner from nusync")).toString(),
                 QStringLiteral("other"));
        QCOMPARE(KyDBHelper::getValueFromSQL(QStringLiteral("select count(*) from nusync")).toInt(), 1);
    }
};

MERIVON_TEST_MAIN(TestKyDBHelper)
#include "tst_kydbhelper.moc"
