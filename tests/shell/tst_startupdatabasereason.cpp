#include "testenvironment.h"

#include "shell/merivonstartup.h"
#include "storage/kymessagebox.h"

#include <QFile>
#include <QSettings>

// When the database cannot be opened, the sheet the user sees at start names why
// and which file, and leaves the file as it was.
class TestStartupDatabaseReason : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }

    void fileThatIsNoDatabaseIsNamedWithItsReason_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text file") << QByteArray("groceries: milk, eggs\n") << "not an SQLite database";
        QTest::newRow("binary file") << QByteArray(2048, '\x5a') << "not an SQLite database";
    }
    void fileThatIsNoDatabaseIsNamedWithItsReason()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path = TestEnvironment::instance()->makeFolder(QString::fromLatin1(QTest::currentDataTag()))
            + QStringLiteral("/tasks.mvl");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        {
            QSettings settings;
            settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
            settings.setValue(QStringLiteral("prefDBDatabaseName"), path);
            settings.sync();
        }
        QWidget window;
        window.show();
        QVERIFY(!MerivonStartup::reopenDatabase(&window));
        KyMessageBox* box = window.findChild<KyMessageBox*>();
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
};

MERIVON_TEST_MAIN(TestStartupDatabaseReason)
#include "tst_startupdatabasereason.moc"
