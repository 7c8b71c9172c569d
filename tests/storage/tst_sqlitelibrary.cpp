// Qt's SQLite driver and the program must run on one SQLite library, since the program
// steps the driver's statements itself: the check that an SQLite file is opened only
// then, fed other builds and a connection of another copy of the library.
#include "testenvironment.h"

#include "storage/kysqlitelibrary.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <dlfcn.h>
#include <sqlite3.h>

namespace {

using Open = int (*)(const char*, sqlite3**, int, const char*);
using Close = int (*)(sqlite3*);

// The open and close of one SQLite library loaded in the process.
struct Library
{
    void* handle = nullptr;
    Open open = nullptr;
    Close close = nullptr;

    bool load(void* loaded)
    {
        handle = loaded;
        if (!handle)
            return false;
        open = reinterpret_cast<Open>(dlsym(handle, "sqlite3_open_v2"));
        close = reinterpret_cast<Close>(dlsym(handle, "sqlite3_close"));
        return open && close;
    }
    sqlite3* openInMemory() const
    {
        sqlite3* connection = nullptr;
        if (open(":memory:", &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            close(connection);
            return nullptr;
        }
        return connection;
    }
};

// The library the program was linked with, as Qt's driver and the program have loaded it.
bool programsLibrary(Library* library)
{
    return library->load(dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD));
}

} // namespace

class TestSQLiteLibrary : public QObject
{
    Q_OBJECT

private slots:
    void buildsAreCompared_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("sourceId");
        QTest::addColumn<bool>("same");
        const KySQLiteLibrary::Build own = KySQLiteLibrary::own();
        QTest::newRow("the program's own") << own.version << own.sourceId << true;
        QTest::newRow("another version") << QStringLiteral("3.39.4")
                                         << QStringLiteral("2022-09-29 15:55:41 a29f9949895322123f7c38fbe94c649a9d6e6c9cd0c3b41c96d694552f26alt1")
                                         << false;
        QTest::newRow("the same version from other sources")
            << own.version << QStringLiteral("2001-01-01 00:00:00 0000000000000000000000000000000000000000000000000000000000000000")
            << false;
        QTest::newRow("a driver that says nothing") << QString() << QString() << false;
    }
    void buildsAreCompared()
    {
        QFETCH(QString, version);
        QFETCH(QString, sourceId);
        QFETCH(bool, same);
        const KySQLiteLibrary::Build own = KySQLiteLibrary::own();
        QVERIFY(!own.version.isEmpty() && !own.sourceId.isEmpty());
        const QString why = KySQLiteLibrary::buildMismatch({ version, sourceId }, own);
        QCOMPARE(why.isEmpty(), same);
        if (same)
            return;
        // What happened, with both libraries named, and what to do.
        QVERIFY2(why.contains(own.version), qPrintable(why));
        if (!version.isEmpty()) {
            QVERIFY2(why.contains(version), qPrintable(why));
            QVERIFY2(why.contains(sourceId.left(19)) && why.contains(own.sourceId.left(19)), qPrintable(why));
        }
        QVERIFY2(why.contains(QLatin1String("libqt6sql6-sqlite")), qPrintable(why));
        QVERIFY2(why.contains(QLatin1String("PostgreSQL")), qPrintable(why));
    }

    // Qt's driver here runs on the library the program links: a file opens.
    void qtsDriverRunsOnTheProgramsLibrary()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("library-check"));
            db.setDatabaseName(folder.filePath(QStringLiteral("check.mvl")));
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            const KySQLiteLibrary::Build driver = KySQLiteLibrary::ofDriver(db);
            QCOMPARE(driver.version, KySQLiteLibrary::own().version);
            QCOMPARE(driver.sourceId, KySQLiteLibrary::own().sourceId);
            const QString why = KySQLiteLibrary::mismatch(db);
            QVERIFY2(why.isEmpty(), qPrintable(why));
            db.close();
            // A connection that is not open says nothing of its library, and is refused.
            QVERIFY(KySQLiteLibrary::ofDriver(db).sourceId.isEmpty());
            QVERIFY(!KySQLiteLibrary::mismatch(db).isEmpty());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("library-check"));
    }

    // A connection of another copy of the very same build is told from one of the
    // program's library: a second copy of the library file, loaded beside the first as a
    // driver built with SQLite inside it has its copy, its calls bound within itself.
    void anotherCopyOfTheLibraryIsTold()
    {
#ifdef __SANITIZE_ADDRESS__
        QSKIP("AddressSanitizer refuses libraries loaded with RTLD_DEEPBIND; "
              "aConnectionOnAnotherFileLayerIsTold covers the check there");
#else
        Library own;
        QVERIFY2(programsLibrary(&own), dlerror());
        Dl_info info {};
        QVERIFY(dladdr(reinterpret_cast<void*>(own.open), &info) != 0 && info.dli_fname);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copyPath = folder.filePath(QStringLiteral("libsqlite3-copy.so"));
        QVERIFY(QFile::copy(QFile::decodeName(info.dli_fname), copyPath));

        Library copy;
        QVERIFY2(copy.load(dlopen(QFile::encodeName(copyPath).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND)),
                 dlerror());
        QVERIFY2(copy.open != own.open, "the copy was not loaded apart from the program's library");

        sqlite3* ours = own.openInMemory();
        sqlite3* theirs = copy.openInMemory();
        QVERIFY(ours && theirs);
        const bool oursTold = KySQLiteLibrary::opensWithOwnLibrary(ours);
        const bool theirsTold = KySQLiteLibrary::opensWithOwnLibrary(theirs);
        own.close(ours);
        copy.close(theirs);
        dlclose(copy.handle);
        dlclose(own.handle);

        QVERIFY(oursTold);
        QVERIFY(!theirsTold);
#endif
    }

    // The same check without a second library: a connection of the program's library on a
    // file system layer the library no longer holds is not taken for one of its own.
    void aConnectionOnAnotherFileLayerIsTold()
    {
        QVERIFY(!KySQLiteLibrary::opensWithOwnLibrary(nullptr));
        Library own;
        QVERIFY2(programsLibrary(&own), dlerror());
        using Find = sqlite3_vfs* (*)(const char*);
        using Register = int (*)(sqlite3_vfs*, int);
        using Unregister = int (*)(sqlite3_vfs*);
        const auto find = reinterpret_cast<Find>(dlsym(own.handle, "sqlite3_vfs_find"));
        const auto add = reinterpret_cast<Register>(dlsym(own.handle, "sqlite3_vfs_register"));
        const auto remove = reinterpret_cast<Unregister>(dlsym(own.handle, "sqlite3_vfs_unregister"));
        QVERIFY(find && add && remove);
        sqlite3* probe = own.openInMemory();   // the library is set up
        QVERIFY(probe);
        own.close(probe);
        sqlite3_vfs* system = find(nullptr);
        QVERIFY(system);
        sqlite3_vfs other = *system;
        other.zName = "merivon-other-layer";
        QCOMPARE(add(&other, 0), SQLITE_OK);
        sqlite3* connection = nullptr;
        const int opened = own.open(":memory:", &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, other.zName);
        const bool whileHeld = opened == SQLITE_OK && KySQLiteLibrary::opensWithOwnLibrary(connection);
        remove(&other);
        const bool afterwards = opened == SQLITE_OK && KySQLiteLibrary::opensWithOwnLibrary(connection);
        own.close(connection);
        dlclose(own.handle);
        QCOMPARE(opened, SQLITE_OK);
        QVERIFY(whileHeld);
        QVERIFY(!afterwards);
    }
};

MERIVON_TEST_GUILESS_MAIN(TestSQLiteLibrary)
#include "tst_sqlitelibrary.moc"
