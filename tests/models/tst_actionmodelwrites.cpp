// TEST_ZONES: UTC Europe/Berlin
#include "testdatabase.h"
#include "testenvironment.h"
#include "fixturetree.h"
#include "modelundertest.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/taskling.h"
#include "storage/kyclock.h"
#include "storage/kydberrornotifier.h"
#include "storage/kywritebatch.h"

#include <QSignalSpy>
#include <QTimeZone>

// Exercises the calls of the action model that create, copy, complete, delete, move and reparent
// tasks, and compares three views of each result: the rows the model shows, the columns stored in
// the database and the entries of the change log. A test slot opens its own database, fills it
// from a small text fixture, builds the model on a project or list and only then writes, so the
// model starts out from the fixture's rows. Slots ending in _data supply the rows that Qt Test
// runs the slot of the same name with. Failures are provoked by dropping a table, after which
// rows, stored data and log must be as before. Time comes from a fixed clock, which makes stored
// timestamps comparable as plain text.
class TestActionModelWrites : public QObject
{
    Q_OBJECT

private:
    // The instant set in init(), in the text form the database holds. The two must change
    // together, as every check of a creation or completion time compares with this text.
    const QString kNow = QStringLiteral("2026-03-10 14:30:00 +0000");

    // Project P with defaults (priority 3, type 2, level 1) and two default contexts.
    const char* kProjectWithDefaults = R"(
        project Garden  uid=P task_priority=3 task_type=2 level=1
          link C1  uid=PC1 role=''
          link C2  uid=PC2 role=R
        context Home  uid=C1
        context Anna  uid=C2
    )";

private slots:
    // Qt Test calls this before each data row of each slot, so one row's settings and clock never
    // carry over into the next.
    void init()
    {
        TestEnvironment::clearSettings();
        // The time is given in UTC, so kNow holds whatever local zone the test runs in.
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 3, 10), QTime(14, 30), Qt::UTC));
    }
    // Runs after each data row, also when a check has failed. The fixed time is replaced by a null
    // one; init() sets 14:30 again before the next row, so the minute added in
    // completionAndDeletion() stays within that row.
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    // Four stored values for each of two drivers, eight rows in all. Only a single digit counts as
    // a default; NULL, 10 and -1 fall back to "0".
    void projectDefaults_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        for (const QString driver : { QStringLiteral("sqlite"), QStringLiteral("postgres") }) {
            const QByteArray d = driver.toLatin1();
            QTest::newRow(d + " digit") << driver << QVariant(3) << "3";
            // A typed null: the variant knows it is an int but holds no value, which stands for
            // NULL in the column, as opposed to a stored 0.
            QTest::newRow(d + " null") << driver << QVariant(QMetaType::fromType<int>()) << "0";
            // Must give "0", neither "10" nor its first digit "1".
            QTest::newRow(d + " two digits") << driver << QVariant(10) << "0";
            QTest::newRow(d + " negative") << driver << QVariant(-1) << "0";
        }
    }
    // Puts the same value into all three default columns, so one expected text serves the three
    // getters. They answer with text, hence "3" and not 3.
    void projectDefaults()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(TestSql::insertRow(db, "nuprojects",
                                   { { "uid", "P" }, { "name", "P" }, { "task_priority", stored },
                                     { "task_type", stored }, { "protectionlevel", stored } }));
        // The project row has to be inserted before the model is built on it; all slots keep this
        // order of data first, model second.
        ModelUnderTest m(db, QStringLiteral("P"));
        QCOMPARE(m->writer().defaultTaskPriorityForProjectUID(QStringLiteral("P")), expected);
        QCOMPARE(m->writer().defaultTaskTypeForProjectUID(QStringLiteral("P")), expected);
        QCOMPARE(m->writer().defaultTaskSecurityLevelForProjectUID(QStringLiteral("P")), expected);
        // A list that is no project, and a project uid holding a quote, give "0".
        QCOMPARE(m->writer().defaultTaskPriorityForProjectUID(QStringLiteral("INTERNAL REVIEW NEXT STEPS")), QStringLiteral("0"));
        // The quote has to be taken as part of the uid, which then matches no project. The digit
        // rows are the telling ones: were the text read as a condition, P would match and "3"
        // would come back. In the other rows P itself gives "0".
        QCOMPARE(m->writer().defaultTaskTypeForProjectUID(QStringLiteral("P' or '1'='1")), QStringLiteral("0"));
    }

    void appendSiblingStoresRowDefaultsAndContexts_data() { TestDatabase::addDriverColumn(); }
    // Creates two top-level tasks in an empty project: the first leaves its type to the project,
    // the second brings its own type, link and review date.
    void appendSiblingStoresRowDefaultsAndContexts()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, kProjectWithDefaults);
        ModelUnderTest m(db, QStringLiteral("P"));
        QCOMPARE(m->rowCount(), 0);
        // Attached after the model is built, so that only insertions made by the calls below are
        // counted.
        QSignalSpy inserted(m.model.get(), &QAbstractItemModel::rowsInserted);

        const QString name = QStringLiteral("Bob's list");
        // Type -1 asks for the project's default, here 2. The empty text before the last argument
        // leaves the project to the model, which is P. The final true also inserts a row into the
        // model, where false would only store the task. The apostrophe in the name must survive
        // storing.
        const QString uid = m->appendRowAsSibling(1, QModelIndex(), -1, name, QString(), QString(), QString(), true);
        QVERIFY(!uid.isEmpty());
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(m->rowCount(), 1);
        const QModelIndex row = m->index(0, 0);
        QCOMPARE(row.data().toString(), name);
        QCOMPARE(m->index(0, KyTaskColumns::ColUid).data().toString(), uid);
        QCOMPARE(m->index(0, KyTaskColumns::ColTaskType).data().toString(), QStringLiteral("2"));
        QCOMPARE(m->index(0, KyTaskColumns::ColPriority).data().toString(), QStringLiteral("3"));
        QCOMPARE(m->index(0, KyTaskColumns::ColProtectionLevel).data().toString(), QStringLiteral("1"));
        QCOMPARE(m->index(0, KyTaskColumns::ColProjectUid).data().toString(), QStringLiteral("P"));
        // A new task has no progress at all: the cell is an invalid variant, not 0.
        QVERIFY(!m->index(0, KyTaskColumns::ColProgressPercent).data().isValid());

        // The values are read by position below, so the column order here and the numbers passed
        // to q.value() belong together.
        const QVariantList q = TestSql::row(db, QStringLiteral("select nuprojects_uid, name, super_uid, task_type, priority, protectionlevel, url, "
                                 "created_dt, review_dt, flagged from nuitems where uid=?"), { uid });
        QVERIFY(!q.isEmpty());
        QCOMPARE(q.value(0).toString(), QStringLiteral("P"));
        QCOMPARE(q.value(1).toString(), name);
        // NULL marks a top-level task; a subtask holds the uid of its parent here.
        QVERIFY(q.value(2).isNull());
        QCOMPARE(q.value(3).toInt(), 2);
        QCOMPARE(q.value(4).toInt(), 3);
        QCOMPARE(q.value(5).toInt(), 1);
        // Passes for NULL as well as for empty text, since both read as an empty string.
        // appendChild() is stricter and asks for NULL.
        QCOMPARE(q.value(6).toString(), QString());
        QCOMPARE(q.value(7).toString(), kNow);
        QVERIFY(q.value(8).isNull());
        QCOMPARE(q.value(9).toInt(), 0);

        // Sorted by context: C1 comes first with its empty role, then C2 with R. The new task has
        // taken over both links of the project together with their roles.
        QCOMPARE(TestSql::column(db, QStringLiteral("select type from nuitemcontext where itemuid=? order by contextuid"), { uid }),
                 QStringList({ QString(), QStringLiteral("R") }));
        // The links get uids of their own, unknown beforehand, so they are read back in the order
        // of their ids to compare them with the log.
        const QStringList linkUIDs =
            TestSql::column(db, QStringLiteral("select uid from nuitemcontext where itemuid=? order by id"), { uid });
        QCOMPARE(linkUIDs.size(), 2);
        // The whole log is compared, which fixes both number and order: the task first, then one
        // entry for each link under the link's own uid.
        QCOMPARE(TestSql::changeLog(db), QStringList({ TestSql::logEntry("INSERT", "nuitems", uid),
                                              TestSql::logEntry("INSERT", "nuitemcontext", linkUIDs.at(0)),
                                              TestSql::logEntry("INSERT", "nuitemcontext", linkUIDs.at(1)) }));

        // An explicit type wins over the project's default; a review date and a link are stored.
        const QString second = m->appendRowAsSibling(1, QModelIndex(), 1, QStringLiteral("Read"),
                                                     QStringLiteral("https://example.org/a'b"),
                                                     QStringLiteral("2026-03-11 08:00:00 +0000"), QString(), true);
        QVERIFY(!second.isEmpty());
        // 1 is the type passed in; the project's default would have given 2.
        QCOMPARE(TestSql::value(db, QStringLiteral("select task_type from nuitems where uid=?"), { second }).toInt(), 1);
        QCOMPARE(TestSql::value(db, QStringLiteral("select review_dt from nuitems where uid=?"), { second }).toString(),
                 QStringLiteral("2026-03-11 08:00:00 +0000"));
        // The link is kept as an attachment row of type URL, and its quote must come back
        // unchanged.
        QCOMPARE(TestSql::value(db, QStringLiteral("select link from nuattachments where itemuid=? and att_type='URL'"), { second })
                     .toString(),
                 QStringLiteral("https://example.org/a'b"));
        QCOMPARE(m->index(1, KyTaskColumns::ColReviewDt).data().toString(), QStringLiteral("2026-03-11 08:00:00 +0000"));
    }

    void appendSiblingBesideSubtaskAndOutsideTree_data() { TestDatabase::addDriverColumn(); }
    // A sibling goes under the same parent as the row it is placed beside, and a task can also be
    // stored without showing up in the model.
    void appendSiblingBesideSubtaskAndOutsideTree()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, R"(
            project P
              task Parent  uid=T
                task Child  uid=S
        )");
        ModelUnderTest m(db, QStringLiteral("P"));
        const QModelIndex sub = m->indexForUID(QStringLiteral("S"));
        QVERIFY(sub.isValid());
        // Guards the premise: S must really sit below T, or the new task would be a top-level one
        // and the check of super_uid would test something else.
        QVERIFY(sub.parent().isValid());

        const QString uid = m->appendRowAsSibling(1, sub, 0, QStringLiteral("Beside"), QString(), QString(),
                                                  QString(), true);
        QVERIFY(!uid.isEmpty());
        QCOMPARE(TestSql::value(db, QStringLiteral("select super_uid from nuitems where uid=?"), { uid }).toString(),
                 QStringLiteral("T"));
        // Looked up after the insertion, as a plain QModelIndex is not meant to be kept across
        // changes to the model.
        const QModelIndex parent = m->indexForUID(QStringLiteral("T"));
        QCOMPARE(m->rowCount(parent), 2);
        // The new task comes after S, at position 1 below T.
        QCOMPARE(m->index(1, KyTaskColumns::ColUid, parent).data().toString(), uid);
        // Defaults of a project without any: all "0".
        QCOMPARE(TestSql::value(db, QStringLiteral("select priority from nuitems where uid=?"), { uid }).toInt(), 0);

        // Stored only: no row appears, the views hear nothing.
        QSignalSpy inserted(m.model.get(), &QAbstractItemModel::rowsInserted);
        // Only T is at the top level, as S and the task just added are below it. The spy is
        // created after that insertion too, so its count starts at 0.
        const int topRows = m->rowCount();
        // The list named here takes the place of the model's own project P, and the final false
        // keeps the model untouched. The uid is still returned, as the task exists in the
        // database.
        const QString hidden = m->appendRowAsSibling(1, QModelIndex(), -1, QStringLiteral("Hidden"), QString(),
                                                     QString(), QStringLiteral("GLOBAL INBOX"), false);
        QVERIFY(!hidden.isEmpty());
        QCOMPARE(m->rowCount(), topRows);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(TestSql::value(db, QStringLiteral("select nuprojects_uid from nuitems where uid=?"), { hidden }).toString(),
                 QStringLiteral("GLOBAL INBOX"));
    }

    void creationRefusedLeavesNothing_data() { TestDatabase::addDriverColumn(); }
    // Tries the four ways of creating a task while the database refuses part of the work. Each
    // must report failure by an empty uid or false, and leave no task, no row and no log entry.
    void creationRefusedLeavesNothing()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, kProjectWithDefaults);
        // Gives the model one row, which serves below as the parent of a child and as the template
        // of a copy.
        MERIVON_FIXTURE(db, "task Template  uid=T project=P");
        ModelUnderTest m(db, QStringLiteral("P"));
        QCOMPARE(m->rowCount(), 1);
        const int before = TestSql::value(db, QStringLiteral("select count(*) from nuitems")).toInt();

        // The context links cannot be written: the task itself must not stay behind either.
        QVERIFY(TestSql::exec(db, QStringLiteral("drop table nuitemcontext")));
        QSignalSpy inserted(m.model.get(), &QAbstractItemModel::rowsInserted);
        QCOMPARE(m->appendRowAsSibling(1, QModelIndex(), 0, QStringLiteral("x"), QString(), QString(), QString(), true),
                 QString());
        QCOMPARE(m->appendRowToCollection(QStringLiteral("P"), QStringLiteral("y"), QString(), QString()), QString());
        QVERIFY(!m->appendRowAsChild(1, m->index(0, 0)));
        QVERIFY(!m->appendRowAsSiblingUsingTemplate(1, QModelIndex(), QStringLiteral("T")));
        // The model may announce a row only once everything is stored; an early signal would leave
        // views with a row that has no task behind it.
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->rowCount(m->index(0, 0)), 0);
        // A successful creation logs the task ahead of its links, so a failure at the links comes
        // after the task. An unchanged count shows that the task was taken back.
        QCOMPARE(TestSql::value(db, QStringLiteral("select count(*) from nuitems")).toInt(), before);
        QCOMPARE(TestSql::changeLog(db), QStringList());

        // The task table itself refuses.
        QVERIFY(TestSql::exec(db, QStringLiteral("drop table nuitems")));
        QCOMPARE(m->appendRowAsSibling(1, QModelIndex(), 0, QStringLiteral("x"), QString(), QString(), QString(), true),
                 QString());
        // The row of the template stays in view although its table is gone: a failed creation does
        // not make the model read its list again.
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(TestSql::changeLog(db), QStringList());
    }

    void appendChild_data() { TestDatabase::addDriverColumn(); }
    // Adds a child below a given row, then one with an invalid index as parent, which stands for
    // the top level.
    void appendChild()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, kProjectWithDefaults);
        MERIVON_FIXTURE(db, "task Parent  uid=T project=P");
        ModelUnderTest m(db, QStringLiteral("P"));

        QVERIFY(m->appendRowAsChild(1, m->indexForUID(QStringLiteral("T"))));
        // The index passed to the call is not reused; the parent is looked up again now that a row
        // has been inserted.
        const QModelIndex parent = m->indexForUID(QStringLiteral("T"));
        QCOMPARE(m->rowCount(parent), 1);
        const QString child = m->index(0, KyTaskColumns::ColUid, parent).data().toString();
        // The call takes no name, so the task gets this placeholder.
        QCOMPARE(m->index(0, 0, parent).data().toString(), QStringLiteral("untitled"));
        // A child takes its parent's uid, and the project's defaults 2, 3 and 1 just as a sibling
        // does.
        const QVariantList q = TestSql::row(db, QStringLiteral("select super_uid, nuprojects_uid, task_type, priority, protectionlevel, url "
                                 "from nuitems where uid=?"), { child });
        QVERIFY(!q.isEmpty());
        QCOMPARE(q.value(0).toString(), QStringLiteral("T"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("P"));
        QCOMPARE(q.value(2).toInt(), 2);
        QCOMPARE(q.value(3).toInt(), 3);
        QCOMPARE(q.value(4).toInt(), 1);
        QVERIFY(q.value(5).isNull());
        // The count arrives as text, because column() returns strings. Both contexts of the
        // project are linked to the child.
        QCOMPARE(TestSql::column(db, QStringLiteral("select count(*) from nuitemcontext where itemuid=?"), { child }),
                 QStringList({ QStringLiteral("2") }));

        QVERIFY(m->appendRowAsChild(1, QModelIndex()));
        QCOMPARE(m->rowCount(), 2);
        const QString top = m->index(1, KyTaskColumns::ColUid).data().toString();
        // Without a parent the column must be NULL, not an empty text.
        QVERIFY(TestSql::value(db, QStringLiteral("select super_uid from nuitems where uid=?"), { top }).isNull());
    }

    void duplicateCopiesTaskAndOneLinkPerContext_data() { TestDatabase::addDriverColumn(); }
    // Copies a task through its uid and checks which columns come along, which start afresh and
    // how doubled context links are merged.
    void duplicateCopiesTaskAndOneLinkPerContext()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, R"(
            project P
              task Report  uid=T comment='' progresspercent=50 priority=2 flagged location=Desk end=2026-04-01T10:00
                link C1  uid=L1 role=null
                link C1  uid=L2 role=R
                link C2  uid=L3 role=I
                link C3  uid=L4 role=null
                link C4  uid=L5 role=I
                link C4  uid=L6 role=A
            context C1
            context C2
            context C3
            context C4
        )");
        ModelUnderTest m(db, QStringLiteral("P"));
        QCOMPARE(m->rowCount(), 1);

        // An empty uid and one that matches no task are both refused before anything is shown or
        // logged.
        QVERIFY(!m->appendRowAsSiblingUsingTemplate(1, QModelIndex(), QString()));
        QVERIFY(!m->appendRowAsSiblingUsingTemplate(1, QModelIndex(), QStringLiteral("nobody")));
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(TestSql::changeLog(db), QStringList());

        QVERIFY(m->appendRowAsSiblingUsingTemplate(1, QModelIndex(), QStringLiteral("T")));
        QCOMPARE(m->rowCount(), 2);
        const QString copy = m->index(1, KyTaskColumns::ColUid).data().toString();
        QVERIFY(!copy.isEmpty());
        // The copy is a task of its own, so it must not share the template's uid.
        QVERIFY(copy != QStringLiteral("T"));
        QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("Report"));
        QCOMPARE(m->index(1, KyTaskColumns::ColLocation).data().toString(), QStringLiteral("Desk"));

        const QVariantList q = TestSql::row(db, QStringLiteral("select name, comment, progresspercent, priority, flagged, end_dt, created_dt, "
                                 "nuprojects_uid from nuitems where uid=?"), { copy });
        QVERIFY(!q.isEmpty());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Report"));
        // The template's empty comment becomes NULL in the copy.
        QVERIFY(q.value(1).isNull());
        // The template stands at 50 percent; a copy starts without progress, while priority, flag
        // and end date are kept.
        QVERIFY(q.value(2).isNull());
        QCOMPARE(q.value(3).toInt(), 2);
        QCOMPARE(q.value(4).toInt(), 1);
        QCOMPARE(q.value(5).toString(), QStringLiteral("2026-04-01 10:00:00 +0000"));
        // The copy is created now; this time is not taken from the template.
        QCOMPARE(q.value(6).toString(), kNow);
        QCOMPARE(q.value(7).toString(), QStringLiteral("P"));

        // One link per context, as the editor allows: a context the template holds twice
        // comes along plainly when one of its links is plain, else in the first of R, A, C, I.
        // A NULL letter becomes a plain link.
        QCOMPARE(TestSql::column(db, QStringLiteral("select contextuid || ':' || coalesce(type, '-') from nuitemcontext "
                                           "where itemuid=? order by contextuid, type"),
                        { copy }),
                 QStringList({ QStringLiteral("C1:"), QStringLiteral("C2:I"), QStringLiteral("C3:"),
                               QStringLiteral("C4:A") }));
        // Six links of the template shrink to four, one per context, so the log has 1 + 4 = 5
        // entries with the task first.
        const QStringList log = TestSql::changeLog(db);
        QCOMPARE(log.size(), 5);
        QCOMPARE(log.first(), TestSql::logEntry("INSERT", "nuitems", copy));
        // filter() keeps the entries that contain this text, so the check depends on the wording
        // that logEntry() produces.
        QCOMPARE(log.filter(QStringLiteral("INSERT nuitemcontext")).size(), 4);
    }

    void collectionTaskIsStoredWithoutNode_data() { TestDatabase::addDriverColumn(); }
    // Stores a task in project P while the model shows another list, so the model must not gain a
    // row.
    void collectionTaskIsStoredWithoutNode()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, kProjectWithDefaults);
        ModelUnderTest m(db, QStringLiteral("GLOBAL INBOX"));
        // Counted beforehand rather than assumed, as only the absence of a change matters.
        const int rows = m->rowCount();
        const QString uid = m->appendRowToCollection(QStringLiteral("P"), QStringLiteral("Site"),
                                                     QStringLiteral("https://example.org"),
                                                     QStringLiteral("2026-03-12 00:00:00 +0000"));
        QVERIFY(!uid.isEmpty());
        QCOMPARE(m->rowCount(), rows);
        const QVariantList q = TestSql::row(db, QStringLiteral("select nuprojects_uid, name, url, review_dt, priority, super_uid from nuitems "
                                 "where uid=?"), { uid });
        QVERIFY(!q.isEmpty());
        QCOMPARE(q.value(0).toString(), QStringLiteral("P"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Site"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("https://example.org"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("2026-03-12 00:00:00 +0000"));
        // The 3 is P's default: defaults and contexts follow the project the task goes to, not the
        // list the model shows.
        QCOMPARE(q.value(4).toInt(), 3);
        QVERIFY(q.value(5).isNull());
        // The one attachment is the link passed in, which is stored in the url column as well.
        QCOMPARE(m->getAttachmentCountForUID(uid), 1);
        QCOMPARE(TestSql::value(db, QStringLiteral("select count(*) from nuitemcontext where itemuid=?"), { uid }).toInt(), 2);
    }

    void completionAndDeletion_data() { TestDatabase::addDriverColumn(); }
    // Walks one task through completing, reopening, deleting and restoring, each done twice. A
    // repeated call succeeds but writes nothing, so the log grows by one entry per real change and
    // ends at 4.
    void completionAndDeletion()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, "project P\n  task Task  uid=T");
        ModelUnderTest m(db, QStringLiteral("P"));
        const QString completed = QStringLiteral("select completed_dt from nuitems where uid='T'");

        QVERIFY(m->checkAndMarkAsCompleted(QStringLiteral("T")));
        QCOMPARE(TestSql::value(db, completed).toString(), kNow);
        QCOMPARE(TestSql::changeLog(db), QStringList({ TestSql::logEntry("UPDATE", "nuitems", "T") }));
        // A second completion keeps the first time and logs nothing.
        KyClock::advanceMSecs(60000);
        // The clock now reads 14:31. Had the second call written again, the stored time would have
        // moved on from 14:30.
        QVERIFY(m->checkAndMarkAsCompleted(QStringLiteral("T")));
        QCOMPARE(TestSql::value(db, completed).toString(), kNow);
        QCOMPARE(TestSql::changeLog(db).size(), 1);

        QVERIFY(m->uncompleteItem(QStringLiteral("T")));
        QVERIFY(TestSql::value(db, completed).isNull());
        QCOMPARE(TestSql::changeLog(db).size(), 2);
        // Reopening an open task is the same rule turned round: nothing to change, nothing logged.
        QVERIFY(m->uncompleteItem(QStringLiteral("T")));
        QCOMPARE(TestSql::changeLog(db).size(), 2);

        QVERIFY(m->checkAndMarkAsDeleted(QStringLiteral("T")));
        QCOMPARE(TestSql::value(db, QStringLiteral("select deleted_flag from nuitems where uid='T'")).toInt(), 1);
        // Deletion takes the clock's present time, one minute after kNow because of the advance
        // above.
        QCOMPARE(TestSql::value(db, QStringLiteral("select deleted_dt from nuitems where uid='T'")).toString(),
                 QStringLiteral("2026-03-10 14:31:00 +0000"));
        QCOMPARE(TestSql::changeLog(db).size(), 3);
        QVERIFY(m->checkAndMarkAsDeleted(QStringLiteral("T")));
        QCOMPARE(TestSql::changeLog(db).size(), 3);
        QVERIFY(m->undeleteItem(QStringLiteral("T")));
        // Restoring puts NULL back into both columns, the state of a task that was never deleted,
        // and not a 0 in the flag.
        QVERIFY(TestSql::value(db, QStringLiteral("select deleted_flag from nuitems where uid='T'")).isNull());
        QVERIFY(TestSql::value(db, QStringLiteral("select deleted_dt from nuitems where uid='T'")).isNull());
        QCOMPARE(TestSql::changeLog(db).size(), 4);
        // So is restoring a task that is out of the Trash.
        QVERIFY(m->undeleteItem(QStringLiteral("T")));
        QCOMPARE(TestSql::changeLog(db).size(), 4);

        // A uid of no task (deleted meanwhile) changes no row, leaves no change-log row and
        // fails, so that the user learns the change was not made.
        QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        QVERIFY(!m->uncompleteItem(QStringLiteral("nobody")));
        QVERIFY(!m->undeleteItem(QStringLiteral("nobody")));
        QVERIFY(!m->checkAndMarkAsCompleted(QStringLiteral("nobody")));
        // One signal for each of the three calls. The notifier is a shared instance, and the spy
        // is created just before them, so nothing earlier is counted.
        QCOMPARE(failed.count(), 3);
        QCOMPARE(TestSql::changeLog(db).size(), 4);

        // A refused statement answers false and logs nothing.
        QVERIFY(TestSql::exec(db, QStringLiteral("drop table nuitems")));
        QVERIFY(!m->checkAndMarkAsCompleted(QStringLiteral("T")));
        QVERIFY(!m->checkAndMarkAsDeleted(QStringLiteral("T")));
        QVERIFY(!m->undeleteItem(QStringLiteral("T")));
        QCOMPARE(TestSql::changeLog(db).size(), 4);
    }

    void writeBatches_data() { TestDatabase::addDriverColumn(); }
    // Runs writes inside a batch that is rolled back, one that is left open and one that is
    // committed. Tasks and change log must share the same fate in all three.
    void writeBatches()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, "project P\n  task T1\n  task T2");
        ModelUnderTest m(db, QStringLiteral("P"));
        // Counts the tasks not completed: 2 at the start, and 0 once both completions are
        // committed.
        const QString open = QStringLiteral("select count(*) from nuitems where completed_dt is null");

        // Given up: nothing of the batch stays, nested creation included.
        {
            KyWriteBatch batch(m->connection());
            QVERIFY(batch.isOpen());
            QVERIFY(m->checkAndMarkAsCompleted("T1"));
            QVERIFY(m->checkAndMarkAsCompleted("T2"));
            // Creating a task writes within the batch already open, and must not settle its share
            // early; otherwise the task would outlive the rollback.
            QVERIFY(!m->appendRowToCollection("P", "new", QString(), QString()).isEmpty());
            batch.rollback();
            // A batch given up cannot be committed afterwards; the call must answer false and not
            // pretend success.
            QVERIFY(!batch.commit());
        }
        QCOMPARE(TestSql::value(db, open).toInt(), 2);
        // The third task, created inside the batch, is gone as well.
        QCOMPARE(TestSql::value(db, QStringLiteral("select count(*) from nuitems")).toInt(), 2);
        QCOMPARE(TestSql::changeLog(db), QStringList());

        // Left without commit (an early return): the same.
        {
            KyWriteBatch batch(m->connection());
            // The batch goes out of scope at the closing brace without a commit, and its
            // destructor has to undo the completion.
            QVERIFY(m->checkAndMarkAsCompleted("T1"));
        }
        QCOMPARE(TestSql::value(db, open).toInt(), 2);
        QCOMPARE(TestSql::changeLog(db), QStringList());

        // Opening works again on the same connection, so the two abandoned batches have released
        // it. Declared after the model and the database, this batch is also destroyed before them.
        KyWriteBatch batch(m->connection());
        QVERIFY(batch.isOpen());
        QVERIFY(m->checkAndMarkAsCompleted("T1"));
        QVERIFY(m->checkAndMarkAsCompleted("T2"));
        QVERIFY(batch.commit());
        QCOMPARE(TestSql::value(db, open).toInt(), 0);
        QCOMPARE(TestSql::changeLog(db).size(), 2);
    }

    void movesToListsAndProjects_data() { TestDatabase::addDriverColumn(); }
    // Some targets are lists and not projects: moving a task there changes its state and leaves
    // its project alone, whereas a real project replaces the stored one.
    void movesToListsAndProjects()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, "project P\n  task Task  uid=T\nproject Q");
        ModelUnderTest m(db, QStringLiteral("P"));

        QVERIFY(m->moveNuItemToNuProject(QStringLiteral("T"), QStringLiteral("GLOBAL DELETED")));
        QCOMPARE(TestSql::value(db, QStringLiteral("select deleted_flag from nuitems where uid='T'")).toInt(), 1);
        // Moving to this list sets the flag but no time, unlike checkAndMarkAsDeleted(), which
        // stores both.
        QVERIFY(TestSql::value(db, QStringLiteral("select deleted_dt from nuitems where uid='T'")).isNull());
        QCOMPARE(TestSql::value(db, QStringLiteral("select nuprojects_uid from nuitems where uid='T'")).toString(),
                 QStringLiteral("P"));
        QVERIFY(m->moveNuItemToNuProject(QStringLiteral("T"), QStringLiteral("GLOBAL COMPLETED")));
        QCOMPARE(TestSql::value(db, QStringLiteral("select completed_dt from nuitems where uid='T'")).toString(), kNow);

        // Into a project: open and undeleted afterwards.
        QVERIFY(m->moveNuItemToNuProject(QStringLiteral("T"), QStringLiteral("Q")));
        QCOMPARE(TestSql::value(db, QStringLiteral("select nuprojects_uid from nuitems where uid='T'")).toString(),
                 QStringLiteral("Q"));
        QVERIFY(TestSql::value(db, QStringLiteral("select deleted_flag from nuitems where uid='T'")).isNull());
        QVERIFY(TestSql::value(db, QStringLiteral("select completed_dt from nuitems where uid='T'")).isNull());
        // The list holds the same entry three times, one per move. The last move changes project,
        // flag and completion together and is still logged as a single update.
        QCOMPARE(TestSql::changeLog(db), QStringList(3, TestSql::logEntry("UPDATE", "nuitems", "T")));

        QVERIFY(TestSql::exec(db, QStringLiteral("drop table nuitems")));
        QVERIFY(!m->moveNuItemToNuProject(QStringLiteral("T"), QStringLiteral("P")));
        QCOMPARE(TestSql::changeLog(db).size(), 3);
    }

    // Three dates per driver. The driver comes first, followed by the date passed in and the text
    // expected in the column, where an invalid variant stands for NULL.
    void reviewDates_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QVariant>("stored");
        for (const QString driver : { QStringLiteral("sqlite"), QStringLiteral("postgres") }) {
            const QByteArray d = driver.toLatin1();
            // The offset is given in seconds: 7200 are two hours, so 09:00 there is stored as
            // 07:00 UTC.
            QTest::newRow(d + " two hours ahead")
                << driver << QDateTime(QDate(2026, 6, 1), QTime(9, 0), QTimeZone(7200))
                << QVariant(QStringLiteral("2026-06-01 07:00:00 +0000"));
            // The expected text is computed because it depends on the zone of the run: 09:00 in
            // June is 07:00 UTC in Berlin, but stays 09:00 in UTC.
            QTest::newRow(d + " local") << driver << QDateTime(QDate(2026, 6, 1), QTime(9, 0)).toUTC().toLocalTime()
                                        << QVariant(QDateTime(QDate(2026, 6, 1), QTime(9, 0)).toUTC().toString(
                                               QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")));
            QTest::newRow(d + " invalid") << driver << QDateTime() << QVariant();
        }
    }
    void reviewDates()
    {
        QFETCH(QDateTime, date);
        QFETCH(QVariant, stored);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        // The task starts with a review date, so a NULL found later can only come from the call
        // that cleared it.
        MERIVON_FIXTURE(db, "task Task  uid=T project='GLOBAL INBOX' review=2020-01-01");
        ModelUnderTest m(db, QStringLiteral("GLOBAL INBOX"));
        QVERIFY(m->setReviewDateForUID(date, QStringLiteral("T")));
        const QVariant review = TestSql::value(db, QStringLiteral("select review_dt from nuitems where uid='T'"));
        if (stored.isValid())
            QCOMPARE(review.toString(), stored.toString());
        else
            QVERIFY(review.isNull());
        // Clearing the date counts as a change like setting one, and each is logged once.
        QCOMPARE(TestSql::changeLog(db), QStringList({ TestSql::logEntry("UPDATE", "nuitems", "T") }));
    }

    void subtaskTestsAndWalk_data() { TestDatabase::addDriverColumn(); }
    // Checks the tests for open and undeleted subtasks, and the walk that collects all descendants
    // of a task.
    void subtaskTestsAndWalk()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        const QString p = QStringLiteral("P");
        MERIVON_FIXTURE(db, R"(
            project P
              task T
                task A
                  task A1  deleted
                task B
              task D
                task D1  deleted
              task E
                task E1  completed=''
        )");
        ModelUnderTest m(db, p);

        // Each branch is followed to its end before the next: A, its child A1, then B. The deleted
        // A1 is listed too, the task T itself is not.
        QCOMPARE(m->getSubtasksUIDListForTaskUID("T"), QStringList({ "A", "A1", "B" }));
        QCOMPARE(m->getSubtasksUIDListForTaskUID("B"), QStringList());
        QVERIFY(m->hasOpenSubtasks("T"));
        // The only subtask of D is deleted, which counts neither as open nor as undeleted.
        QVERIFY(!m->hasOpenSubtasks("D"));
        // An empty completion text is no completion: E1 is open, as its row and its list show.
        QVERIFY(m->hasOpenSubtasks("E"));
        QVERIFY(m->hasUndeletedSubtasks("E"));
        QVERIFY(!m->hasUndeletedSubtasks("D"));
        QVERIFY(!m->hasUndeletedSubtasks("nobody"));

        // A cycle that came from elsewhere: the walk ends and never lists the task itself.
        QVERIFY(TestSql::exec(db, QStringLiteral("update nuitems set super_uid='A1' where uid='T'")));
        // The stored chain is now T, A, A1 and T again. The walk must stop on meeting its starting
        // point; without that it would never end.
        QCOMPARE(m->getSubtasksUIDListForTaskUID("T"), QStringList({ "A", "A1", "B" }));
        // Started at A, it finds A1, then T below A1, then B below T. A is also a child of T but
        // is left out as the start.
        QCOMPARE(m->getSubtasksUIDListForTaskUID("A"), QStringList({ "A1", "T", "B" }));
    }

    void reparenting_data() { TestDatabase::addDriverColumn(); }
    // The new parent comes first and the task to move second, and the parent may be given as a uid
    // or as an index.
    void reparenting()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        const QString p = QStringLiteral("P");
        MERIVON_FIXTURE(db, R"(
            project P
              task T
                task A
                  task A1
              task U
        )");
        ModelUnderTest m(db, p);
        QCOMPARE(m->rowCount(), 2);

        // Below itself or below one of its descendants: refused, nothing written.
        QVERIFY(!m->setSuperUIDForUID(QStringLiteral("T"), QStringLiteral("T")));
        QVERIFY(!m->setSuperUIDForUID(QStringLiteral("A1"), QStringLiteral("T")));
        // The variant taking an index must refuse a descendant just as the one taking a uid does.
        QVERIFY(!m->setSuperUIDForUID(m->indexForUID(QStringLiteral("A1")), QStringLiteral("T")));
        QVERIFY(TestSql::value(db, QStringLiteral("select super_uid from nuitems where uid='T'")).isNull());
        QCOMPARE(TestSql::changeLog(db), QStringList());

        // Under another row of the tree, then back to the top level.
        QSignalSpy reset(m.model.get(), &QAbstractItemModel::modelReset);
        QVERIFY(m->setSuperUIDForUID(m->indexForUID(QStringLiteral("U")), QStringLiteral("T")));
        QCOMPARE(TestSql::value(db, QStringLiteral("select super_uid from nuitems where uid='T'")).toString(),
                 QStringLiteral("U"));
        QCOMPARE(reset.count(), 0); // the row moves; the list is not read again
        // T has gone below U along with its own subtasks, so U alone is left at the top.
        QCOMPARE(m->rowCount(), 1);
        QVERIFY(m->indexForUID(QStringLiteral("T")).parent().isValid());

        // An invalid index as parent means the top level, stored as NULL.
        QVERIFY(m->setSuperUIDForUID(QModelIndex(), QStringLiteral("T")));
        QVERIFY(TestSql::value(db, QStringLiteral("select super_uid from nuitems where uid='T'")).isNull());
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(TestSql::changeLog(db), QStringList(2, TestSql::logEntry("UPDATE", "nuitems", "T")));

        // A cycle already stored: walks end, and closing another one is refused.
        QVERIFY(TestSql::exec(db, QStringLiteral("update nuitems set super_uid='A1' where uid='T'")));
        // With T stored below A1, the descendants of A1 are T and A. A is thus no valid parent for
        // A1, even though it is the one already stored.
        QVERIFY(!m->setSuperUIDForUID(QStringLiteral("A"), QStringLiteral("A1")));
    }

    void removingRows_data() { TestDatabase::addDriverColumn(); }
    // Removing rows from the model marks the tasks as deleted in the database; the records
    // themselves stay.
    void removingRows()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        const QString p = QStringLiteral("P");
        MERIVON_FIXTURE(db, R"(
            project P
              task T1
                task S
              task T2
              task T3
              task T4
        )");
        ModelUnderTest m(db, p);
        QCOMPARE(m->rowCount(), 4);

        const QModelIndex t1 = m->indexForUID(QStringLiteral("T1"));
        // Row 0 below T1 is S, so only the subtask goes and T1 stays.
        QVERIFY(m->removeRows(0, 1, t1));
        QCOMPARE(m->rowCount(m->indexForUID(QStringLiteral("T1"))), 0);
        QCOMPARE(TestSql::value(db, QStringLiteral("select deleted_flag from nuitems where uid='S'")).toInt(), 1);

        // Both uids are read before the removal, since the positions afterwards belong to other
        // tasks.
        const QString second = m->index(1, KyTaskColumns::ColUid).data().toString();
        const QString third = m->index(2, KyTaskColumns::ColUid).data().toString();
        QVERIFY(m->removeRows(1, 2, QModelIndex()));
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(TestSql::value(db, QStringLiteral("select deleted_flag from nuitems where uid=?"), { second }).toInt(), 1);
        QCOMPARE(TestSql::value(db, QStringLiteral("select deleted_flag from nuitems where uid=?"), { third }).toInt(), 1);
        // One entry for S and one for each of the two top-level rows, although those went in a
        // single call.
        QCOMPARE(TestSql::changeLog(db).size(), 3);

        // Out of range: refused, nothing happens.
        QVERIFY(!m->removeRows(2, 1, QModelIndex()));
        QVERIFY(!m->removeRows(-1, 1, QModelIndex()));

        // Taken out of the view only.
        const QString last = m->index(1, KyTaskColumns::ColUid).data().toString();
        QVERIFY(m->removeRowFromView(1, QModelIndex()));
        QCOMPARE(m->rowCount(), 1);
        // The flag is still NULL: the task has left the view but not its list in the database.
        QVERIFY(TestSql::value(db, QStringLiteral("select deleted_flag from nuitems where uid=?"), { last }).isNull());
        QCOMPARE(TestSql::changeLog(db).size(), 3);

        // The database refuses: the row stays.
        QVERIFY(TestSql::exec(db, QStringLiteral("drop table nuitems")));
        QVERIFY(!m->removeRows(0, 1, QModelIndex()));
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(TestSql::changeLog(db).size(), 3);
    }

    void reloadProjectName_data() { TestDatabase::addDriverColumn(); }
    // Changes a task's project by a direct statement, which the model does not see, and then has
    // the model refresh that one row.
    void reloadProjectName()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, "project P\n  task T");
        ModelUnderTest m(db, QStringLiteral("P"));
        QVERIFY(TestSql::exec(db, QStringLiteral("update nuitems set nuprojects_uid='Q' where uid='T'")));
        m->reloadProjectNameForIndexFromDatabase(m->indexForUID(QStringLiteral("T")));
        // The row stays in the list of P although its task now belongs to Q; only the cell with
        // the project has been refreshed.
        QCOMPARE(m->index(0, KyTaskColumns::ColProjectUid).data().toString(), QStringLiteral("Q"));
        QCOMPARE(TestSql::changeLog(db), QStringList({ TestSql::logEntry("UPDATE", "nuitems", "T") }));
    }
};

// The class with Q_OBJECT lives in a source file and not in a header, so the moc output has to be
// included below, after the class is fully declared.
MERIVON_TEST_MAIN(TestActionModelWrites)
#include "tst_actionmodelwrites.moc"
