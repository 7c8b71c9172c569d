// Names of any length store alike on both databases: contexts (new and
// renamed), projects and tasks. PostgreSQL limits a b-tree entry to about
// 2.7 KB, so its index on the context names is a hash index; a database made
// with the earlier b-tree gets the hash index when it is opened, and until then
// a name too long for it is refused in plain words.
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/importwriter.h"
#include "models/projectwriter.h"
#include "storage/dbhandler.h"
#include "storage/kydberrornotifier.h"
#include "storage/kysqlrunner.h"

#include <QRandomGenerator>
#include <QSignalSpy>

namespace {

QString indexMethod(QSqlDatabase db)
{
    return TestSql::value(db, QStringLiteral("select a.amname from pg_class c join pg_am a on a.oid = c.relam "
                                             "where c.oid = to_regclass('nucontexts_subject')"))
        .toString();
}

const char* const kTooLong = "The text is too long for the database to store.";

// Letters in no pattern a server could compress below its limit, from `first` on.
QString scrambled(int length, char16_t first, int letters, quint32 seed)
{
    QRandomGenerator random(seed);
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text += QChar(char16_t(first + random.bounded(letters)));
    return text;
}

} // namespace

class TestLongNames : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }

    void namesOfAnyLengthStore_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("name");
        for (const QString& driver : TestDatabase::drivers()) {
            // Just over what a b-tree entry of PostgreSQL holds, in one-byte and in two-byte
            // characters, and far over it.
            QTest::addRow("%s, 2.8 KB", qPrintable(driver)) << driver << scrambled(2800, u'a', 26, 1);
            QTest::addRow("%s, 3 KB of two-byte letters", qPrintable(driver))
                << driver << scrambled(1500, 0xC0, 0x3F, 2);
            QTest::addRow("%s, 100 KB", qPrintable(driver))
                << driver << scrambled(100000, u'a', 26, 4);
        }
    }
    void namesOfAnyLengthStore()
    {
        QFETCH(QString, name);
        MERIVON_TEST_DATABASE(tdb);
        QSignalSpy refused(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        KySqlRunner runner(tdb.db());
        ProjectWriter projects(runner);
        const QString context = projects.insertRow(QStringLiteral("C"), name, QString());
        QVERIFY2(!context.isEmpty(), qPrintable(projects.lastErrorText()));
        const QString renamed = QStringLiteral("@") + name;
        const QString other = projects.insertRow(QStringLiteral("C"), QStringLiteral("Errands"), QString());
        QVERIFY(projects.renameContext(other, renamed));
        const QString project = projects.insertRow(QStringLiteral("P"), name, QString());
        QVERIFY2(!project.isEmpty(), qPrintable(projects.lastErrorText()));
        ImportWriter tasks;
        ImportWriter::Task task;
        task.name = name;
        const QString taskUid = tasks.addTask(task);
        QVERIFY(!taskUid.isEmpty());
        QCOMPARE(refused.count(), 0);

        const QString subject = QStringLiteral("select subject from nucontexts where uid = ?");
        QCOMPARE(TestSql::value(tdb.db(), subject, { context }).toString(), name);
        QCOMPARE(TestSql::value(tdb.db(), subject, { other }).toString(), renamed);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select name from nuprojects where uid = ?"), { project })
                     .toString(),
                 name);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select name from nuitems where uid = ?"), { taskUid })
                     .toString(),
                 name);
    }

    // A database loaded from the earlier schema file: refused in plain words
    // while it has the b-tree, stored once it was opened again.
    void anEarlierServerDatabaseGetsTheIndexOnOpen()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "postgres");
        QCOMPARE(indexMethod(tdb.db()), QStringLiteral("hash"));
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("drop index nucontexts_subject")));
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("create index nucontexts_subject on nucontexts (subject)")));
        const QString name = scrambled(3000, u'a', 26, 3);
        {
            QSignalSpy refused(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
            ProjectWriter projects{ KySqlRunner(tdb.db()) };
            QVERIFY(projects.insertRow(QStringLiteral("C"), name, QString()).isEmpty());
            QCOMPARE(projects.lastErrorText(), QString::fromLatin1(kTooLong));
            QCOMPARE(refused.count(), 1);
            QCOMPARE(refused.first().first().toString(), QString::fromLatin1(kTooLong));
        }

        DBHandler handler;
        QVERIFY2(handler.createAndOpenMasterDBConnection(), qPrintable(handler.lastErrorText()));
        QCOMPARE(indexMethod(tdb.db()), QStringLiteral("hash"));
        ProjectWriter projects{ KySqlRunner(tdb.db()) };
        const QString uid = projects.insertRow(QStringLiteral("C"), name, QString());
        QVERIFY2(!uid.isEmpty(), qPrintable(projects.lastErrorText()));
        // Opening again leaves the hash index as it is.
        QVERIFY2(handler.createAndOpenMasterDBConnection(), qPrintable(handler.lastErrorText()));
        QCOMPARE(indexMethod(tdb.db()), QStringLiteral("hash"));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nucontexts where subject = ?"), { name })
                     .toInt(),
                 1);
    }
};

MERIVON_TEST_MAIN(TestLongNames)
#include "tst_longnames.moc"
