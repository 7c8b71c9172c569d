#include "testdatabase.h"
#include "testenvironment.h"
#include "taskwritefixture.h"

#include "models/actionmodel.h"
#include "storage/kyclock.h"

using namespace fixture;

class TestActionContexts : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 3, 10), QTime(14, 30), Qt::UTC));
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void addAndRemoveLinks_data() { TestDatabase::addDriverColumn(); }
    void addAndRemoveLinks()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(insertTask(db, "T", "GLOBAL INBOX", "Task"));
        QVERIFY(insertContext(db, "C", "Home"));
        QVERIFY(insertContext(db, "N", "Office"));
        QVERIFY(insertLink(db, "nuitemcontext", "LN", "T", "N", QVariant(QMetaType::fromType<QString>())));
        ModelUnderTest m(db, QStringLiteral("GLOBAL INBOX"));

        QVERIFY(m->addContextToUID("C", "T", ""));
        const QString link = value(db, "select uid from nuitemcontext where contextuid='C'").toString();
        QVERIFY(!link.isEmpty());
        QVERIFY(!value(db, "select type from nuitemcontext where uid=?", { link }).isNull());
        QCOMPARE(value(db, "select type from nuitemcontext where uid=?", { link }).toString(), QString());
        QCOMPARE(changeLog(db), QStringList({ logEntry("INSERT", "nuitemcontext", link) }));

        // Linked already (plainly): a role link for the same context is not added.
        QVERIFY(m->addContextToUID("C", "T", "R"));
        QCOMPARE(value(db, "select count(*) from nuitemcontext where itemuid='T'").toInt(), 2);
        QCOMPARE(changeLog(db).size(), 1);
        // No task or no context: nothing is linked.
        QVERIFY(!m->addContextToUID("C", "", ""));
        QVERIFY(!m->addContextToUID("", "T", ""));

        // Removal compares the letter exactly: a NULL letter is not the empty letter.
        QVERIFY(m->removeContextFromUID("N", "T", ""));
        QCOMPARE(value(db, "select count(*) from nuitemcontext where uid='LN'").toInt(), 1);
        QVERIFY(m->removeContextFromUID("C", "T", "R"));
        QCOMPARE(changeLog(db).size(), 1);
        QVERIFY(m->removeContextFromUID("C", "T", ""));
        QCOMPARE(value(db, "select count(*) from nuitemcontext where contextuid='C'").toInt(), 0);
        QCOMPARE(changeLog(db).last(), logEntry("DELETE", "nuitemcontext", link));

        // A role link, then the same pair can be removed by its letter.
        QVERIFY(m->addContextToUID("C", "T", "A"));
        QCOMPARE(m->getContextUIDListForActionUID("T", "A"), QStringList({ "C" }));
        QVERIFY(m->removeContextFromUID("C", "T", "A"));
        QCOMPARE(m->getContextUIDListForActionUID("T", "A"), QStringList());

        // A failed insert answers false and logs nothing.
        const int logged = changeLog(db).size();
        QVERIFY(exec(db, "drop table nuitemcontext"));
        QVERIFY(!m->addContextToUID("C", "T", ""));
        QCOMPARE(changeLog(db).size(), logged);
    }

    void readingLinks_data() { TestDatabase::addDriverColumn(); }
    void readingLinks()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(insertTask(db, "T", "GLOBAL INBOX", "Task"));
        const QList<QPair<QString, QVariant>> links = {
            { "Home", QStringLiteral("") }, { "Car", QStringLiteral("") }, { "Zed", QVariant(QMetaType::fromType<QString>()) },
            { "Anna", "R" }, { "Bert", "A" }, { "Cleo", "C" }, { "Dora", "I" }, { "Ewan", "X" },
        };
        int n = 0;
        for (const auto& link : links) {
            const QString c = QStringLiteral("ctx-%1").arg(link.first);
            QVERIFY(insertContext(db, c, link.first));
            QVERIFY(insertLink(db, "nuitemcontext", QStringLiteral("L%1").arg(++n), "T", c, link.second));
        }
        ModelUnderTest m(db, QStringLiteral("GLOBAL INBOX"));

        QCOMPARE(m->getContextsForUID("T", ""), QStringLiteral("Car, Home, Zed"));
        QCOMPARE(m->getContextsForUID("T", "R"), QStringLiteral("Anna"));
        QCOMPARE(m->getContextUIDListForActionUID("T", "").size(), 3);
        QCOMPARE(m->getContextUIDListForActionUID("T", "ALL").size(), 8);
        QCOMPARE(m->getContextUIDListForActionUID("T", "X"), QStringList({ "ctx-Ewan" }));

        // Role letter descending, plain links (empty before NULL) last, each group by name.
        QList<QStringList> expected = {
            { "ctx-Anna", "R", "Anna" }, { "ctx-Dora", "I", "Dora" }, { "ctx-Cleo", "C", "Cleo" },
            { "ctx-Bert", "A", "Bert" }, { "ctx-Car", "", "Car" },   { "ctx-Home", "", "Home" },
            { "ctx-Zed", "", "Zed" },
        };
        QCOMPARE(m->getContextRACIUIDListForActionUID("T"), expected);
        QCOMPARE(m->getContextRACIUIDListForActionUID("nobody"), QList<QStringList>());
    }

    void scopeListsAndNames_data() { TestDatabase::addDriverColumn(); }
    void scopeListsAndNames()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(insertProject(db, "P", "Garden's", { { "status", 2 } }));
        QVERIFY(insertTask(db, "T", "P", "Dig"));
        QVERIFY(insertTask(db, "S", "P", "Plant", { { "super_uid", "T" } }));
        QVERIFY(insertTask(db, "U", "P", "Water"));
        QVERIFY(insertContext(db, "C1", "Shed"));
        QVERIFY(insertContext(db, "C2", "Anna"));
        QVERIFY(insertLink(db, "nuitemcontext", "L1", "S", "C1", QStringLiteral("")));
        QVERIFY(insertLink(db, "nuitemcontext", "L2", "U", "C2", "R"));
        ModelUnderTest m(db, QStringLiteral("P"));

        QStringList items = m->getItemsUIDListForModel();
        QCOMPARE(items.size(), 3);
        QVERIFY(items.indexOf("T") + 1 == items.indexOf("S"));
        QCOMPARE(m->getProjectsUIDListForModel(), QStringList({ "P" }));
        // Only plain links count, sub-tasks included.
        QCOMPARE(m->getContextsUIDListForModel(), QStringList({ "C1" }));

        QCOMPARE(m->getProjectNameForProjectUID("P"), QStringLiteral("Garden's"));
        QCOMPARE(m->getProjectNameForProjectUID("GLOBAL INBOX"), QStringLiteral("Inbox"));
        QCOMPARE(m->getProjectNameForProjectUID("INTERNAL REVIEW TODAY"), QStringLiteral("Today"));
        QCOMPARE(m->getProjectNameForProjectUID("INTERNAL REVIEW NEXT STEPS"), QString());
        QCOMPARE(m->getProjectStatusForProjectUID("P"), 2);
        QCOMPARE(m->getProjectStatusForProjectUID("nobody"), 0);
        QCOMPARE(m->getProjectStatusForProjectUID("INTERNAL REVIEW TODAY"), -1);
        QCOMPARE(m->getProjectUIDForActionUID("S"), QStringLiteral("P"));
        QCOMPARE(m->getItemNameForItemUID("U"), QStringLiteral("Water"));
        QCOMPARE(m->getItemNameForItemUID("nobody"), QString());
        QCOMPARE(m->getContextNameForContextUID("C2"), QStringLiteral("Anna"));
    }
};

MERIVON_TEST_MAIN(TestActionContexts)
#include "tst_actioncontexts.moc"
