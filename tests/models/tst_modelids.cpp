// The models' own id operations never hand out an id that a row already has,
// even one stored by another instance or an earlier run at this very instant.

#include "models/actionmodel.h"
#include "models/contextmodel.h"
#include "models/projectmodel.h"
#include "storage/kyclock.h"
#include "storage/kysqlrunner.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include <QHostInfo>

// An id is the clock's time followed by the host name, so a fixed clock and rows stored under this
// host's name make a collision certain. Each data row runs the same steps for one model on one
// driver.
class TestModelIds : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }
    // Runs after each data row, also one that ended at a failed check, so the instant fixed for
    // one row does not carry over to the next.
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }
    void idsSkipStoredRows_data();
    void idsSkipStoredRows();
};

void TestModelIds::idsSkipStoredRows_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("pattern");
    for (const char* driver : { "sqlite", "postgres" }) {
        QTest::addRow("%s project model", driver) << QString::fromLatin1(driver) << QStringLiteral("nuprojects")
                                                  << QStringLiteral("yyyy-MM-dd HH:mm:ss zzz '+0000/'");
        QTest::addRow("%s context model", driver) << QString::fromLatin1(driver) << QStringLiteral("nucontexts")
                                                  << QStringLiteral("yyyy-MM-dd HH:mm:ss '+0000/'");
        QTest::addRow("%s task model", driver) << QString::fromLatin1(driver) << QStringLiteral("nuitems")
                                               << QStringLiteral("yyyy-MM-dd HH:mm:ss zzz '+0000/'");
    }
}

void TestModelIds::idsSkipStoredRows()
{
    QFETCH(QString, driver);
    QFETCH(QString, table);
    QFETCH(QString, pattern);
    TestDatabase tdb;
    QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));

    // A minute of its own for each row: no instant this process handed out before.
    static int round = 0;
    // The first data row gets 10:01:00.500, the second 10:02:00.500. The counter is static because
    // the function is entered anew for each row and would otherwise start at the same minute
    // again.
    const QDateTime now(QDate(2031, 5, 1), QTime(10, ++round, 0, 500), Qt::UTC);
    KyClock::setFixedDateTime(now);
    // What another instance made at the same instant, and the next few instants.
    QStringList stored;
    // The smallest step that changes the id's text: 1 ms where the pattern has milliseconds, else
    // a whole second. With 1 ms steps the three context ids would all read the same.
    const qint64 step = pattern.contains(QLatin1String("zzz")) ? 1 : 1000;
    for (int i = 0; i < 3; ++i)
        stored << now.addMSecs(i * step).toString(pattern) + QHostInfo::localHostName();
    KySqlRunner runner;
    const QString nameColumn = table == QLatin1String("nucontexts") ? QStringLiteral("subject") : QStringLiteral("name");
    for (const QString& uid : stored)
        QVERIFY(runner.run(QStringLiteral("insert into %1 (uid, %2) values (?, ?)").arg(table, nameColumn),
                           { uid, QStringLiteral("elsewhere") }));

    QString uid;
    if (table == QLatin1String("nuprojects")) {
        ProjectModel model(tdb.db(), QString(), QString(), 5);
        uid = model.createNewUID();
    } else if (table == QLatin1String("nucontexts")) {
        ContextModel model(tdb.db(), QString(), QString());
        uid = model.createNewUID();
    } else {
        TaskListParams inbox;
        inbox.listUID = QStringLiteral("GLOBAL INBOX");
        inbox.protectionLevel = 5;
        ActionModel model(tdb.db(), inbox);
        uid = model.createNewUID();
    }
    QVERIFY(!uid.isEmpty());
    QVERIFY2(!stored.contains(uid), qPrintable(QStringLiteral("handed out %1, which a stored row has").arg(uid)));
    // Steps 0, 1 and 2 are taken, so the first free id is step 3: 503 ms where now is at 500 ms.
    // The compared part stops before the host name: 19 characters of date and time, a space, 4 for
    // the milliseconds and their space, 6 for the offset and slash, so 30, or 26 without
    // milliseconds.
    QCOMPARE(uid.left(pattern.contains(QLatin1String("zzz")) ? 30 : 26),
             now.addMSecs(3 * step).toString(pattern));
}

MERIVON_TEST_MAIN(TestModelIds)
#include "tst_modelids.moc"
