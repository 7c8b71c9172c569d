// TEST_TIMEOUT: 180
#include "deepchains.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "storage/dbhandler.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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
        if (process.processEnvironment().isEmpty())
            process.setProcessEnvironment(TestEnvironment::programEnvironment());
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

    // Names of the processes whose parent is pid.
    static QStringList childrenOf(qint64 pid)
    {
        QStringList names;
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid ...": the name may hold spaces, so split after its ')'.
            const QByteArray line = stat.readAll();
            const int close = line.lastIndexOf(')');
            const int open = line.indexOf('(');
            if (open < 0 || close < open)
                continue;
            const QList<QByteArray> rest = line.mid(close + 2).split(' ');
            if (rest.size() > 1 && rest.at(1).toLongLong() == pid)
                names << QString::fromUtf8(line.mid(open + 1, close - open - 1));
        }
        return names;
    }

    static QByteArray allOutput(QProcess& process)
    {
        if (process.processChannelMode() == QProcess::MergedChannels)
            return process.readAll();
        return process.readAllStandardOutput() + process.readAllStandardError();
    }

    // Ends the program as the desktop does at a session's end and tells how it
    // ended: a crash or a sanitizer's report at exit is a failure, and so is
    // anything it writes on its way out beside the offscreen platform's notes
    // and the lines of the windows that keep their geometry.
    static bool stop(QProcess& process, QString* why)
    {
        allOutput(process);
        process.terminate();
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished(10000);
            *why = QStringLiteral("the program did not end on SIGTERM");
            return false;
        }
        const QByteArray output = allOutput(process);
        if (process.exitStatus() != QProcess::NormalExit) {
            *why = QStringLiteral("the program crashed on its way out: ") + QString::fromLocal8Bit(output);
            return false;
        }
        if (process.exitCode() != 0) {
            *why = QStringLiteral("the program ended with exit code %1: %2")
                       .arg(process.exitCode())
                       .arg(QString::fromLocal8Bit(output));
            return false;
        }
        QByteArrayList unexpected = userLines(output);
        unexpected.removeAll("Settings saved.");
        unexpected.removeAll("NuAttachmentsPreview::closeEvent(QCloseEvent *event)Settings saved.");
        if (!unexpected.isEmpty()) {
            *why = QStringLiteral("the program wrote on its way out: ") + QString::fromLocal8Bit(output);
            return false;
        }
        return true;
    }

    // A Merivon database made by the program's own handler on a connection of
    // its own; work fills it before it is closed.
    template<typename Work>
    static bool makeDatabase(const QString& path, Work work, QString* why)
    {
        const QString name = QStringLiteral("FIXTURE");
        bool ok = false;
        {
            DBHandler handler;
            if (!handler.openSQLiteDatabase(name, path)) {
                *why = handler.lastErrorText();
                return false;
            }
            QSqlDatabase db = QSqlDatabase::database(name);
            ok = work(db, why);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }

    static void useDatabase(const QString& path)
    {
        QSettings settings;
        settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
        settings.setValue(QStringLiteral("prefDBDatabaseName"), path);
        settings.sync();
    }

    // The lines of an output that a user's terminal would show: the offscreen
    // platform's notes about what it cannot do are left out.
    static QByteArrayList userLines(const QByteArray& output)
    {
        QByteArrayList lines;
        for (const QByteArray& line : output.split('\n')) {
            if (!line.trimmed().isEmpty() && !line.startsWith("This plugin does not support"))
                lines << line;
        }
        return lines;
    }

    // A socket listening where an X server of that display number listens (the
    // abstract namespace, as the test display's server does); -1 when taken.
    static int listenAsDisplay(int number)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return -1;
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = "/tmp/.X11-unix/X" + QByteArray::number(number);
        std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
        const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0 || ::listen(fd, 4) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
        QVERIFY2(stop(first, &why), qPrintable(why));

        QProcess second;
        QVERIFY2(startAndWait(second, 2, &why), qPrintable(why));
        settings.sync();
        QCOMPARE(settings.value(QStringLiteral("UUID")).toString(), uuid);
        QVERIFY2(stop(second, &why), qPrintable(why));
    }

    // What a new user sees: nothing on the terminal (no warning from the service
    // discovery library either), and no web engine processes until a help page is opened.
    void startsQuietlyAndWithoutTheWebEngine()
    {
        QProcessEnvironment env = TestEnvironment::programEnvironment();
        env.remove(QStringLiteral("AVAHI_COMPAT_NOWARN"));
        env.insert(QStringLiteral("MERIVON_REPORT_FIRST_PAINT"), QStringLiteral("1"));
        QProcess process;
        process.setProcessEnvironment(env);
        QString why;
        QVERIFY2(startAndWait(process, 1, &why), qPrintable(why));
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += process.readAll()).contains("first paint\n"), 30000);
        // The panels built after the first paint are made: the whole start is done.
        QTRY_VERIFY_WITH_TIMEOUT((output += process.readAll()).contains("panels made\n"), 60000);
        const QStringList children = childrenOf(process.processId());
        QVERIFY2(stop(process, &why), qPrintable(why));
        // Avahi's compatibility library says "*** WARNING *** ... compatibility layer of Avahi".
        const QString text = QString::fromUtf8(output);
        QVERIFY2(!text.contains(QLatin1String("WARNING")) && !text.contains(QLatin1String("Avahi")), qPrintable(text));
        QVERIFY2(children.filter(QStringLiteral("WebEngine")).isEmpty(), qPrintable(children.join(QLatin1Char(' '))));
    }

    // A SIGTERM in the first moments of a start, while the application object is
    // still being made, ends the program as one that comes later does: whole, with
    // status 0, not killed. Making the object connects to the display; here the
    // display is this test's own, which takes the connection and holds it until the
    // signal is sent, then lets it fail: the program goes on without a screen.
    void aSignalWhileTheApplicationIsMadeEndsTheProgramAsLater()
    {
        int number = 150;
        int display = -1;
        while (number < 250 && (display = listenAsDisplay(number)) < 0)
            ++number;
        QVERIFY2(display >= 0, "no display number free");
        const auto closeDisplay = qScopeGuard([display] { ::close(display); });
        QProcessEnvironment env = TestEnvironment::programEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(number));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb;offscreen"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program(), {});
        int connection = -1;
        const bool connected = QTest::qWaitFor(
            [&] {
                connection = ::accept4(display, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                return connection >= 0 || process.state() == QProcess::NotRunning;
            },
            60000);
        QVERIFY2(connected && connection >= 0, process.readAll().constData());
        const auto closeConnection = qScopeGuard([connection] { ::close(connection); });
        // Its greeting has come: it waits for the display's answer, in the making of the application object.
        char greeting = 0;
        QTRY_VERIFY_WITH_TIMEOUT(::recv(connection, &greeting, 1, MSG_PEEK | MSG_DONTWAIT) > 0
                                     || process.state() == QProcess::NotRunning,
                                 60000);
        QCOMPARE(process.state(), QProcess::Running);
        QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
        // No display answers: the program finds none and goes on.
        ::shutdown(connection, SHUT_RDWR);
        ::shutdown(display, SHUT_RDWR);
        QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 60000);
        const QByteArray output = allOutput(process);
        QVERIFY2(process.exitStatus() == QProcess::NormalExit, output.constData());
        QVERIFY2(process.exitCode() == 0, qPrintable(QStringLiteral("status %1: %2")
                                                         .arg(process.exitCode())
                                                         .arg(QString::fromLocal8Bit(output))));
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
        QVERIFY2(stop(process, &why), qPrintable(why));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not a database"));
    }

    // Chains a hundred thousand deep: the program comes up and stays up (the
    // library once overflowed the stack two seconds after every start).
    void deepChainsLeaveProgramRunning()
    {
        const QString path = TestEnvironment::instance()->makeFolder(QStringLiteral("deep")) + QStringLiteral("/deep.mvl");
        QString why;
        QVERIFY2(makeDatabase(path, [](QSqlDatabase db, QString* error) { return DeepChains::insert(db, 100000, error); },
                              &why),
                 qPrintable(why));
        useDatabase(path);
        QProcess process;
        QVERIFY2(startAndWait(process, 1, &why), qPrintable(why));
        QVERIFY2(!process.waitForFinished(5000), qPrintable(QString::fromUtf8(process.readAll())));
        QCOMPARE(process.state(), QProcess::Running);
        QVERIFY2(stop(process, &why), qPrintable(why));
    }

    // A file damaged beyond its first page is refused with SQLite's words, also
    // as one line on standard error, and left byte for byte as it was.
    void damagedDatabaseIsRefusedOnStandardError()
    {
        const QString path = TestEnvironment::instance()->makeFolder(QStringLiteral("damaged")) + QStringLiteral("/d.mvl");
        QString why;
        int rootPage = 0;
        int pageSize = 0;
        QVERIFY2(makeDatabase(path,
                              [&](QSqlDatabase db, QString* error) {
                                  for (int i = 0; i < 200; ++i) {
                                      if (!TestSql::exec(db, QStringLiteral("insert into nuitems (uid, name) values (?, ?)"),
                                                         { QStringLiteral("t%1").arg(i), QString(400, QLatin1Char('x')) })) {
                                          *error = QStringLiteral("fixture rows refused");
                                          return false;
                                      }
                                  }
                                  rootPage = TestSql::value(db, QStringLiteral("select rootpage from sqlite_master where name = 'nuitems'")).toInt();
                                  pageSize = TestSql::value(db, QStringLiteral("pragma page_size")).toInt();
                                  return true;
                              },
                              &why),
                 qPrintable(why));
        QVERIFY(rootPage >= 2 && pageSize > 0);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(qint64(rootPage - 1) * pageSize));
            QCOMPARE(file.write(QByteArray(pageSize, '\xa5')), qint64(pageSize));
        }
        const QByteArray before = fileBytes(path);
        useDatabase(path);

        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(program(), {});
        QVERIFY(process.waitForStarted(20000));
        QByteArray errors;
        QElapsedTimer timer;
        timer.start();
        const auto refusalWritten = [&errors] {
            const qsizetype at = errors.indexOf("merivon: ");
            return at >= 0 && errors.indexOf('\n', at) > at;
        };
        while (!refusalWritten() && timer.elapsed() < 60000 && process.state() == QProcess::Running) {
            process.waitForReadyRead(200);
            errors += process.readAllStandardError();
        }
        // The window stays up to say so and to let another database be chosen.
        QVERIFY(!process.waitForFinished(1500));
        errors += process.readAllStandardError();
        QVERIFY2(stop(process, &why), qPrintable(why));
        const QList<QByteArray> lines = errors.split('\n');
        QByteArray refusal;
        for (const QByteArray& line : lines) {
            if (line.startsWith("merivon: "))
                refusal = line;
        }
        QVERIFY2(!refusal.isEmpty(), errors.constData());
        QVERIFY2(refusal.contains(path.toLocal8Bit()), refusal.constData());
        QVERIFY2(refusal.contains("database disk image is malformed"), refusal.constData());
        // That line alone: nothing about connections the user cannot act on.
        QCOMPARE(userLines(errors), QByteArrayList { refusal });
        QCOMPARE(fileBytes(path), before);
    }

    // On PostgreSQL a start writes nothing either: the server's notices about
    // indexes that exist already are not the user's business.
    void startsQuietlyOnPostgreSQL()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "postgres");
        QProcess process;
        QString why;
        QVERIFY2(startAndWait(process, 1, &why), qPrintable(why));
        // Time for what the window reads after it shows.
        QTest::qWait(2000);
        const QByteArray output = process.readAll();
        QVERIFY2(stop(process, &why), qPrintable(why));
        QVERIFY2(userLines(output).isEmpty(), output.constData());
    }
};

MERIVON_TEST_MAIN(TestProgramStart)
#include "tst_programstart.moc"
