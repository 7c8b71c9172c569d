#include "stagedlistfixture.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/repeatingrowsbeside.h"
#include "models/stagedlistload.h"
#include "models/tasklistthreads.h"
#include "storage/dbhandler.h"
#include "storage/kydberrornotifier.h"
#include "storage/kylistids.h"
#include "storage/kylookupconnection.h"
#include "storage/kyschema.h"
#include "storage/kysideconnection.h"
#include "storage/kysqlrunner.h"
#include "storage/kytaskcolumns.h"
#include "storage/kyutcdates.h"
#include "storage/kywritebatch.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <cstdio>
#include <memory>

// Every connection beside the model's is opened by one unit, which answers with one
// rule whether such a connection sees what the model's connection sees: the look-ups
// beside a list, a list read in stages and the repeating tasks read beside it all go
// by that answer. It opens only the file the model's connection has open, and a
// change is refused once another file was renamed over that one.
class TestKySideConnection : public QObject
{
    Q_OBJECT

private:
    // What each place that may read beside db decided, and what the lists showed.
    struct Answers
    {
        bool sees = false;
        bool lookupsBeside = false;
        bool stagedBeside = false;
        bool repeatsBeside = false;
        QStringList wholeRows;
        QStringList stagedRows;
    };

    static QStringList names(const ActionModel& model)
    {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.index(row, KyTaskColumns::ColName).data().toString();
        names.sort();
        return names;
    }

    static TaskListParams everything()
    {
        return StagedListFixture::listParams(QString(KyListIds::ReviewEverything));
    }

    // Asked on db's own thread.
    static Answers answersOn(const QSqlDatabase& db)
    {
        Answers answers;
        answers.sees = KySideConnection::seesSameAs(db);
        answers.lookupsBeside = KyLookupConnection::of(db).connectionName() != db.connectionName();
        answers.repeatsBeside = RepeatingRowsBeside::pays(db);
        ActionModel whole(db, everything());
        answers.wholeRows = names(whole);
        ActionModel staged(db, everything(), ActionModel::Loading::InStages);
        answers.stagedBeside = staged.isLoading();
        if (StagedListFixture::waitUntilLoaded(staged))
            answers.stagedRows = names(staged);
        return answers;
    }

    static bool addTask(const QSqlDatabase& db, const QString& uid)
    {
        return TestSql::exec(db, QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) values (?, ?, ?)"),
                             { uid, uid, QString(KyListIds::Inbox) });
    }

    // A database of the program's own on a plain connection: in memory, or a file in
    // the rollback journal.
    static bool openPlain(const QString& name, const QString& path, const QString& journal)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open() || !TestSql::exec(db, QStringLiteral("pragma journal_mode = ") + journal))
            return false;
        DBHandler handler;
        if (!handler.createSQLiteTablesOnConnection(db) || !handler.preloadTablesOnConnection(db))
            return false;
        for (const QString& statement : KySchema::lookupIndexStatements()) {
            if (!TestSql::exec(db, statement))
                return false;
        }
        return KyUtcDates::ensure(db);
    }

    // Another Merivon file, with a task of its own, renamed over path (as programs that
    // keep files in step replace a file).
    static bool renameOver(const QString& path)
    {
        const QString other = path + QStringLiteral(".new");
        const QString name = QStringLiteral("OTHER-FILE");
        bool made = false;
        {
            DBHandler handler;
            made = handler.openSQLiteDatabase(name, other) && addTask(QSqlDatabase::database(name), "other file");
            QSqlDatabase::database(name).close();
        }
        QSqlDatabase::removeDatabase(name);
        return made && std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0;
    }

    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase() { RepeatingRowsBeside::setLeastTopId(0); }
    void init() { TestEnvironment::clearSettings(); }

    // One answer in every state of the model's connection, from every place that asks,
    // and a list read in stages shows what the same list read at once shows.
    void oneAnswerInEveryState_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("sees");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toUtf8() + ": ";
            QTest::newRow(d + "no transaction") << driver << "none" << true;
            QTest::newRow(d + "a QSqlDatabase transaction") << driver << "qt transaction" << false;
            QTest::newRow(d + "a runner transaction") << driver << "runner transaction" << false;
            QTest::newRow(d + "asked on another thread") << driver << "thread" << false;
        }
        QTest::newRow("sqlite: rollback journal") << "sqlite" << "delete" << false;
        QTest::newRow("sqlite: a file in memory") << "sqlite" << "memory" << false;
        QTest::newRow("sqlite: a file renamed over the open one") << "sqlite" << "renamed" << false;
    }
    void oneAnswerInEveryState()
    {
        QFETCH(QString, driver);
        QFETCH(QString, state);
        QFETCH(bool, sees);
        const bool plain = state == QLatin1String("delete") || state == QLatin1String("memory");
        TestDatabase tdb;
        const QString plainName = QStringLiteral("PLAIN");
        if (plain) {
            const QString path = state == QLatin1String("memory")
                ? QStringLiteral(":memory:")
                : TestEnvironment::instance()->makeFolder(QStringLiteral("plain")) + QStringLiteral("/p.mvl");
            QVERIFY(openPlain(plainName, path, state == QLatin1String("memory") ? QStringLiteral("memory") : state));
        } else {
            QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        }
        {
            QSqlDatabase db = plain ? QSqlDatabase::database(plainName) : tdb.db();
            for (const char* uid : { "first", "second", "third" })
                QVERIFY(addTask(db, QLatin1String(uid)));
            QStringList shown = { "first", "second", "third" };
            Answers answers;
            if (state == QLatin1String("qt transaction")) {
                QVERIFY(db.transaction());
                QVERIFY(addTask(db, "not committed"));
                answers = answersOn(db);
                QVERIFY(db.rollback());
                shown << "not committed";
            } else if (state == QLatin1String("runner transaction")) {
                KySqlRunner runner(db);
                QVERIFY(!runner.transaction([&] {
                    if (!runner.run(QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) values (?, ?, ?)"),
                                    { QStringLiteral("not committed"), QStringLiteral("not committed"),
                                      QString(KyListIds::Inbox) }))
                        return false;
                    answers = answersOn(db);
                    return false;
                }));
                shown << "not committed";
            } else if (state == QLatin1String("thread")) {
                // Only the questions: a connection is used on its own thread alone.
                QThread* thread = QThread::create([&] {
                    answers.sees = KySideConnection::seesSameAs(db);
                    answers.lookupsBeside = KyLookupConnection::of(db).connectionName() != db.connectionName();
                });
                thread->start();
                QVERIFY(thread->wait(10000));
                delete thread;
                QCOMPARE(answers.sees, sees);
                QCOMPARE(answers.lookupsBeside, false);
                return;
            } else {
                if (state == QLatin1String("renamed"))
                    QVERIFY(renameOver(tdb.sqliteFilePath()));
                answers = answersOn(db);
            }
            shown.sort();
            QCOMPARE(answers.sees, sees);
            QCOMPARE(answers.lookupsBeside, sees && driver == QLatin1String("sqlite"));
            QCOMPARE(answers.stagedBeside, sees);
            QCOMPARE(answers.repeatsBeside, sees);
            QCOMPARE(answers.wholeRows, shown);
            QCOMPARE(answers.stagedRows, shown);
            if (plain)
                db.close();
        }
        if (plain)
            QSqlDatabase::removeDatabase(plainName);
    }

    // A connection beside the model's writes nothing, and opens only the file the
    // model's has open: not one renamed over it since the settings were taken, and no
    // new one where the file went (a reader started after it would have left an empty
    // file at its path).
    void besideOnlyReadsTheModelsFile_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("sqlite") << "sqlite" << "";
        QTest::newRow("postgres") << "postgres" << "";
        QTest::newRow("sqlite: a file renamed over") << "sqlite" << "renamed";
        QTest::newRow("sqlite: the file removed") << "sqlite" << "removed";
    }
    void besideOnlyReadsTheModelsFile()
    {
        QFETCH(QString, driver);
        QFETCH(QString, meanwhile);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(addTask(db, "first"));
        const KySideConnection::Settings settings = KySideConnection::Settings::of(db);
        if (meanwhile == QLatin1String("renamed"))
            QVERIFY(renameOver(tdb.sqliteFilePath()));
        if (meanwhile == QLatin1String("removed"))
            QVERIFY(QFile::remove(tdb.sqliteFilePath()));

        // Opened on a thread of its own, as a list read in stages opens it.
        bool opened = false;
        bool wrote = true;
        QStringList read;
        QThread* thread = QThread::create([&] {
            KySideConnection side(settings, QStringLiteral("test"));
            opened = side.isOpen();
            if (!opened)
                return;
            read = TestSql::column(side.db(), QStringLiteral("select name from nuitems"));
            wrote = TestSql::exec(side.db(), QStringLiteral("insert into nuitems (uid, name) values ('beside', 'beside')"));
        });
        thread->start();
        QVERIFY(thread->wait(30000));
        delete thread;
        if (!meanwhile.isEmpty()) {
            QVERIFY(!opened);
            if (meanwhile == QLatin1String("removed"))
                QVERIFY(!QFileInfo::exists(tdb.sqliteFilePath()));
            return;
        }
        QVERIFY(opened);
        QCOMPARE(read, QStringList({ "first" }));
        QVERIFY(!wrote);
        QCOMPARE(TestSql::column(db, QStringLiteral("select name from nuitems")), QStringList({ "first" }));
    }

    // A change after another file was renamed over the open one is refused with a
    // message that says so: acknowledged, it would be in neither file. The lists go on
    // reading the file the program opened, and the file now at the path opens sound.
    void changeToAFileRenamedOverIsRefused_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("a write") << "write";
        QTest::newRow("a batch, the file replaced before its commit") << "batch";
        QTest::newRow("a statement of its own") << "run";
    }
    void changeToAFileRenamedOverIsRefused()
    {
        QFETCH(QString, write);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        const QString path = tdb.sqliteFilePath();
        QSqlDatabase db = tdb.db();
        KySqlRunner runner(db);
        const auto add = [&runner](const QString& uid) {
            return runner.write(QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) values (?, ?, ?)"),
                                { uid, uid, QString(KyListIds::Inbox) }, QStringLiteral("INSERT"),
                                QStringLiteral("nuitems"), uid);
        };
        QVERIFY(add(QStringLiteral("first")));

        QSignalSpy refused(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        bool written = true;
        QString error;
        if (write == QLatin1String("batch")) {
            KyWriteBatch batch(db);
            QVERIFY(batch.isOpen());
            QVERIFY(add(QStringLiteral("after")));
            QVERIFY(renameOver(path));
            written = batch.commit();
            error = batch.errorText();
        } else {
            QVERIFY(renameOver(path));
            written = write == QLatin1String("write")
                ? add(QStringLiteral("after"))
                : runner.run(QStringLiteral("update nuitems set name = ?"), { QStringLiteral("after") });
            error = runner.lastErrorText();
        }
        QVERIFY(!written);
        QVERIFY2(error.contains(QStringLiteral("moved, removed or replaced")), qPrintable(error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.first().first().toString(), error);

        ActionModel list(db, everything(), ActionModel::Loading::InStages);
        QVERIFY(StagedListFixture::waitUntilLoaded(list));
        QCOMPARE(names(list), QStringList({ "first" }));

        // The log the open file wrote stays at the path: emptied into that file, the
        // file now there reads without it.
        QCOMPARE(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
        const QString name = QStringLiteral("NOW-AT-PATH");
        {
            QSqlDatabase now = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            now.setDatabaseName(path);
            QVERIFY(now.open());
            QCOMPARE(TestSql::value(now, QStringLiteral("pragma quick_check")).toString(), QStringLiteral("ok"));
            QCOMPARE(TestSql::column(now, QStringLiteral("select name from nuitems")), QStringList({ "other file" }));
            now.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // A file moved away while open keeps every change made before: SQLite leaves the
    // log at the old path when a moved file closes, so it is emptied into the file
    // first, at the change refused for the move or when the connection closes.
    void fileMovedAwayKeepsWhatWasWritten_data()
    {
        QTest::addColumn<bool>("changeRefused");
        QTest::newRow("a change refused") << true;
        QTest::newRow("the database opened again") << false;
    }
    void fileMovedAwayKeepsWhatWasWritten()
    {
        QFETCH(bool, changeRefused);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        const QString path = tdb.sqliteFilePath();
        const QString movedTo = path + QStringLiteral(".moved");
        for (const char* uid : { "first", "second" })
            QVERIFY(addTask(tdb.db(), QLatin1String(uid)));
        QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
        QVERIFY(std::rename(QFile::encodeName(path).constData(), QFile::encodeName(movedTo).constData()) == 0);
        QVERIFY(!KySideConnection::movedText(tdb.db()).isEmpty());
        if (changeRefused) {
            QVERIFY(!KySqlRunner(tdb.db()).run(QStringLiteral("delete from nuitems")));
        } else {
            DBHandler handler;
            QVERIFY2(handler.createAndOpenMasterDBConnection(), qPrintable(handler.lastErrorText()));
            QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitems")).toInt(), 0);
        }
        const QString name = QStringLiteral("MOVED");
        {
            QSqlDatabase moved = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            moved.setDatabaseName(movedTo);
            QVERIFY(moved.open());
            QCOMPARE(TestSql::column(moved, QStringLiteral("select name from nuitems order by name")),
                     QStringList({ "first", "second" }));
            moved.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // A long list's rows and decorations are freed on a thread of their own once its
    // model goes, perhaps after the model's connection: a refused file's connection is
    // closed right after the window that showed it. Nothing holds the connection then.
    void refusedFileClosesWithNothingHoldingIt_data() { TestDatabase::addDriverColumn(); }
    void refusedFileClosesWithNothingHoldingIt()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(TestSql::exec(tdb.db(),
                              QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) "
                                             "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                             "select 'task-' || i, 'task ' || i, 'GLOBAL INBOX' from n")
                                  .arg(StagedListLoad::LongTaskTable)));
        auto list = std::make_unique<ActionModel>(tdb.db(), everything());
        QCOMPARE(list->rowCount(), StagedListLoad::LongTaskTable);

        // Every thread that frees lists is busy: the list's rows wait for one.
        QThreadPool* pool = TaskListThreads::pool();
        QSemaphore busy;
        QSemaphore goOn;
        const int threads = pool->maxThreadCount();
        for (int i = 0; i < threads; ++i) {
            pool->start([&] {
                busy.release();
                goOn.acquire();
            });
        }
        busy.acquire(threads);
        list.reset();
        QTest::failOnWarning(QRegularExpression(QStringLiteral("still in use")));
        DBHandler().closeMasterDBConnection();
        QVERIFY(!QSqlDatabase::contains(DBHandler::masterConnectionName()));
        goOn.release(threads);
        pool->waitForDone();
    }
};

MERIVON_TEST_MAIN(TestKySideConnection)
#include "tst_kysideconnection.moc"
