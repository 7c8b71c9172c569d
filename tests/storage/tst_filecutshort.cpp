// TEST_TIMEOUT: 300
// A database file cut short under the program, as a copy over it does first (it
// empties the file) or a tool that shortens it: no connection of the program takes the
// emptied file for a new database and removes the write-ahead log, no change is
// reported saved into what is left, and a long list read meanwhile ends with a message,
// never with the program killed by the pages missing under it. A file another program
// is lengthening (its checkpoint writes the page that counts the new pages first) is
// not cut short.

#include "otherconnection.h"
#include "stagedlistfixture.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/listcountsbeside.h"
#include "models/tasklistthreads.h"
#include "models/taskrowdecorations.h"
#include "storage/dbhandler.h"
#include "storage/kydberrornotifier.h"
#include "storage/kydebug.h"
#include "storage/kylistids.h"
#include "storage/kylookupconnection.h"
#include "storage/kysideconnection.h"
#include "storage/kysqlrunner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <optional>

#include <unistd.h>

namespace {

const char* const kChildVariable = "MERIVON_CUT_SHORT_CHILD";

bool runningAsChild()
{
    return qEnvironmentVariableIsSet(kChildVariable);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Shortens the file by its path, as another program does: a descriptor of this
// process opened on it and closed again would drop the locks SQLite holds on it here.
bool cutTo(const QString& path, qint64 size)
{
    return ::truncate(QFile::encodeName(path).constData(), size) == 0;
}

bool addTasks(const QSqlDatabase& db, const QString& prefix, int count)
{
    return TestSql::exec(db,
                         QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) "
                                        "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                        "select ? || i, ? || i || ' ' || substr(hex(zeroblob(200)), 1, 300), ? from n")
                             .arg(count),
                         { prefix, prefix, QString(KyListIds::Inbox) });
}

bool addOne(KySqlRunner& runner, const QString& uid)
{
    return runner.write(QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) values (?, ?, ?)"),
                        { uid, uid, QString(KyListIds::Inbox) }, QStringLiteral("INSERT"), QStringLiteral("nuitems"),
                        uid);
}

// Another program at the file (tests/storage/filetamper.cpp): its output, trimmed;
// ok tells whether it did what it was asked.
QByteArray otherProgram(const QStringList& args, bool* ok = nullptr)
{
    QProcess other;
    other.start(QStringLiteral(MERIVON_FILETAMPER), args);
    const bool done = other.waitForFinished(120000) && other.exitStatus() == QProcess::NormalExit
        && other.exitCode() == 0;
    if (ok)
        *ok = done;
    if (!done)
        qWarning() << "filetamper" << args << other.readAllStandardError();
    return other.readAllStandardOutput().trimmed();
}

// Closes the model's connection as the program does when it lets the database go.
void closeModelConnection()
{
    const QString name = DBHandler::masterConnectionName();
    KySqlRunner::forgetConnection(name);
    QSqlDatabase master = QSqlDatabase::database(name, false);
    master.close();
}

// A connection of the program's own to the file, opened as its model's connection is,
// and closed as the program lets one go.
class OwnConnection
{
public:
    explicit OwnConnection(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setDatabaseName(path);
        db.open();
    }
    ~OwnConnection()
    {
        close();
        QSqlDatabase::removeDatabase(name());
    }
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;

    static QString name() { return QStringLiteral("own reader"); }
    QSqlDatabase db() const { return QSqlDatabase::database(name(), false); }
    void close()
    {
        KySqlRunner::forgetConnection(name());
        QSqlDatabase::database(name(), false).close();
    }
};

bool otherProgramDoes(const QStringList& args)
{
    bool ok = false;
    otherProgram(args, &ok);
    return ok;
}

// The file's bytes, told by their hash, read by another program.
QByteArray bytesOf(const QString& path)
{
    return otherProgram({ QStringLiteral("hash"), path });
}

// Holds the threads that decorate a long list's rows at their next statement, once
// each has read its file (its pages are then in reach), until released. The
// statements are seen in the program's trace, which is switched on for this.
class DecoratorsHeld
{
public:
    DecoratorsHeld()
    {
        s_held.store(this);
        KyDebug::setGloballyEnabled(true);
        m_previous = qInstallMessageHandler(&DecoratorsHeld::message);
    }
    ~DecoratorsHeld()
    {
        release();
        qInstallMessageHandler(m_previous);
        KyDebug::setGloballyEnabled(false);
        s_held.store(nullptr);
    }

    // Waits until a decorating thread is held.
    bool waitHeld()
    {
        QMutexLocker lock(&m_mutex);
        while (m_threadsHeld == 0) {
            if (!m_changed.wait(&m_mutex, QDeadlineTimer(60000)))
                return false;
        }
        return true;
    }

    void release()
    {
        QMutexLocker lock(&m_mutex);
        m_holding = false;
        m_changed.wakeAll();
    }

private:
    static void message(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        DecoratorsHeld* held = s_held.load();
        if (type != QtDebugMsg) {
            if (held && held->m_previous)
                held->m_previous(type, context, text);
            return;
        }
        // The trace itself is left out of the test's output.
        if (!held || QThread::currentThread() == qApp->thread() || !text.startsWith(QLatin1String("SQL:")))
            return;
        // A thread that read the attachments of rows decorates them.
        thread_local bool decorating = false;
        if (decorating) {
            QMutexLocker lock(&held->m_mutex);
            if (held->m_holding) {
                ++held->m_threadsHeld;
                held->m_changed.wakeAll();
                while (held->m_holding)
                    held->m_changed.wait(&held->m_mutex);
            }
        }
        if (text.contains(QLatin1String("nuattachments")))
            decorating = true;
    }

    static inline std::atomic<DecoratorsHeld*> s_held { nullptr };
    QtMessageHandler m_previous = nullptr;
    QMutex m_mutex;
    QWaitCondition m_changed;
    bool m_holding = true;
    int m_threadsHeld = 0;
};

} // namespace

class TestFileCutShort : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }
    void cleanup() { TaskListThreads::pool()->waitForDone(); }

    // Cut short while open: whatever reads the file beside the model's connection leaves
    // the log as it is, and the next change is refused and told, not reported saved.
    void changeToAFileCutShortIsRefused_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<bool>("emptied");
        for (const char* reader : { "a connection beside", "the date bar's counts" }) {
            QTest::addRow("%s, emptied", reader) << reader << true;
            QTest::addRow("%s, cut to half", reader) << reader << false;
        }
    }
    void changeToAFileCutShortIsRefused()
    {
        QFETCH(QString, reader);
        QFETCH(bool, emptied);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        const QString path = tdb.sqliteFilePath();
        const QString log = path + QStringLiteral("-wal");
        QVERIFY(addTasks(db, QStringLiteral("kept-"), 2000));
        QVERIFY(TestSql::exec(db, QStringLiteral("pragma wal_checkpoint(truncate)")));
        // The last changes are in the log alone.
        QVERIFY(addTasks(db, QStringLiteral("latest-"), 20));
        const QByteArray logBytes = fileBytes(log);
        QVERIFY(!logBytes.isEmpty());
        const qint64 cut = emptied ? 0 : QFileInfo(path).size() / 2;
        QVERIFY(cut < QFileInfo(path).size());
        QVERIFY(cutTo(path, cut));

        if (reader == QLatin1String("a connection beside")) {
            KySideConnection side(KySideConnection::Settings::of(db), QStringLiteral("reader"));
            const bool opened = side.isOpen();
            if (opened)
                KySqlRunner(side.db()).value(QStringLiteral("select count(*) from nuitems"));
            QCOMPARE(fileBytes(log), logBytes);
            QVERIFY(!opened);
        } else {
            ListCountsBeside counts;
            QSignalSpy counted(&counts, &ListCountsBeside::counted);
            counts.count(db, { StagedListFixture::listParams(QString(KyListIds::Inbox)) });
            QTRY_VERIFY_WITH_TIMEOUT(!counts.isCounting(), 30000);
        }
        QCOMPARE(fileBytes(log), logBytes);

        QSignalSpy refused(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        KySqlRunner runner(db);
        QVERIFY(!addOne(runner, QStringLiteral("after")));
        const QString error = runner.lastErrorText();
        QVERIFY2(error.contains(QStringLiteral("cut short")), qPrintable(error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.first().first().toString(), error);
        // Nothing went into the file or the log.
        QCOMPARE(QFileInfo(path).size(), cut);
        QCOMPARE(fileBytes(log), logBytes);
    }

    // Emptied after a connection beside was opened on it and before that connection's first
    // read (as a long list's decorating threads open theirs, then wait for rows): the read
    // fails with the message that says so, and the log, with the last committed change, is
    // left as it is, also once the database is let go. So for the look-ups' connection kept
    // beside the model's.
    void firstReadAfterTheFileWasEmptiedLeavesTheLog_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::newRow("a connection beside, not read yet") << QStringLiteral("beside");
        QTest::newRow("a connection of its own, not read yet") << QStringLiteral("own");
        QTest::newRow("the look-ups' connection") << QStringLiteral("look-ups");
    }
    void firstReadAfterTheFileWasEmptiedLeavesTheLog()
    {
        QFETCH(QString, reader);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        const QString path = tdb.sqliteFilePath();
        const QString log = path + QStringLiteral("-wal");
        QVERIFY(addTasks(db, QStringLiteral("kept-"), 2000));
        QVERIFY(TestSql::exec(db, QStringLiteral("pragma wal_checkpoint(truncate)")));
        KySqlRunner runner(db);
        QVERIFY(addOne(runner, QStringLiteral("latest")));
        std::unique_ptr<KySideConnection> side;
        std::optional<OwnConnection> own;
        QSqlDatabase readerDb = db;
        if (reader == QLatin1String("look-ups")) {
            QVERIFY(KyLookupConnection::of(db).connectionName() != db.connectionName());
        } else if (reader == QLatin1String("beside")) {
            side = std::make_unique<KySideConnection>(KySideConnection::Settings::of(db), QStringLiteral("rows"));
            QVERIFY(side->isOpen());
            readerDb = side->db();
        } else {
            own.emplace(path);
            QVERIFY(own->db().isOpen());
            readerDb = own->db();
        }
        {
            // Another program's change, committed into the log alone: no connection of the
            // program answers a read from the pages it keeps.
            OtherConnection other(tdb, QStringLiteral("other program"));
            QVERIFY2(other.isOpen(), qPrintable(other.errorText()));
            QVERIFY(TestSql::exec(other.db(), QStringLiteral("update nuitems set name = 'renamed' where uid = 'latest'")));
        }
        const QByteArray logBytes = bytesOf(log);
        QVERIFY(!logBytes.isEmpty());
        QVERIFY(logBytes != "missing");
        QVERIFY(otherProgramDoes({ QStringLiteral("cut"), path, QStringLiteral("0") }));

        const QStringList tasks { QStringLiteral("kept-1"), QStringLiteral("latest") };
        const QStringList projects { QString(KyListIds::Inbox) };
        TaskRowDecorations decorations(readerDb);
        QVERIFY(!(reader == QLatin1String("look-ups") ? decorations.load(tasks, projects)
                                                      : decorations.add(tasks, projects)));
        QVERIFY2(decorations.failureText().contains(QStringLiteral("cut short")), qPrintable(decorations.failureText()));
        QCOMPARE(bytesOf(log), logBytes);
        // Let go, the program's connections fold nothing of the log into what is left.
        closeModelConnection();
        if (own)
            own->close();
        QCOMPARE(bytesOf(log), logBytes);
        QCOMPARE(QFileInfo(path).size(), 0);
    }

    // Another program lengthens the file, as its checkpoint of a large log does: the page
    // that counts the new pages is written first, and the file is short until the rest
    // is. Changes go in meanwhile and after, and a connection beside opens and reads. A
    // file cut short is refused, and stays refused once a whole copy is put in its place.
    void aFileBeingLengthenedTakesChangesACutOneDoesNot_data()
    {
        QTest::addColumn<QString>("other");
        QTest::newRow("checkpoint, paused where the file is short") << QStringLiteral("checkpoint");
        QTest::newRow("cut to half") << QStringLiteral("cut");
        QTest::newRow("emptied, then a whole copy put in its place") << QStringLiteral("emptied and put back");
    }
    void aFileBeingLengthenedTakesChangesACutOneDoesNot()
    {
        QFETCH(QString, other);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        const QString path = tdb.sqliteFilePath();
        const QString log = path + QStringLiteral("-wal");
        QVERIFY(addTasks(db, QStringLiteral("kept-"), 1000));
        QVERIFY(TestSql::exec(db, QStringLiteral("pragma wal_checkpoint(truncate)")));
        const qint64 length = QFileInfo(path).size();
        KySqlRunner runner(db);
        // The program's last change saw the file whole.
        QVERIFY(addOne(runner, QStringLiteral("seen")));
        // The log holds more pages than the file: copying it in lengthens the file.
        QVERIFY(addTasks(db, QStringLiteral("grown-"), 1000));
        const auto saved = [&db](const QString& uid) {
            return TestSql::value(db, QStringLiteral("select count(*) from nuitems where uid=?"), { uid }).toInt() == 1;
        };

        if (other == QLatin1String("checkpoint")) {
            QProcess checkpointer;
            checkpointer.start(QStringLiteral(MERIVON_FILETAMPER),
                               { QStringLiteral("checkpoint"), path, QStringLiteral("wait") });
            QByteArray said;
            const auto says = [&](const char* what) {
                said += checkpointer.readAllStandardOutput();
                return said.split('\n').contains(what);
            };
            QTRY_VERIFY_WITH_TIMEOUT(says("short") || checkpointer.state() == QProcess::NotRunning, 60000);
            QVERIFY2(says("short"), checkpointer.readAllStandardError().constData());
            QCOMPARE(QFileInfo(path).size(), length);

            QSignalSpy refused(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
            QVERIFY2(addOne(runner, QStringLiteral("during")), qPrintable(runner.lastErrorText()));
            {
                KySideConnection side(KySideConnection::Settings::of(db), QStringLiteral("reader"));
                QVERIFY(side.isOpen());
                bool read = false;
                const int tasks = KySqlRunner(side.db()).value(QStringLiteral("select count(*) from nuitems "
                                                                              "where uid like 'grown-%'"),
                                                               {}, &read).toInt();
                QVERIFY(read);
                QCOMPARE(tasks, 1000);
            }
            QCOMPARE(refused.count(), 0);
            checkpointer.write("go\n");
            QTRY_VERIFY_WITH_TIMEOUT(says("whole") || checkpointer.state() == QProcess::NotRunning, 60000);
            QVERIFY2(says("whole"), checkpointer.readAllStandardError().constData());
            QTRY_VERIFY_WITH_TIMEOUT(checkpointer.state() == QProcess::NotRunning, 60000);
            QCOMPARE(checkpointer.exitStatus(), QProcess::NormalExit);
            QCOMPARE(checkpointer.exitCode(), 0);
            QVERIFY(QFileInfo(path).size() > length);
            // Nothing of it holds the changes after.
            QVERIFY2(addOne(runner, QStringLiteral("after")), qPrintable(runner.lastErrorText()));
            QVERIFY(saved(QStringLiteral("during")));
            QVERIFY(saved(QStringLiteral("after")));
            QCOMPARE(TestSql::value(db, QStringLiteral("pragma quick_check")).toString(), QStringLiteral("ok"));
            return;
        }

        const QString scratch = TestEnvironment::instance()->makeFolder(QStringLiteral("other-program"));
        const QString backup = QDir(scratch).filePath(QStringLiteral("backup.mvl"));
        const bool putBack = other == QLatin1String("emptied and put back");
        if (putBack)
            QVERIFY(otherProgramDoes({ QStringLiteral("put"), path, backup }));
        const QByteArray logBytes = bytesOf(log);
        QVERIFY(otherProgramDoes({ QStringLiteral("cut"), path, QString::number(putBack ? 0 : length / 2) }));
        QVERIFY(!addOne(runner, QStringLiteral("after cut")));
        QVERIFY2(runner.lastErrorText().contains(QStringLiteral("cut short")), qPrintable(runner.lastErrorText()));
        if (putBack) {
            // Whole again, but not the file the log belongs to: nothing of the log goes in.
            QVERIFY(otherProgramDoes({ QStringLiteral("put"), backup, path }));
            QVERIFY(!addOne(runner, QStringLiteral("after copy")));
            QVERIFY2(runner.lastErrorText().contains(QStringLiteral("cut short")), qPrintable(runner.lastErrorText()));
            QCOMPARE(bytesOf(path), bytesOf(backup));
        }
        const QByteArray fileBytes = bytesOf(path);
        QCOMPARE(bytesOf(log), logBytes);
        // Let go, the model's connection folds nothing of the log into the file.
        closeModelConnection();
        QCOMPARE(bytesOf(log), logBytes);
        QCOMPARE(bytesOf(path), fileBytes);
        if (!putBack)
            QCOMPARE(QFileInfo(path).size(), length / 2);
    }

    // An emptied file with its log beside (the program ended while the file was cut
    // short) is not taken for a new database: SQLite would remove the log.
    void emptiedFileBesideItsLogIsRefusedAtOpen()
    {
        const QString path = TestEnvironment::instance()->makeFolder(QStringLiteral("emptied"))
            + QStringLiteral("/e.mvl");
        const QString log = path + QStringLiteral("-wal");
        QSettings settings;
        settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
        settings.setValue(QStringLiteral("prefDBServerAddress"), path);
        settings.setValue(QStringLiteral("prefDBDatabaseName"), path);
        settings.sync();
        const QString kept = path + QStringLiteral(".log-kept");
        {
            DBHandler handler;
            QVERIFY2(handler.createAndOpenMasterDBConnection(), qPrintable(handler.lastErrorText()));
            QVERIFY(addTasks(QSqlDatabase::database(DBHandler::masterConnectionName()), QStringLiteral("t-"), 50));
            QVERIFY(QFile::copy(log, kept));
            handler.closeMasterDBConnection();
        }
        QVERIFY(cutTo(path, 0));
        QFile::remove(log);
        QVERIFY(QFile::copy(kept, log));
        const QByteArray logBytes = fileBytes(log);
        QVERIFY(!logBytes.isEmpty());

        DBHandler handler;
        QVERIFY(!handler.createAndOpenMasterDBConnection());
        const QString error = handler.lastErrorText();
        QVERIFY2(error.contains(log), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("empty")), qPrintable(error));
        QCOMPARE(fileBytes(log), logBytes);
        QCOMPARE(QFileInfo(path).size(), 0);
    }

    // Cut short while the threads of a long list read its decorations: the list ends
    // with a message that says so, and the program goes on. Run in a child process, whose
    // death by a signal the parent sees.
    void longListCutShortWhileDecoratedEndsWithAMessage()
    {
        if (!runningAsChild()) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QLatin1String(kChildVariable), QStringLiteral("1"));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        { QStringLiteral("longListCutShortWhileDecoratedEndsWithAMessage") });
            QVERIFY(child.waitForFinished(240000));
            const QByteArray output = child.readAll();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit,
                     qPrintable(QStringLiteral("the child died of a signal:\n") + QString::fromLocal8Bit(output)));
            QVERIFY2(child.exitCode() == 0, output.constData());
            QVERIFY2(output.contains("PASS   : TestFileCutShort::longListCutShortWhileDecoratedEndsWithAMessage()"),
                     output.constData());
            return;
        }

        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        const QString path = tdb.sqliteFilePath();
        QVERIFY(StagedListFixture::writeLongFixture(db, 20000));
        // Every page in the file, none in the log.
        QVERIFY(TestSql::exec(db, QStringLiteral("pragma wal_checkpoint(truncate)")));
        const qint64 pageSize = TestSql::value(db, QStringLiteral("pragma page_size")).toLongLong();
        QVERIFY(QFileInfo(path).size() > 100 * pageSize);

        QString failure;
        auto held = std::make_unique<DecoratorsHeld>();
        {
            ActionModel model(db, StagedListFixture::listParams(QString(KyListIds::ReviewEverything)),
                              ActionModel::Loading::InStages);
            QVERIFY(model.isLoading());
            QVERIFY(held->waitHeld());
            QVERIFY(cutTo(path, 2 * pageSize));
            held->release();
            QVERIFY(StagedListFixture::waitUntilLoaded(model));
            failure = model.decorationFailureText() + model.loadFailureText();
        }
        // The list's threads trace until they have freed it.
        TaskListThreads::pool()->waitForDone();
        held.reset();
        qInfo() << "The list's message:" << failure;
        QVERIFY2(failure.contains(QStringLiteral("cut short")), qPrintable(failure));
        KySqlRunner runner(db);
        QVERIFY(!addOne(runner, QStringLiteral("after")));
        QVERIFY2(runner.lastErrorText().contains(QStringLiteral("cut short")), qPrintable(runner.lastErrorText()));
    }
};

MERIVON_TEST_MAIN(TestFileCutShort)
#include "tst_filecutshort.moc"
