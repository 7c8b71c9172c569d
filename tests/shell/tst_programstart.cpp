// TEST_TIMEOUT: 180
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

// The built program on the offscreen platform: it opens the database, writes the
// installation id and start counter, and keeps running until it is ended.
class TestProgramStart : public QObject
{
    Q_OBJECT

private:
    static QString program()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/merivon");
    }

    // Starts the program and waits until it has counted this start.
    static bool startAndWait(QProcess& process, int expectedCounter, QString* why)
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program(), {});
        if (!process.waitForStarted(20000)) {
            *why = QStringLiteral("the program did not start");
            return false;
        }
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60000) {
            QSettings settings;
            settings.sync();
            if (settings.value(QStringLiteral("merivonOpenCounter")).toInt() == expectedCounter)
                return true;
            if (process.state() == QProcess::NotRunning) {
                *why = QStringLiteral("the program ended: ") + QString::fromUtf8(process.readAll());
                return false;
            }
            QTest::qWait(100);
        }
        *why = QStringLiteral("the start was not counted in time");
        return false;
    }

    static void stop(QProcess& process)
    {
        process.kill();
        process.waitForFinished(10000);
    }

private slots:
    void init() { TestEnvironment::clearSettings(); }

    void startsOnDefaultDatabaseAndKeepsRunning()
    {
        QVERIFY2(QFileInfo::exists(program()), "the program is not built");
        QString why;
        QProcess first;
        QVERIFY2(startAndWait(first, 1, &why), qPrintable(why));
        // The program does not end by itself: it waits for its window to be closed.
        QVERIFY(!first.waitForFinished(1500));
        QSettings settings;
        settings.sync();
        const QString path = settings.value(QStringLiteral("prefDBDatabaseName")).toString();
        QVERIFY(path.endsWith(QStringLiteral("/calverin/Merivon/merivon.mvl")));
        QVERIFY(QFileInfo(path).size() > 0);
        const QString uuid = settings.value(QStringLiteral("UUID")).toString();
        QCOMPARE(uuid.size(), 38);
        QCOMPARE(settings.value(QStringLiteral("showFirstRunWelcomeDialog")).toString(), QStringLiteral("1"));
        stop(first);

        QProcess second;
        QVERIFY2(startAndWait(second, 2, &why), qPrintable(why));
        settings.sync();
        QCOMPARE(settings.value(QStringLiteral("UUID")).toString(), uuid);
        stop(second);
    }

    void unusableDatabaseLeavesProgramRunning()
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
        QString why;
        QProcess process;
        QVERIFY2(startAndWait(process, 1, &why), qPrintable(why));
        QVERIFY(!process.waitForFinished(1500));
        stop(process);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not a database"));
    }
};

MERIVON_TEST_MAIN(TestProgramStart)
#include "tst_programstart.moc"
