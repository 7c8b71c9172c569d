/*
 * Makes an SQLite file with one broken page and checks what a read that runs into it, and the
 * writes after it, report. A helper builds and damages the file through a connection that is gone
 * before a test opens the path under another name. Each test on that file keeps its bytes from
 * before the open and compares them after the refused writes, so a write that slipped through
 * would show. A signal spy on the shared notifier counts the failures told, while the row cursor
 * and the runner give the texts. A sound in-memory read is the counterpart: same loop, no failure.
 */
#include "testenvironment.h"
#include "testsql.h"

#include "storage/kydberrornotifier.h"
#include "storage/kysideconnection.h"
#include "storage/kysqlrunner.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QThread>

// A read that fails is a failure, told to the window, never a short or empty
// list: also when the statement starts well and a damaged page is met halfway.
class TestFailedReads : public QObject
{
    Q_OBJECT

private:
    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A table of 400 rows over many pages, then one page in its middle
    // overwritten. The root page stays sound, so the statement starts.
    static QString damagedFile(QString* error)
    {
        const QString path = TestEnvironment::instance()->makeFolder(QStringLiteral("halfway"))
            + QStringLiteral("/rows.db");
        int pageSize = 0;
        int victim = 0;
        {
            // The handle lives in its own block because removeDatabase() must run after the last
            // QSqlDatabase copy is gone; otherwise Qt warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("MAKE"));
            db.setDatabaseName(path);
            if (!db.open()) {
                *error = QStringLiteral("cannot make the file");
                return QString();
            }
            TestSql::exec(db, QStringLiteral("create table notes (id integer primary key, body text)"));
            // One transaction for all the rows; without it each insert would commit, and sync the
            // file, by itself.
            db.transaction();
            for (int i = 0; i < 400; ++i)
                TestSql::exec(db, QStringLiteral("insert into notes (body) values (?)"), { QString(300, QLatin1Char('n')) });
            db.commit();
            pageSize = TestSql::value(db, QStringLiteral("pragma page_size")).toInt();
            const int pages = TestSql::value(db, QStringLiteral("pragma page_count")).toInt();
            // With 4096-byte pages about 13 rows fit on one, so 400 rows take some 31 leaf pages,
            // 33 pages in all, and the victim is page 16.
            victim = pages / 2;
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("MAKE"));
        QFile file(path);
        // SQLite numbers pages from 1, hence the minus one: page 16 starts at byte 61440. Pages 1
        // and 2 hold the schema and the table's root, so a victim below 3 is turned down. No valid
        // b-tree page begins with the byte written, so SQLite rejects the page when the scan gets
        // there.
        if (pageSize <= 0 || victim < 3 || !file.open(QIODevice::ReadWrite) || !file.seek(qint64(victim - 1) * pageSize)
            || file.write(QByteArray(pageSize, '\x5c')) != pageSize) {
            *error = QStringLiteral("cannot damage the file");
            return QString();
        }
        return path;
    }

private slots:
    void damagedPageHalfwayFailsTheRead_data()
    {
        QTest::addColumn<bool>("watched");
        QTest::newRow("connection in use") << true;
        QTest::newRow("connection being checked") << false;
    }
    void damagedPageHalfwayFailsTheRead()
    {
        QFETCH(bool, watched);
        QString error;
        const QString path = damagedFile(&error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        const QString name = QStringLiteral("DAMAGED");
        const QByteArray before = fileBytes(path);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            KyDBErrorNotifier::instance()->setReportsReadsOn(name, watched);
            // The spy has to exist before the select, as it counts only signals sent after its
            // creation.
            QSignalSpy failures(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::readFailed);

            KySqlRunner runner(db);
            // Ordering by the integer primary key walks the table in its stored order without a
            // sort. Rows come out as their pages are read, so the select itself succeeds; a sort
            // would read the whole table first and fail at the start.
            KySqlRows rows = runner.select(QStringLiteral("select id, body from notes order by id"));
            QVERIFY(rows.ok());
            int read = 0;
            // The loop ends in the same way at the last row and at a failure; only ok() and
            // errorText() afterwards tell which it was.
            while (rows.next())
                ++read;
            QVERIFY(read < 400);
            QVERIFY(!rows.ok());
            QVERIFY2(rows.errorText().contains(QStringLiteral("malformed")), qPrintable(rows.errorText()));
            // The read says what the write after it says: which file is damaged, and what to do.
            for (const QString& part : { path, QStringLiteral("is damaged"), QStringLiteral("backup"),
                                         QStringLiteral(".recover") })
                QVERIFY2(rows.errorText().contains(part), qPrintable(rows.errorText()));
            QCOMPARE(failures.count(), watched ? 1 : 0);
            if (watched)
                QCOMPARE(failures.first().first().toString(), rows.errorText());

            // Nothing more is written into the damaged file, and the refusal says why and
            // what to do.
            QVERIFY(!runner.run(QStringLiteral("insert into notes (body) values (?)"), { QStringLiteral("more") }));
            QVERIFY2(runner.lastErrorText().contains(QStringLiteral("is damaged")), qPrintable(runner.lastErrorText()));
            QVERIFY2(runner.lastErrorText().contains(QStringLiteral("backup")), qPrintable(runner.lastErrorText()));
            // Text about a readonly database would hide the damage as the cause.
            QVERIFY2(!runner.lastErrorText().contains(QStringLiteral("readonly")), qPrintable(runner.lastErrorText()));
            // So is every write after it.
            QVERIFY(!runner.run(QStringLiteral("insert into notes (body) values (?)"), { QStringLiteral("more") }));
            QVERIFY2(runner.lastErrorText().contains(QStringLiteral("is damaged")), qPrintable(runner.lastErrorText()));
            QCOMPARE(fileBytes(path), before);

            // A statement refused outright is told the same way.
            QVERIFY(!runner.select(QStringLiteral("select body from no_such_table")).ok());
            // The count runs on from the first read: one for the damaged page, one for the missing
            // table. The refused writes in between add nothing to it.
            QCOMPARE(failures.count(), watched ? 2 : 0);
            // The notifier outlives this test, so the setting for this name is taken back.
            KyDBErrorNotifier::instance()->setReportsReadsOn(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // A damaged page met beside the model's connection (by a list read in stages on a
    // thread of its own, or by the look-ups beside a list) holds the model's writes
    // just as one met on the model's connection does.
    void damagedPageBesideHoldsTheModelsWrites_data()
    {
        QTest::addColumn<bool>("ownThread");
        QTest::newRow("on the model's thread") << false;
        QTest::newRow("on a thread of its own") << true;
    }
    void damagedPageBesideHoldsTheModelsWrites()
    {
        QFETCH(bool, ownThread);
        QString error;
        const QString path = damagedFile(&error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        const QString name = QStringLiteral("MODEL");
        const QByteArray before = fileBytes(path);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            // Taken here, on the thread that owns db, since Qt allows a connection to be used only
            // on the thread that created it. The lambda carries just these settings and opens its
            // own connection where it runs.
            const KySideConnection::Settings settings = KySideConnection::Settings::of(db);
            QString failure;
            const auto readBeside = [&] {
                KySideConnection side(settings, QStringLiteral("reads"));
                // The runner is a temporary and is gone after this line, while the rows are still
                // read from.
                KySqlRows rows = KySqlRunner(side.db()).select(QStringLiteral("select id, body from notes order by id"));
                while (rows.next()) {
                }
                failure = rows.errorText();
            };
            if (ownThread) {
                QThread* thread = QThread::create(readBeside);
                thread->start();
                // Waiting comes before the thread is deleted and before failure is read: the
                // lambda writes that string through a reference, and it is settled only once the
                // thread has ended.
                QVERIFY(thread->wait(30000));
                delete thread;
            } else {
                readBeside();
            }
            QVERIFY2(failure.contains(QStringLiteral("malformed")), qPrintable(failure));

            // This runner has not read the notes table itself, so its refusal can only come from
            // the damage the side connection met.
            KySqlRunner runner(db);
            // The second attempt shows that the refusal lasts and is not used up by the first.
            for (int attempt = 0; attempt < 2; ++attempt) {
                QVERIFY(!runner.run(QStringLiteral("insert into notes (body) values (?)"), { QStringLiteral("more") }));
                QVERIFY2(runner.lastErrorText().contains(QStringLiteral("is damaged")),
                         qPrintable(runner.lastErrorText()));
                QVERIFY2(!runner.lastErrorText().contains(QStringLiteral("readonly")),
                         qPrintable(runner.lastErrorText()));
            }
            QCOMPARE(fileBytes(path), before);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // Rows read to their end are a success, and nothing is told.
    void soundReadReportsNothing()
    {
        const QString name = QStringLiteral("SOUND");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(db.open());
            KyDBErrorNotifier::instance()->setReportsReadsOn(name, true);
            QSignalSpy failures(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::readFailed);
            KySqlRunner runner(db);
            KySqlRows rows = runner.select(QStringLiteral("select 1 union all select 2"));
            int read = 0;
            while (rows.next())
                ++read;
            QCOMPARE(read, 2);
            // Here next() returned false because the rows ran out, and that must leave ok() true.
            QVERIFY(rows.ok());
            QVERIFY(rows.errorText().isEmpty());
            QCOMPARE(failures.count(), 0);
            KyDBErrorNotifier::instance()->setReportsReadsOn(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};

MERIVON_TEST_MAIN(TestFailedReads)
#include "tst_failedreads.moc"
