// Where the import and save dialogs open.
#include "output/kydocumentsfolder.h"
#include "output/kyprintmanager.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestDocumentsFolder : public QObject
{
    Q_OBJECT

private slots:
    void existingOr_data();
    void existingOr();
    void documentsOrHome();
};

void TestDocumentsFolder::existingOr_data()
{
    QTest::addColumn<QString>("preferred"); // relative to a scratch folder; "" stays empty
    QTest::addColumn<bool>("createPreferred");
    QTest::addColumn<bool>("preferredIsFile");
    QTest::addColumn<bool>("expectPreferred");
    QTest::newRow("existing folder") << "Documents" << true << false << true;
    QTest::newRow("missing folder") << "Documents" << false << false << false;
    QTest::newRow("a file of that name") << "Documents" << true << true << false;
    QTest::newRow("no folder named") << "" << false << false << false;
}

void TestDocumentsFolder::existingOr()
{
    QFETCH(QString, preferred);
    QFETCH(bool, createPreferred);
    QFETCH(bool, preferredIsFile);
    QFETCH(bool, expectPreferred);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString fallback = scratch.path();
    // An empty name has to stay an empty path. Joined to the scratch folder it would name that
    // folder itself, which exists, and the row would no longer stand for a missing choice.
    const QString path = preferred.isEmpty() ? QString() : scratch.filePath(preferred);
    if (createPreferred) {
        if (preferredIsFile) {
            QFile file(path);
            // Opening for writing creates an empty file, so the path exists without being a
            // folder; a bare test for existence would accept it.
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(path));
        }
    }
    QCOMPARE(KyDocumentsFolder::existingOr(path, fallback), expectPreferred ? path : fallback);
}

// A new user's home has no documents folder yet: the dialogs open at home and
// the PDF is proposed there, not inside a folder that is not there.
void TestDocumentsFolder::documentsOrHome()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // On Linux Qt takes the user's documents folder from user-dirs.dirs in this directory. Were
    // only HOME moved, a setting of the real user could still name a folder outside the scratch
    // home.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    // Asked for after HOME is changed, so the expected value is the scratch home in the spelling
    // Qt gives it.
    const QString homePath = QDir::homePath();

    QCOMPARE(KyDocumentsFolder::path(), homePath);
    QCOMPARE(QFileInfo(KyPrintManager::defaultPdfPath()).absolutePath(), homePath);

    QVERIFY(QDir(homePath).mkdir(QStringLiteral("Documents")));
    const QString documents = QDir(homePath).filePath(QStringLiteral("Documents"));
    // The same call has to give a new answer once the folder exists, so the result may not be kept
    // from the first call.
    QCOMPARE(KyDocumentsFolder::path(), documents);
    QCOMPARE(QFileInfo(KyPrintManager::defaultPdfPath()).absolutePath(), documents);

    qputenv("HOME", oldHome);
    // A null value means the variable was not set at all. Writing it back would leave it defined
    // but empty, which is a different environment for whatever runs next.
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

QTEST_MAIN(TestDocumentsFolder)
#include "tst_kydocumentsfolder.moc"
