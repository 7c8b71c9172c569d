/*
 * Start-up opening is driven here through KyDatabaseOpener::reopenDatabase with files it must
 * refuse. Each test stores a path in QSettings, calls the opener with a visible window, and reads
 * the message box found for that window. Foreign files are prepared by hand, while the damaged and
 * read-only cases first let the opener succeed on a new path and then spoil the file or its mount.
 * That order matters, because the connection has to be closed before the file is altered
 * underneath it.
 */
#include "messageboxes.h"
#include "testenvironment.h"
#include "testmounts.h"
#include "testsql.h"

#include "shell/kydatabaseopener.h"
#include "shell/merivonstartup.h"
#include "storage/dbhandler.h"
#include "widgets/kymessagebox.h"

#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>

// When the database cannot be opened (no database at all, or another program's),
// the sheet the user sees at start names why and which file, and leaves the file as it was.
class TestStartupDatabaseReason : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }

    void fileThatIsNoDatabaseIsNamedWithItsReason_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("foreignTable"); // made as an SQLite database with this table instead
        QTest::addColumn<QString>("reason");
        QTest::newRow("text file") << QByteArray("groceries: milk, eggs\n") << QString() << "not an SQLite database";
        QTest::newRow("binary file") << QByteArray(2048, '\x5a') << QString() << "not an SQLite database";
        QTest::newRow("another program's database")
            << QByteArray() << "create table notes (id integer primary key, body text)"
            << "another program's database";
    }
    void fileThatIsNoDatabaseIsNamedWithItsReason()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, foreignTable);
        QFETCH(QString, reason);
        // The row's tag doubles as the folder name, so each row works on a tasks.mvl of its own.
        const QString path = TestEnvironment::instance()->makeFolder(QString::fromLatin1(QTest::currentDataTag()))
            + QStringLiteral("/tasks.mvl");
        if (foreignTable.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        } else {
            {
                // This handle lives in its own block because removeDatabase must not run while a
                // QSqlDatabase for that connection still exists.
                QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                other.setDatabaseName(path);
                QVERIFY(other.open());
                QVERIFY(TestSql::exec(other, foreignTable));
                other.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The fetched content is empty for this row, so it is replaced by the real bytes,
            // which lets the comparison at the end serve both kinds of row.
            content = file.readAll();
            // With the SQLite header proven, a refusal has to rest on whose tables the file holds
            // and not on its format.
            QVERIFY(content.startsWith("SQLite format 3"));
        }
        {
            QSettings settings;
            settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
            settings.setValue(QStringLiteral("prefDBDatabaseName"), path);
            // The values are written out before the open that depends on them.
            settings.sync();
        }
        QWidget window;
        window.show();
        QVERIFY(!KyDatabaseOpener::reopenDatabase(&window));
        // On an empty list value(0) gives a null pointer, so a missing box fails the next check
        // instead of reading out of range.
        KyMessageBox* box = MessageBoxes::shown(&window).value(0);
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->text(), QStringLiteral("The database could not be opened"));
        QVERIFY2(box->informativeText().contains(reason), qPrintable(box->informativeText()));
        QVERIFY2(box->informativeText().contains(path), qPrintable(box->informativeText()));
        box->accept();

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    // A Merivon file whose pages past the first are damaged is refused with
    // SQLite's words and left byte for byte as it was.
    void damagedPagesAreNamedWithSQLitesWords()
    {
        const QString path = TestEnvironment::instance()->makeFolder(QStringLiteral("damaged")) + QStringLiteral("/d.mvl");
        {
            QSettings settings;
            settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
            settings.setValue(QStringLiteral("prefDBDatabaseName"), path);
            settings.sync();
        }
        QWidget window;
        window.show();
        // Nothing is at this path yet, so this open has to succeed and leave a database behind
        // that can then be damaged.
        QVERIFY(KyDatabaseOpener::reopenDatabase(&window));
        int pageSize = 0;
        {
            QSqlDatabase db = QSqlDatabase::database(DBHandler::masterConnectionName(), false);
            // One hundred uids of 300 characters add about 30,000 characters, which helps the file
            // grow past 13 pages. The letter repeats every 26 rows, so i = 0 and i = 26 insert the
            // same uid and the table has to accept duplicates.
            for (int i = 0; i < 100; ++i)
                QVERIFY(TestSql::exec(db, QStringLiteral("insert into nusynclog (uid, changetype, tablename) values (?, 'INSERT', 'nuitems')"),
                                      { QString(300, QLatin1Char('a' + i % 26)) }));
            pageSize = TestSql::value(db, QStringLiteral("pragma page_size")).toInt();
            db.close();
        }
        QVERIFY(pageSize > 0);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The noise ends where page 12 ends, so a larger file keeps its length. With 4096-byte
            // pages the noise covers offsets 4096 to 49151, and the file must exceed 53248 bytes.
            QVERIFY(file.size() > 13 * pageSize);
            // Page 1 is skipped because it holds the SQLite header and the root of the schema
            // table; with it intact the file still passes as an SQLite database.
            QVERIFY(file.seek(pageSize));
            const QByteArray noise(11 * pageSize, '\x3c');   // pages 2 to 12
            QCOMPARE(file.write(noise), qint64(noise.size()));
        }
        QByteArray before;
        {
            // Read after the damage, so the final comparison shows whether the refused open
            // changed the damaged file.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            before = file.readAll();
        }

        QVERIFY(!KyDatabaseOpener::reopenDatabase(&window));
        KyMessageBox* box = MessageBoxes::shown(&window).value(0);
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("The database could not be opened"));
        QVERIFY2(box->informativeText().contains(QStringLiteral("database disk image is malformed")),
                 qPrintable(box->informativeText()));
        QVERIFY2(box->informativeText().contains(path), qPrintable(box->informativeText()));
        // A refused open must not leave the master connection open on the damaged file.
        QVERIFY(!QSqlDatabase::database(DBHandler::masterConnectionName(), false).isOpen());
        box->accept();

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // A Merivon database the program may not write to is refused at start with that reason.
    void readOnlyDatabaseIsNamedWithItsReason()
    {
        QVERIFY2(TestMounts::available(), qPrintable(TestMounts::unavailableReason()));
        const QString path = TestEnvironment::instance()->makeFolder(QStringLiteral("readonly"))
            + QStringLiteral("/tasks.mvl");
        {
            QSettings settings;
            settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
            settings.setValue(QStringLiteral("prefDBDatabaseName"), path);
            settings.sync();
        }
        QWidget window;
        window.show();
        QVERIFY(KyDatabaseOpener::reopenDatabase(&window));
        // No box may be up after the good open, otherwise the one found below could not be tied to
        // the refusal.
        QVERIFY(!MessageBoxes::shown(&window).value(0));
        // Closed before the mount changes, since a file descriptor opened earlier would keep its
        // write access.
        QSqlDatabase::database(DBHandler::masterConnectionName(), false).close();

        QString error;
        QVERIFY2(TestMounts::bindReadOnly(path, &error), qPrintable(error));
        // A failed QVERIFY returns from the function, so the unmount hangs on a guard. It is set
        // up only after the bind succeeded, so a failed bind unmounts nothing.
        const auto undo = qScopeGuard([&] {
            QString ignored;
            TestMounts::unmount(path, &ignored);
        });
        QVERIFY(!KyDatabaseOpener::reopenDatabase(&window));
        KyMessageBox* box = MessageBoxes::shown(&window).value(0);
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QVERIFY2(box->informativeText().contains(QStringLiteral("read-only")), qPrintable(box->informativeText()));
        QVERIFY2(box->informativeText().contains(path), qPrintable(box->informativeText()));
        box->accept();
    }
};

// The namespace is entered before the environment and the application exist, so both are created
// inside it. The application names are set before the tests run because a default QSettings takes
// its location from them.
int main(int argc, char** argv)
{
    TestMounts::enterPrivateNamespace();
    TestEnvironment merivonTestEnv;
    QApplication app(argc, argv);
    TestEnvironment::applyApplicationNames();
    TestStartupDatabaseReason tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_startupdatabasereason.moc"
