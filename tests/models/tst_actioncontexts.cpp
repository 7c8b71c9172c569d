/*
 * Runs ActionModel's context-link calls and its lookups of scopes, names and statuses against a
 * test database filled from small text fixtures. A test writes its fixture first, then builds a
 * model for one list, and compares the model's answers with the rows and the change log read by
 * plain SQL. The function ending in _data supplies the driver rows, and Qt Test runs the test once
 * for each of them. The clock is set before a test and handed back after it, so time is the one
 * state shared between tests.
 */
#include "testdatabase.h"
#include "testenvironment.h"
#include "fixturetree.h"
#include "modelundertest.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "storage/kyclock.h"

class TestActionContexts : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        // Qt Test calls init before each data row too, so a test starts at 14:30 UTC on 10 March
        // 2026 with whichever driver it runs.
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 3, 10), QTime(14, 30), Qt::UTC));
    }
    // Qt Test calls cleanup after a failed test as well, so a fixed time does not reach the next
    // one.
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void addAndRemoveLinks_data() { TestDatabase::addDriverColumn(); }
    void addAndRemoveLinks()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        // LN is stored with a NULL letter on purpose: the removal check further down needs a link
        // that differs from the empty letter only by being NULL.
        MERIVON_FIXTURE(db, R"(
            task Task  uid=T project='GLOBAL INBOX'
              link N  uid=LN role=null
            context Home  uid=C
            context Office  uid=N
        )");
        ModelUnderTest m(db, QStringLiteral("GLOBAL INBOX"));

        QVERIFY(m->addContextToUID("C", "T", ""));
        // The model makes the uid of the new link itself, so it is read back here; the log checks
        // below need it, the last one after the row is gone.
        const QString link = TestSql::value(db, "select uid from nuitemcontext where contextuid='C'").toString();
        QVERIFY(!link.isEmpty());
        // Two checks are needed because a NULL variant also turns into an empty string: this one
        // rules out NULL, the next one rules out a letter.
        QVERIFY(!TestSql::value(db, "select type from nuitemcontext where uid=?", { link }).isNull());
        QCOMPARE(TestSql::value(db, "select type from nuitemcontext where uid=?", { link }).toString(), QString());
        // The whole log is compared, so this also shows that writing the fixture left no entry.
        QCOMPARE(TestSql::changeLog(db), QStringList({ TestSql::logEntry("INSERT", "nuitemcontext", link) }));

        // Linked already (plainly): a role link for the same context is not added.
        QVERIFY(m->addContextToUID("C", "T", "R"));
        // The two rows are LN and the plain link to C; the call with R answered true without
        // adding a third.
        QCOMPARE(TestSql::value(db, "select count(*) from nuitemcontext where itemuid='T'").toInt(), 2);
        QCOMPARE(TestSql::changeLog(db).size(), 1);
        // No task or no context: nothing is linked.
        QVERIFY(!m->addContextToUID("C", "", ""));
        QVERIFY(!m->addContextToUID("", "T", ""));

        // Removal compares the letter exactly: a NULL letter is not the empty letter.
        QVERIFY(m->removeContextFromUID("N", "T", ""));
        // True does not mean that a row went: the call above found no match, and LN is still
        // there.
        QCOMPARE(TestSql::value(db, "select count(*) from nuitemcontext where uid='LN'").toInt(), 1);
        // C is linked with the empty letter, so asking for R matches nothing, and the log stays at
        // its single INSERT.
        QVERIFY(m->removeContextFromUID("C", "T", "R"));
        QCOMPARE(TestSql::changeLog(db).size(), 1);
        QVERIFY(m->removeContextFromUID("C", "T", ""));
        QCOMPARE(TestSql::value(db, "select count(*) from nuitemcontext where contextuid='C'").toInt(), 0);
        // The entry carries the uid of the link, not that of the task or context.
        QCOMPARE(TestSql::changeLog(db).last(), TestSql::logEntry("DELETE", "nuitemcontext", link));

        // A role link, then the same pair can be removed by its letter.
        QVERIFY(m->addContextToUID("C", "T", "A"));
        QCOMPARE(m->getContextUIDListForActionUID("T", "A"), QStringList({ "C" }));
        QVERIFY(m->removeContextFromUID("C", "T", "A"));
        QCOMPARE(m->getContextUIDListForActionUID("T", "A"), QStringList());

        // A failed insert answers false and logs nothing.
        const int logged = TestSql::changeLog(db).size();
        // Dropping the table forces the insert to fail. It has to come last, since no link call
        // can work after it.
        QVERIFY(TestSql::exec(db, "drop table nuitemcontext"));
        QVERIFY(!m->addContextToUID("C", "T", ""));
        QCOMPARE(TestSql::changeLog(db).size(), logged);
    }

    void readingLinks_data() { TestDatabase::addDriverColumn(); }
    void readingLinks()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        // Three plain links, two empty and one NULL, and five with a letter. Home is written
        // before Car, so a result in name order cannot come from insertion order.
        MERIVON_FIXTURE(db, R"(
            task Task  uid=T project='GLOBAL INBOX'
              link ctx-Home  role=''
              link ctx-Car  role=''
              link ctx-Zed  role=null
              link ctx-Anna  role=R
              link ctx-Bert  role=A
              link ctx-Cleo  role=C
              link ctx-Dora  role=I
              link ctx-Ewan  role=X
            context Home  uid=ctx-Home
            context Car  uid=ctx-Car
            context Zed  uid=ctx-Zed
            context Anna  uid=ctx-Anna
            context Bert  uid=ctx-Bert
            context Cleo  uid=ctx-Cleo
            context Dora  uid=ctx-Dora
            context Ewan  uid=ctx-Ewan
        )");
        ModelUnderTest m(db, QStringLiteral("GLOBAL INBOX"));

        // Reading treats NULL and the empty letter alike, so Zed is listed here, whereas removal
        // keeps the two apart.
        QCOMPARE(m->getContextsForUID("T", ""), QStringLiteral("Car, Home, Zed"));
        QCOMPARE(m->getContextsForUID("T", "R"), QStringLiteral("Anna"));
        QCOMPARE(m->getContextUIDListForActionUID("T", "").size(), 3);
        // ALL lifts the letter filter: three plain links and five with a letter make eight.
        QCOMPARE(m->getContextUIDListForActionUID("T", "ALL").size(), 8);
        QCOMPARE(m->getContextUIDListForActionUID("T", "X"), QStringList({ "ctx-Ewan" }));

        // Role letter descending, plain links (empty before NULL) last, each group by name.
        QList<QStringList> expected = {
            { "ctx-Anna", "R", "Anna" }, { "ctx-Dora", "I", "Dora" }, { "ctx-Cleo", "C", "Cleo" },
            { "ctx-Bert", "A", "Bert" }, { "ctx-Car", "", "Car" },   { "ctx-Home", "", "Home" },
            { "ctx-Zed", "", "Zed" },
        };
        // Seven of the eight links come back, each as uid, letter and name. Ewan's X is left out,
        // and Zed's NULL arrives as an empty string.
        QCOMPARE(m->getContextRACIUIDListForActionUID("T"), expected);
        QCOMPARE(m->getContextRACIUIDListForActionUID("nobody"), QList<QStringList>());
    }

    void scopeListsAndNames_data() { TestDatabase::addDriverColumn(); }
    void scopeListsAndNames()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        // The apostrophe in the project name tests quoting. The plain link hangs on the sub-task S
        // and the R link on U, so the context list shows both that sub-tasks are searched and that
        // letters are skipped.
        MERIVON_FIXTURE(db, R"(
            project Garden's  uid=P status=2
              task Dig  uid=T
                task Plant  uid=S
                  link C1  uid=L1 role=''
              task Water  uid=U
                link C2  uid=L2 role=R
            context Shed  uid=C1
            context Anna  uid=C2
        )");
        ModelUnderTest m(db, QStringLiteral("P"));

        QStringList items = m->getItemsUIDListForModel();
        QCOMPARE(items.size(), 3);
        // A sub-task follows its parent directly; where U stands is left open.
        QVERIFY(items.indexOf("T") + 1 == items.indexOf("S"));
        QCOMPARE(m->getProjectsUIDListForModel(), QStringList({ "P" }));
        // Only plain links count, sub-tasks included.
        QCOMPARE(m->getContextsUIDListForModel(), QStringList({ "C1" }));

        QCOMPARE(m->getProjectNameForProjectUID("P"), QStringLiteral("Garden's"));
        QCOMPARE(m->getProjectNameForProjectUID("GLOBAL INBOX"), QStringLiteral("Inbox"));
        QCOMPARE(m->getProjectNameForProjectUID("INTERNAL REVIEW TODAY"), QStringLiteral("Today"));
        QCOMPARE(m->getProjectNameForProjectUID("INTERNAL REVIEW NEXT STEPS"), QString());
        QCOMPARE(m->getProjectStatusForProjectUID("P"), 2);
        // An unknown uid gives 0, while the review list in the next line gives -1, so a caller can
        // tell the two apart.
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
