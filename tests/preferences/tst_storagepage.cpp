// TEST_LOCKS: keyring
#include "testenvironment.h"
#include "testsql.h"

#include "preferences/preferencesdialog.h"
#include "preferences/storagepage.h"
#include "storage/dbhandler.h"
#include "storage/preferencesdbhandlerlocal.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QTemporaryDir>

namespace {

// The page with its file dialogs answered by the test.
class AnsweredStoragePage : public StoragePage
{
public:
    // The path that both dialogs return. A test that leaves it unset acts as a user who cancels.
    QString answer;
    QStringList asked;   // "open <start>" / "save <start>"

protected:
    // Replaces the modal dialog, which would otherwise wait for a user. The recorded start path
    // shows where the dialog would have opened.
    QString askForExistingFile(const QString& startPath) override
    {
        asked << QStringLiteral("open ") + startPath;
        return answer;
    }
    QString askForNewFile(const QString& startPath) override
    {
        asked << QStringLiteral("save ") + startPath;
        return answer;
    }
};

// Takes a snapshot of every stored key and value. Two snapshots can be compared directly, so a
// test notices keys that were added, removed or changed.
QMap<QString, QVariant> allSettings()
{
    QSettings settings;
    QMap<QString, QVariant> values;
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

// Looks into the file over a connection of its own, so the program's connections are not
// disturbed. A file that cannot be opened counts as having no task table.
bool hasTaskTable(const QString& path)
{
    const QString name = QStringLiteral("storagepage-check");
    bool found = false;
    {
        // The inner block ends the life of db before removeDatabase() is called. Qt warns that the
        // connection is still in use if a QSqlDatabase object for it is left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        found = db.open() && db.tables().contains(QStringLiteral("nuitems"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

// An SQLite file of another program: one table, not Merivon's.
bool writeForeignDatabase(const QString& path)
{
    const QString name = QStringLiteral("storagepage-foreign");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Opening creates the file when it is missing. The result is a valid SQLite database that
        // only lacks the nuitems table, so a check of the file format alone would accept it.
        ok = db.open() && TestSql::exec(db, QStringLiteral("create table recipes (id integer primary key, name text)"))
            && TestSql::exec(db, QStringLiteral("insert into recipes (name) values (?)"), { QStringLiteral("soup") });
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Gives an empty array when the path cannot be opened as a file. That is so for a folder, where
// the comparison before and after compares two empty arrays.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stores a local selection together with a server address and user, so that a test can see them
// cleared by a switch or kept by a refusal. The old path is also where the file dialogs should
// start.
void storeServerSettings()
{
    QSettings settings;
    settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
    settings.setValue(QStringLiteral("prefDBServerAddress"), QStringLiteral("db.example"));
    settings.setValue(QStringLiteral("prefDBDatabaseName"), QStringLiteral("/old/place.mvl"));
    settings.setValue(QStringLiteral("prefDBLoginUser"), QStringLiteral("bob"));
    settings.sync();
}

} // namespace

// The Storage page: switching to another database file or a new one, and
// refusing a file that cannot serve as the database.
class TestStoragePage : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }

    void serverKindShowsNoFileControls()
    {
        // The server kind must be stored before the page is built, because it decides which
        // controls the page creates.
        QSettings().setValue(QStringLiteral("prefDBDatabaseSelection"), 1);
        StoragePage page;
        page.show();
        auto* kind = page.findChild<QComboBox*>(QStringLiteral("databaseKind"));
        QCOMPARE(kind->currentText(), QStringLiteral("Server (PostgreSQL)"));
        // The two buttons are not created at all for a server, while the path field exists and is
        // only hidden. That is why the checks differ.
        QVERIFY(!page.findChild<QPushButton*>(QStringLiteral("selectDatabase")));
        QVERIFY(!page.findChild<QPushButton*>(QStringLiteral("createDatabase")));
        QVERIFY(!page.findChild<QLineEdit*>(QStringLiteral("databasePath"))->isVisible());
        // Choosing an entry stores nothing.
        kind->setCurrentIndex(0);
        // The stored kind is still 1 although the box now stands on entry 0. Only a completed
        // choice of a file changes the setting.
        QCOMPARE(QSettings().value(QStringLiteral("prefDBDatabaseSelection")).toInt(), 1);
    }

    void otherKindsAreShownDisabledWithHelp_data()
    {
        QTest::addColumn<int>("stored");
        QTest::newRow("local file stored") << 0;
        QTest::newRow("server stored") << 1;
    }

    // The page writes only a local file: the server and cloud entries cannot be
    // chosen, and their tooltips say how a server database is set up.
    void otherKindsAreShownDisabledWithHelp()
    {
        QFETCH(int, stored);
        QSettings().setValue(QStringLiteral("prefDBDatabaseSelection"), stored);
        StoragePage page;
        auto* kind = page.findChild<QComboBox*>(QStringLiteral("databaseKind"));
        QCOMPARE(kind->count(), 3);
        // A disabled entry can still be the current one, so a stored server kind is shown even
        // though the user could not pick it.
        QCOMPARE(kind->currentIndex(), stored);
        const QAbstractItemModel* kinds = kind->model();
        // Whether a single entry can be chosen is held in the flags of the box's model, so the
        // test asks the model and not the box.
        QVERIFY(kinds->flags(kinds->index(0, 0)) & Qt::ItemIsEnabled);
        QVERIFY(kinds->index(0, 0).data(Qt::ToolTipRole).toString().isEmpty());
        for (int row : { 1, 2 }) {
            const QModelIndex entry = kinds->index(row, 0);
            QVERIFY2(!(kinds->flags(entry) & Qt::ItemIsEnabled), qPrintable(entry.data().toString()));
            const QString tip = entry.data(Qt::ToolTipRole).toString();
            QVERIFY2(tip.contains(QLatin1String("README")) && tip.contains(QLatin1String("PostgreSQL")), qPrintable(tip));
        }
        // Only the server entry must also name the SQL script; the cloud entry just has to mention
        // the README and PostgreSQL.
        QVERIFY(kinds->index(1, 0).data(Qt::ToolTipRole).toString().contains(QLatin1String("merivon-postgresql.sql")));
        // The box itself explains a stored server kind, which the user cannot change here.
        QCOMPARE(kind->toolTip(), stored == 1 ? kinds->index(1, 0).data(Qt::ToolTipRole).toString() : QString());
    }

    void localKindShowsPath()
    {
        StoragePage page;
        page.show();
        QCOMPARE(page.findChild<QComboBox*>(QStringLiteral("databaseKind"))->currentText(), QStringLiteral("Local (SQLite)"));
        QLineEdit* path = page.findChild<QLineEdit*>(QStringLiteral("databasePath"));
        QVERIFY(path->isVisible());
        // The path is for display only. It changes through the two buttons and cannot be typed in.
        QVERIFY(!path->isEnabled());
        // This is the name shown when no database name is stored.
        QCOMPARE(path->text(), QStringLiteral("tasklings"));
        QVERIFY(page.findChild<QPushButton*>(QStringLiteral("selectDatabase"))->isVisible());
        QVERIFY(page.findChild<QPushButton*>(QStringLiteral("createDatabase"))->isVisible());
    }

    // Switches from settings with traces of a server to a local file, and checks that the server's
    // address, user and password are all gone afterwards.
    void selectExistingDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("other.mvl"));
        PreferencesDBHandlerLocal maker;
        QVERIFY2(maker.createDatabaseWithPath(path), qPrintable(maker.lastErrorText()));
        storeServerSettings();
        QString error;
        // Needs a running credential store. The message names that cause, so a missing service is
        // not taken for an error of the page.
        QVERIFY2(DBHandler::storeDatabasePassword(QStringLiteral("server secret"), &error),
                 qPrintable(QStringLiteral("Secret Service (gnome-keyring) is not reachable: ") + error));

        AnsweredStoragePage page;
        QSignalSpy changed(&page, &StoragePage::defaultDatabaseChanged);
        QSignalSpy create(&page, &StoragePage::createDatabaseWithPath);
        page.answer = path;
        // Clicks the real button instead of calling selectDatabaseFile(), so the button's
        // connection is tested as well.
        page.findChild<QPushButton*>(QStringLiteral("selectDatabase"))->click();
        QCOMPARE(page.asked, QStringList{ QStringLiteral("open /old/place.mvl") });
        QCOMPARE(changed.count(), 1);
        // Selecting an existing file must not ask for a new database to be created.
        QCOMPARE(create.count(), 0);
        QSettings settings;
        QCOMPARE(settings.value(QStringLiteral("prefDBDatabaseSelection")).toInt(), 0);
        // This holds both when the key was removed and when it holds an empty text. The password
        // key below must not exist at all.
        QCOMPARE(settings.value(QStringLiteral("prefDBServerAddress")).toString(), QString());
        QCOMPARE(settings.value(QStringLiteral("prefDBDatabaseName")).toString(), path);
        QCOMPARE(settings.value(QStringLiteral("prefDBLoginUser")).toString(), QString());
        QVERIFY(!settings.contains(QStringLiteral("prefDBLoginPassword")));
        QCOMPARE(page.shownPath(), path);
        QVERIFY(page.statusText().isEmpty());
        // The server's password leaves the credential store.
        QString stored = QStringLiteral("unchanged");
        // The variable starts as "unchanged", so a read that leaves it alone can be told from one
        // that finds no password. The read itself has to succeed even with nothing stored.
        QVERIFY2(DBHandler::readDatabasePassword(&stored, &error), qPrintable(error));
        QCOMPARE(stored, QString());
    }

    // With no answer set, both dialogs return an empty path. Each must have been asked, yet
    // neither a setting nor a signal may follow.
    void cancelChangesNothing()
    {
        storeServerSettings();
        const auto before = allSettings();
        AnsweredStoragePage page;
        QSignalSpy changed(&page, &StoragePage::defaultDatabaseChanged);
        QSignalSpy create(&page, &StoragePage::createDatabaseWithPath);
        page.selectDatabaseFile();
        page.createDatabaseFile();
        QCOMPARE(page.asked.size(), 2);
        QCOMPARE(allSettings(), before);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(create.count(), 0);
        QCOMPARE(page.shownPath(), QStringLiteral("/old/place.mvl"));
    }

    void unusableFileIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("another program's SQLite file") << "foreign" << "nuitems";
        QTest::newRow("not a database") << "text" << "not an SQLite database";
        // The empty text is contained in any message, so for a folder the wording of the reason is
        // left open.
        QTest::newRow("a folder") << "folder" << "";
    }
    void unusableFileIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reasonPart);
        QTemporaryDir dir;
        // All three cases use the same name with the right ending, so the refusal must rest on
        // what lies at the path and not on its name.
        QString path = dir.filePath(QStringLiteral("chosen.mvl"));
        if (kind == QLatin1String("foreign")) {
            QVERIFY(writeForeignDatabase(path));
        } else if (kind == QLatin1String("text")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Shopping list\nmilk\n");
        } else {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("chosen.mvl")));
        }
        const QByteArray bytesBefore = fileBytes(path);
        storeServerSettings();
        const auto before = allSettings();

        // A path picked in the save dialog may exist already, so creating must refuse it just as
        // selecting does and not overwrite it. Each pass builds a new page, so a message from the
        // first cannot satisfy the second.
        for (bool create : { false, true }) {
            AnsweredStoragePage page;
            page.show();
            QSignalSpy changed(&page, &StoragePage::defaultDatabaseChanged);
            page.answer = path;
            if (create)
                page.createDatabaseFile();
            else
                page.selectDatabaseFile();
            QCOMPARE(changed.count(), 0);
            QCOMPARE(allSettings(), before);
            QCOMPARE(page.shownPath(), QStringLiteral("/old/place.mvl"));
            // The page says why, in the storage layer's words.
            QVERIFY(page.statusText().startsWith(QStringLiteral("The database was not changed.")));
            QVERIFY2(page.statusText().contains(reasonPart), qPrintable(page.statusText()));
            QVERIFY(page.findChild<QLabel*>(QStringLiteral("storageStatus"))->isVisible());
            // A refused file must stay exactly as it was, byte for byte.
            QCOMPARE(fileBytes(path), bytesBefore);
        }
        if (kind == QLatin1String("foreign"))
            QVERIFY(!hasTaskTable(path));
    }

    // First calls the window directly to create a file, then goes through a page whose dialog is
    // answered. Only the second part adds to the order list, since the window's own call makes its
    // page send nothing.
    void createNewDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fresh.mvl"));
        PreferencesDialog dialog;
        StoragePage* page = dialog.storagePage();
        QStringList order;
        connect(page, &StoragePage::createDatabaseWithPath, [&](const QString& p) {
            order << QStringLiteral("create ") + QFileInfo(p).fileName();
            // The file exists with its tables once the window has handled the request.
        });
        connect(&dialog, &PreferencesDialog::databasePreferencesChanged, [&] {
            order << QStringLiteral("changed");
            // The new path must be in the settings by the time the signal arrives, so that a
            // receiver can read it there.
            QCOMPARE(QSettings().value(QStringLiteral("prefDBDatabaseName")).toString(), path);
        });
        // The window itself creates the file with the schema.
        dialog.createDatabaseWithPath(path);
        QVERIFY(hasTaskTable(path));
        // The page refuses an existing file that is no usable database, and the second part is to
        // show a creation from nothing, so the first file is removed.
        QVERIFY(QFile::remove(path));

        // Through the page, with its dialog answered.
        AnsweredStoragePage answered;
        // Slots run in the order they were connected. The window must come first, so that the file
        // has its tables when the next lambda looks for them.
        connect(&answered, &StoragePage::createDatabaseWithPath, &dialog, &PreferencesDialog::createDatabaseWithPath);
        connect(&answered, &StoragePage::createDatabaseWithPath, [&](const QString& p) {
            order << QStringLiteral("create ") + QFileInfo(p).fileName();
            QVERIFY(hasTaskTable(p));
        });
        // Stands in for the link that the window has to its own page. Through it the window sends
        // databasePreferencesChanged, which adds "changed" to the list.
        connect(&answered, &StoragePage::defaultDatabaseChanged, &dialog, &PreferencesDialog::defaultDatabaseChanged);
        answered.answer = path;
        answered.createDatabaseFile();
        // Creation must come before the change is announced, or a receiver would open a file that
        // does not have its tables yet.
        QCOMPARE(order, (QStringList{ QStringLiteral("create fresh.mvl"), QStringLiteral("changed") }));
        QVERIFY(hasTaskTable(path));
        QCOMPARE(answered.shownPath(), path);
        QCOMPARE(QSettings().value(QStringLiteral("prefDBDatabaseSelection")).toInt(), 0);
    }

    void newFileInMissingFolderIsRefused()
    {
        QTemporaryDir dir;
        // The folder "nowhere" is never made, so the file could not be created there.
        const QString path = dir.filePath(QStringLiteral("nowhere/fresh.mvl"));
        AnsweredStoragePage page;
        QSignalSpy changed(&page, &StoragePage::defaultDatabaseChanged);
        page.answer = path;
        // No window is connected to this page, so nothing here answers a request to create the
        // file. The refusal and its message must come without one.
        page.createDatabaseFile();
        QCOMPARE(changed.count(), 0);
        // The settings were empty at the start, so the key's absence shows that the refused path
        // was not stored.
        QVERIFY(!QSettings().contains(QStringLiteral("prefDBDatabaseName")));
        QVERIFY(page.statusText().contains(QStringLiteral("does not exist")));
        QVERIFY(!QFile::exists(path));
    }
};

// As the test class is declared in this .cpp file, its moc output has to be included after it.
MERIVON_TEST_MAIN(TestStoragePage)
#include "tst_storagepage.moc"
