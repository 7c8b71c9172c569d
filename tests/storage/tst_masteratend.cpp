// The model's connection closed at the program's end, the last of the process's
// connections to its SQLite file: the write-ahead log is folded into the file and goes
// with the shared memory, so the file alone holds every change, also where look-ups
// were read on a connection beside it. A file cut short under the program keeps its
// log as it is.
#include "processlocks.h"
#include "testenvironment.h"
#include "testsql.h"

#include "storage/dbhandler.h"
#include "storage/kylookupconnection.h"
#include "storage/kysqlrunner.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <unistd.h>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool addTasks(QSqlDatabase db, const QString& prefix, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!TestSql::insertRow(db, QStringLiteral("nuitems"),
                                { { "uid", prefix + QString::number(i) }, { "name", prefix + QString::number(i) },
                                  { "nuprojects_uid", "GLOBAL INBOX" } }))
            return false;
    }
    return true;
}

// The tasks of the file alone, without whatever lies beside it.
QStringList tasksOfFileAlone(const QString& path, const QString& folderName)
{
    const QString copy = TestEnvironment::instance()->makeFolder(folderName) + QStringLiteral("/alone.mvl");
    if (!QFile::copy(path, copy))
        return { QStringLiteral("(no copy)") };
    const QString name = QStringLiteral("FILE ALONE");
    QStringList tasks;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(copy);
        if (db.open())
            tasks = TestSql::column(db, QStringLiteral("select uid from nuitems order by uid"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return tasks;
}

} // namespace

class TestMasterAtEnd : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }

    void theEndFoldsTheLogIntoTheFile_data()
    {
        QTest::addColumn<bool>("lookups");
        QTest::newRow("alone") << false;
        QTest::newRow("look-ups read beside") << true;
    }
    void theEndFoldsTheLogIntoTheFile()
    {
        QFETCH(bool, lookups);
        const QString folder = TestEnvironment::instance()->makeFolder(
            QStringLiteral("fold-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
        const QString path = folder + QStringLiteral("/end.mvl");
        QSettings settings;
        settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
        settings.setValue(QStringLiteral("prefDBDatabaseName"), path);
        settings.sync();
        DBHandler handler;
        QVERIFY2(handler.createAndOpenMasterDBConnection(), qPrintable(handler.lastErrorText()));
        QSqlDatabase master = QSqlDatabase::database(DBHandler::masterConnectionName());
        QVERIFY(addTasks(master, QStringLiteral("t"), 20));
        if (lookups) {
            const QSqlDatabase beside = KyLookupConnection::of(master);
            QVERIFY(beside.connectionName() != master.connectionName());
            QCOMPARE(KySqlRunner(beside).value(QStringLiteral("select count(*) from nuitems")).toInt(), 20);
        }
        QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
        master = QSqlDatabase();

        handler.closeMasterAtEnd();
        QVERIFY(!QSqlDatabase::contains(DBHandler::masterConnectionName()));
        QVERIFY2(!QFileInfo::exists(path + QStringLiteral("-wal")), "the log is left beside the file");
        QVERIFY2(!QFileInfo::exists(path + QStringLiteral("-shm")), "the shared memory is left beside the file");
        QCOMPARE(ProcessLocks::heldOn(path), 0);
        const QStringList tasks = tasksOfFileAlone(path, QStringLiteral("copy-") + folder.section(QLatin1Char('/'), -1));
        QCOMPARE(tasks.size(), 20);
        QVERIFY(tasks.contains(QStringLiteral("t19")));
    }

    // The last changes are in the log alone when the file is cut to half its length (a copy
    // over it stopped half-way): the log stays byte for byte, for the user to put a backup
    // beside.
    void aFileCutShortKeepsItsLog()
    {
        const QString path = TestEnvironment::instance()->makeFolder(QStringLiteral("cut")) + QStringLiteral("/cut.mvl");
        QSettings settings;
        settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
        settings.setValue(QStringLiteral("prefDBDatabaseName"), path);
        settings.sync();
        DBHandler handler;
        QVERIFY2(handler.createAndOpenMasterDBConnection(), qPrintable(handler.lastErrorText()));
        {
            QSqlDatabase master = QSqlDatabase::database(DBHandler::masterConnectionName());
            QVERIFY(addTasks(master, QStringLiteral("kept-"), 500));
            QVERIFY(TestSql::exec(master, QStringLiteral("pragma wal_checkpoint(truncate)")));
            QVERIFY(addTasks(master, QStringLiteral("latest-"), 20));
        }
        const QString log = path + QStringLiteral("-wal");
        const QByteArray logBytes = fileBytes(log);
        QVERIFY(!logBytes.isEmpty());
        const qint64 cut = QFileInfo(path).size() / 2;
        QVERIFY(::truncate(QFile::encodeName(path).constData(), cut) == 0);

        handler.closeMasterAtEnd();
        QVERIFY(!QSqlDatabase::contains(DBHandler::masterConnectionName()));
        QCOMPARE(fileBytes(log), logBytes);
        QCOMPARE(QFileInfo(path).size(), cut);
    }
};

MERIVON_TEST_GUILESS_MAIN(TestMasterAtEnd)
#include "tst_masteratend.moc"
