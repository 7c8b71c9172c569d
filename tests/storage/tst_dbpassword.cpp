// TEST_LOCK: keyring
#include "testenvironment.h"
#include "testdatabase.h"

#include "storage/dbhandler.h"
#include "storage/kycredentialstore.h"

#include <QFile>
#include <QProcess>
#include <QSettings>

namespace {

// Only the presence of this variable counts; its value is not looked at. withoutSecretService()
// sets it for the process it starts.
const char* const kChildVariable = "MERIVON_TEST_WITHOUT_SECRET_SERVICE";

bool runningAsChild()
{
    return qEnvironmentVariableIsSet(kChildVariable);
}

// Syncs first so that pending changes are on disk, then reads the raw bytes of the settings file.
// This finds a password anywhere in the file, whatever key it sits under. A file that cannot be
// opened gives an empty array.
QByteArray settingsFileBytes()
{
    QSettings settings;
    settings.sync();
    QFile file(settings.fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writePasswordIntoSettings(const QString& password)
{
    QSettings settings;
    settings.setValue(QStringLiteral("prefDBLoginPassword"), password);
    settings.sync();
}

} // namespace

class TestDbPassword : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so every case starts with no
    // settings and no stored password. The child has no reachable keyring, so the delete would
    // fail there and is left out.
    void init()
    {
        TestEnvironment::clearSettings();
        if (!runningAsChild())
            QVERIFY2(DBHandler::deleteDatabasePassword(), "Secret Service (gnome-keyring) is not reachable");
    }

    void storeReadDelete()
    {
        if (runningAsChild())
            return;
        QString error;
        // Quotes, a semicolon and non-ASCII letters show that the text comes back from the store
        // unaltered.
        const QString secret = QStringLiteral("pa'ss \"word\"; ünï");
        QVERIFY2(DBHandler::storeDatabasePassword(secret, &error), qPrintable(error));
        QString read;
        QVERIFY2(DBHandler::readDatabasePassword(&read, &error), qPrintable(error));
        QCOMPARE(read, secret);
        // Looks for a plain ASCII piece, because the quotes and accented letters could be escaped
        // in the file and a search for the whole secret would then miss it.
        QVERIFY(!settingsFileBytes().contains("word"));

        QVERIFY(DBHandler::deleteDatabasePassword(&error));
        // Reading after a delete succeeds with an empty string: having no password is not an error
        // for DBHandler. The store underneath tells the two cases apart with NotFound.
        QVERIFY(DBHandler::readDatabasePassword(&read, &error));
        QCOMPARE(read, QString());
        QCOMPARE(KyCredentialStore::readSecret(QStringLiteral("prefDBLoginPassword"), &read),
                 KyCredentialStore::NotFound);
    }

    void passwordInSettingsMovesIntoStore_data() { TestDatabase::addDriverColumn(); }
    void passwordInSettingsMovesIntoStore()
    {
        if (runningAsChild())
            return;
        // The key has to be written before the test database is set up, since the checks below
        // expect that step to have moved the password.
        writePasswordIntoSettings(QStringLiteral("left-over-secret"));
        MERIVON_TEST_DATABASE(tdb);
        QSettings settings;
        QVERIFY(!settings.contains(QStringLiteral("prefDBLoginPassword")));
        QVERIFY(!settingsFileBytes().contains("left-over-secret"));
        QString read;
        QVERIFY(DBHandler::readDatabasePassword(&read));
        QCOMPARE(read, QStringLiteral("left-over-secret"));
    }

    void storedPasswordWinsOverLeftOverKey()
    {
        if (runningAsChild())
            return;
        // Both places hold a password: "current" in the store and "older" in the settings.
        // Migration must report success, remove the settings key and leave "current" in place.
        QVERIFY(DBHandler::storeDatabasePassword(QStringLiteral("current")));
        writePasswordIntoSettings(QStringLiteral("older"));
        QString error;
        QVERIFY2(DBHandler::migrateDatabasePasswordFromSettings(&error), qPrintable(error));
        QVERIFY(!QSettings().contains(QStringLiteral("prefDBLoginPassword")));
        QString read;
        QVERIFY(DBHandler::readDatabasePassword(&read));
        QCOMPARE(read, QStringLiteral("current"));
    }

    // Runs this executable again with a session bus address that leads nowhere.
    void withoutSecretService()
    {
        // The parent only starts the child and judges its result; the checks after this block run
        // in the child. The function name as argument limits the child to this one test.
        if (!runningAsChild()) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QLatin1String(kChildVariable), QStringLiteral("1"));
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("withoutSecretService") });
            QVERIFY(child.waitForFinished(60000));
            const QByteArray output = child.readAll();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
            // Exit code 0 would also result from a skipped test, so the PASS line is required as
            // proof that the checks ran.
            QVERIFY2(output.contains("PASS   : TestDbPassword::withoutSecretService()"), output.constData());
            return;
        }

        QString error;
        QVERIFY(!DBHandler::storeDatabasePassword(QStringLiteral("secret"), &error));
        QVERIFY2(error.contains(QStringLiteral("credential store")), qPrintable(error));
        // Starts with text in it so that the check below proves a failed read empties the output.
        QString read = QStringLiteral("unchanged");
        error.clear();
        QVERIFY(!DBHandler::readDatabasePassword(&read, &error));
        QVERIFY(read.isEmpty());
        QVERIFY2(error.contains(QStringLiteral("credential store")), qPrintable(error));

        // A password left in the settings store is neither lost nor used.
        writePasswordIntoSettings(QStringLiteral("left-over-secret"));
        error.clear();
        QVERIFY(!DBHandler::migrateDatabasePasswordFromSettings(&error));
        QVERIFY2(error.contains(QStringLiteral("credential store")), qPrintable(error));
        QCOMPARE(QSettings().value(QStringLiteral("prefDBLoginPassword")).toString(), QStringLiteral("left-over-secret"));

        // A PostgreSQL server that cannot be reached without the password.
        {
            // The settings must be written before the handler opens its connection.
            QSettings settings;
            settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 1);
            settings.setValue(QStringLiteral("prefDBServerAddress"), QStringLiteral("/nonexistent-socket-folder"));
            settings.setValue(QStringLiteral("prefDBDatabaseName"), QStringLiteral("merivon"));
            settings.sync();
        }
        DBHandler handler;
        QVERIFY(!handler.createAndOpenMasterDBConnection());
        // The message must name the unreadable password as the cause, and must not reveal the
        // password still lying in the settings.
        QVERIFY2(handler.lastErrorText().contains(QStringLiteral("password could not be read")),
                 qPrintable(handler.lastErrorText()));
        QVERIFY(!handler.lastErrorText().contains(QStringLiteral("left-over-secret")));
    }
};

MERIVON_TEST_MAIN(TestDbPassword)
#include "tst_dbpassword.moc"
