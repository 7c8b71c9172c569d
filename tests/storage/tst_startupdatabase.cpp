/*
 * Runs the built program as a child process and judges it from outside, by its exit code, its
 * output and what it leaves in the settings and on disk. The settings carry data both ways: a test
 * stores a path there for the child to find, or reads back what the child has stored, so each such
 * exchange needs a sync() on the right side of the run. They are cleared before every test, so a
 * run begins without a database path unless the test sets one.
 */
#include "testenvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

namespace {

struct Run
{
    // Stays -1 when the program cannot be started, runs longer than a minute or crashes, so none
    // of these passes for an ordinary exit.
    int exitCode = -1;
    QString out;
    QString err;
};

Run runProgram()
{
    Run run;
    QProcess process;
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/merivon"), {});
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

// The program as it starts today: open the database, say where it is, end.
class TestStartupDatabase : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }

    void opensDefaultDatabaseAndKeepsInstallationId()
    {
        QVERIFY2(QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/merivon")),
                 "the program is not built");
        const Run first = runProgram();
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        QSettings settings;
        settings.sync();
        const QString path = settings.value(QStringLiteral("prefDBDatabaseName")).toString();
        QVERIFY(path.endsWith(QStringLiteral("/calverin/Merivon/merivon.mvl")));
        QVERIFY2(first.out.contains(QStringLiteral("Database: ") + path), qPrintable(first.out));
        QVERIFY(QFileInfo(path).size() > 0);
        const QString uuid = settings.value(QStringLiteral("UUID")).toString();
        QCOMPARE(uuid.size(), 38);

        const Run second = runProgram();
        QCOMPARE(second.exitCode, 0);
        settings.sync();
        QCOMPARE(settings.value(QStringLiteral("UUID")).toString(), uuid);
    }

    void failureEndsWithMessage()
    {
        const QString path = TestEnvironment::instance()->makeFolder(QStringLiteral("bad")) + QStringLiteral("/x.mvl");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a database");
        }
        {
            QSettings settings;
            settings.setValue(QStringLiteral("prefDBDatabaseName"), path);
            settings.sync();
        }
        const Run run = runProgram();
        // Greater than 0 and not merely unequal to 0: a crash or a timeout gives -1 and must not
        // count as a reported failure.
        QVERIFY(run.exitCode > 0);
        QVERIFY2(run.err.contains(QStringLiteral("not an SQLite database")), qPrintable(run.err));
        // The refused file must keep its content, neither overwritten nor turned into a new
        // database.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not a database"));
    }
};

MERIVON_TEST_MAIN(TestStartupDatabase)
#include "tst_startupdatabase.moc"
