// TEST_LOCKS: xvfb_screen
// TEST_TIMEOUT: 300
// The built program ends cleanly (Quit, its window closed through the window manager,
// SIGTERM) and leaves its SQLite file whole: the write-ahead log and the shared memory
// are gone, and the file copied alone holds what the session wrote (the new database
// the program made, a task written meanwhile). While another program still has the
// file open, the log stays beside it, with every change in it.
#include "programonscreen.h"
#include "testenvironment.h"
#include "testsql.h"
#include "windowmanager.h"
#include "xvfbscreen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>

#include <csignal>

namespace {

const int kLongWait = 60000;

const char* const kHolder = "ANOTHER PROGRAM";

// The program's main window on the display; 0 while it shows none.
WId mainWindowOf(qint64 pid)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), { QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                                             QStringLiteral("^Merivon$") });
    tool.waitForFinished(kLongWait);
    const QList<QByteArray> ids = tool.readAllStandardOutput().split('\n');
    return ids.isEmpty() ? 0 : WId(ids.first().trimmed().toULongLong());
}

// A connection of this process to the file: to the program, another program's.
QSqlDatabase connectionTo(const QString& path, const QString& name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.open();
    return db;
}

void closeConnection(const QString& name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

class TestDatabaseAtEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(WindowManager::running());
    }
    void init()
    {
        TestEnvironment::clearSettingsPastFirstRun();
        QSettings().setValue(QStringLiteral("dropFramePosition"), 2);
    }

    void aCleanEndLeavesTheFileWhole_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("heldElsewhere");
        QTest::newRow("Quit") << "Quit" << false;
        QTest::newRow("window closed") << "window closed" << false;
        QTest::newRow("SIGTERM") << "SIGTERM" << false;
        QTest::newRow("Quit, another program holding the file") << "Quit" << true;
        QTest::newRow("SIGTERM, another program holding the file") << "SIGTERM" << true;
    }
    void aCleanEndLeavesTheFileWhole()
    {
        QFETCH(QString, end);
        QFETCH(bool, heldElsewhere);
        const QString folder = TestEnvironment::instance()->makeFolder(
            QStringLiteral("end-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
        const QString path = folder + QStringLiteral("/merivon.mvl");
        {
            QSettings settings;
            settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
            settings.setValue(QStringLiteral("prefDBDatabaseName"), path);
            settings.sync();
        }

        QProcess program;
        QString why;
        const auto stop = qScopeGuard([&program] {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished(10000);
            }
        });
        QVERIFY2(ProgramOnScreen::start(program, QProcessEnvironment(), &why), qPrintable(why));
        // The program made the database; a task is written beside it, as a phone's sync would.
        const QString holder = QString::fromLatin1(kHolder);
        const auto closeHolder = qScopeGuard([&holder] { closeConnection(holder); });
        QSqlDatabase other = connectionTo(path, holder);
        QVERIFY2(other.isOpen(), qPrintable(other.lastError().text()));
        QVERIFY(TestSql::insertRow(other, QStringLiteral("nuitems"),
                                   { { "uid", "T9" }, { "name", "Water the seedlings" },
                                     { "nuprojects_uid", "GLOBAL INBOX" } }));
        if (!heldElsewhere) {
            other = QSqlDatabase();
            closeConnection(holder);
        }

        if (end == QLatin1String("SIGTERM")) {
            program.terminate();
        } else {
            WId window = 0;
            QVERIFY(QTest::qWaitFor([&] { return (window = mainWindowOf(program.processId())) != 0; }, kLongWait));
            if (end == QLatin1String("Quit")) {
                QVERIFY2(QTest::qWaitFor([&] { return WindowManager::activeWindow() == window; }, kLongWait),
                         "the program's window does not have the keyboard");
                QVERIFY(WindowManager::pressKey(QStringLiteral("ctrl+q")));
            } else {
                QVERIFY(WindowManager::closeWindow(window));
            }
        }
        QVERIFY2(program.waitForFinished(kLongWait), "the program did not end");
        const QString output = QString::fromLocal8Bit(ProgramOnScreen::output(program));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, qPrintable(output));
        // No connection was still in use when it was closed.
        QVERIFY2(!output.contains(QLatin1String("still in use")), qPrintable(output));

        if (heldElsewhere) {
            // The other program's connection goes on reading the log, which holds the task.
            QVERIFY2(QFileInfo::exists(path + QStringLiteral("-wal")), "the log went under the other program");
            QCOMPARE(TestSql::value(other, QStringLiteral("select name from nuitems where uid = 'T9'")).toString(),
                     QStringLiteral("Water the seedlings"));
            return;
        }
        QVERIFY2(!QFileInfo::exists(path + QStringLiteral("-wal")), "the log is left beside the file");
        QVERIFY2(!QFileInfo::exists(path + QStringLiteral("-shm")), "the shared memory is left beside the file");
        // The file alone, as a copy or a backup takes it.
        const QString copy = TestEnvironment::instance()->makeFolder(QStringLiteral("copy-%1").arg(folder.section(QLatin1Char('/'), -1)))
            + QStringLiteral("/copy.mvl");
        QVERIFY(QFile::copy(path, copy));
        const QString reader = QStringLiteral("COPY READER");
        const auto closeReader = qScopeGuard([&reader] { closeConnection(reader); });
        QSqlDatabase db = connectionTo(copy, reader);
        QVERIFY(db.isOpen());
        QCOMPARE(TestSql::value(db, QStringLiteral("select name from nuprojects where uid = 'GLOBAL INBOX'")).toString(),
                 QStringLiteral("Inbox"));
        QCOMPARE(TestSql::value(db, QStringLiteral("select name from nuitems where uid = 'T9'")).toString(),
                 QStringLiteral("Water the seedlings"));
    }
};

MERIVON_XVFB_TEST_MAIN(TestDatabaseAtEnd)
#include "tst_databaseatend.moc"
