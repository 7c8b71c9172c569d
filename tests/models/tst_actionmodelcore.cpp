// TEST_ZONES: UTC Europe/Berlin Asia/Kolkata
#include "testdatabase.h"
#include "testenvironment.h"
#include "fixturetree.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/taskling.h"
#include "storage/kyclock.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

// Tasks of the list P1 (no project row), priority 1, not flagged, not deleted.
const char* const kTaskDefaults = "defaults task  project=P1 priority=1 flagged=0 deleted_flag=0\n";

// A column name cannot be a bound parameter, so field goes into the SQL text and must be a plain
// column name; uid is bound. The value comes from the database and not from the model, which lets
// a test compare the two.
QVariant storedValue(QSqlDatabase db, const QString& field, const QString& uid)
{
    return TestSql::value(db, QStringLiteral("select %1 from nuitems where uid = ?").arg(field), { uid });
}

int logRows(QSqlDatabase db, const QString& uid)
{
    const QVariant rows = TestSql::value(db, QStringLiteral("select count(*) from nusynclog where uid = ? and "
                                                            "changetype = 'UPDATE' and tablename = 'nuitems'"),
                                         { uid });
    // A query without an answer gives -1, so it cannot pass for a log with 0 entries.
    return rows.isValid() ? rows.toInt() : -1;
}

} // namespace

// Covers the tree node Taskling, the mapping between columns and field names, the item-model
// interface, writing through setData, and the change log. The model tests fill the table before
// they build the model, then check the row in memory, the stored value and the log separately,
// because a write has to keep the three in step.
class TestActionModelCore : public QObject
{
    Q_OBJECT

private slots:
    // Without a time zone this is 9:00 local time: 07:00 UTC in Berlin and 03:30 UTC in Kolkata.
    // Expected texts are therefore worked out with toUTC and not written down.
    void init() { KyClock::setFixedDateTime(QDateTime(QDate(2026, 7, 1), QTime(9, 0))); }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void tasklingTree()
    {
        // Naming a parent in the constructor does not put the node into that parent's child list;
        // appendChild does, and from then on the parent deletes the node.
        Taskling* root = new Taskling({QStringLiteral("h")});
        Taskling* a = new Taskling({QStringLiteral("a"), 1}, root);
        Taskling* b = new Taskling({QStringLiteral("b")}, root);
        QCOMPARE(root->childCount(), 0);   // the caller appends
        root->appendChild(a);
        root->appendChild(b);
        QCOMPARE(b->row(), 1);
        // A node without a parent answers row 0.
        QCOMPARE(root->row(), 0);
        QCOMPARE(a->columnCount(), 2);
        // Values are numbered from 0, so index 2 is one past the end of a's two values and gives
        // an invalid variant.
        QVERIFY(!a->data(2).isValid());
        QVERIFY(!root->child(2));
        QVERIFY(!root->child(-1));
        a->setData(1, 5);
        QCOMPARE(a->data(1), QVariant(5));
        // removeChild takes the node out without deleting it, so the caller owns b again; the
        // second call finds nothing and answers false.
        QVERIFY(root->removeChild(b));
        QVERIFY(!root->removeChild(b));
        QCOMPARE(root->childCount(), 1);
        // b has left the tree by now, so deleting root afterwards does not delete it a second
        // time.
        delete b;
        delete root;   // deletes a with it
    }

    void fieldNames()
    {
        QCOMPARE(ActionModel::getColumnFromFieldName("nuprojects_uid"), 3);
        QCOMPARE(ActionModel::getColumnFromFieldName("progresspercent"), 24);
        // Names are matched with their letter case, so Name is not name. The next one, task, is a
        // column of nuitems that has no column in the model.
        QCOMPARE(ActionModel::getColumnFromFieldName("Name"), -1);
        QCOMPARE(ActionModel::getColumnFromFieldName("task"), -1);
        QCOMPARE(ActionModel::getFieldNameFromColumn(0), QStringLiteral("name"));
        QCOMPARE(ActionModel::getFieldNameFromColumn(22), QStringLiteral("super_uid"));
        // The columns run from 0 to 24, so 25 and -1 lie just outside and give an empty name.
        QVERIFY(ActionModel::getFieldNameFromColumn(25).isEmpty());
        QVERIFY(ActionModel::getFieldNameFromColumn(-1).isEmpty());
        // Going from column to name and back must end at the same column, which fails if two
        // columns share a name or one has none.
        for (int c = 0; c < KyTaskColumns::TaskColumnCount; ++c)
            QCOMPARE(ActionModel::getColumnFromFieldName(ActionModel::getFieldNameFromColumn(c)), c);
        QCOMPARE(ActionModel::escapeString("it's"), QStringLiteral("it''s"));
    }

    void itemModel_data() { TestDatabase::addDriverColumn(); }
    void itemModel()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kTaskDefaults + QStringLiteral(R"(
            task Parent  uid=t1
              task Child  uid=t2
        )"));
        TaskListParams project;
        project.listUID = QStringLiteral("P1");
        project.completedFilter = TaskListParams::AllTasks;
        ActionModel model(tdb.db(), project);
        // The tester listens to the model's signals and checks indexes and parents after changes,
        // failing the test on a contradiction. It is declared after the model so that it is
        // destroyed first.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        QCOMPARE(model.columnCount(), 25);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Task"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Type"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("UID"));
        // The first three columns have titles of their own; columns 3 and 24 show their field
        // names.
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("nuprojects_uid"));
        QCOMPARE(model.headerData(24, Qt::Horizontal).toString(), QStringLiteral("progresspercent"));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());

        // t2 hangs below t1, so the top level has a single row.
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex parent = model.index(0, 0);
        QCOMPARE(model.rowCount(parent), 1);
        QCOMPARE(model.rowCount(model.index(0, 1)), 0);   // only column 0 has children
        QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).isValid());
        QCOMPARE(model.flags(parent), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
        const QModelIndex child = model.indexForUID("t2");
        QCOMPARE(child.parent(), parent);
        QCOMPARE(child.data().toString(), QStringLiteral("Child"));

        // reload lays out again without reading: rows stay as they were
        QVERIFY(TestSql::exec(tdb.db(), "update nuitems set name='Renamed' where uid='t1'"));
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        model.reload();
        QCOMPARE(layout.count(), 1);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Parent"));
        model.reloadItems();
        // The row is asked for again because a plain QModelIndex such as parent must not be kept
        // across a reload.
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Renamed"));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.reloadIndex(model.index(0, 5));
        QCOMPARE(changed.count(), 1);
        // The index passed in lies in column 5, yet the signal spans columns 0 to 21 of its row.
        QCOMPARE(changed.at(0).at(0).toModelIndex().column(), 0);
        QCOMPARE(changed.at(0).at(1).toModelIndex().column(), 21);
    }

    void setData_data() { TestDatabase::addDriverColumn(); }
    void setData()
    {
        QFETCH(QString, driver);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kTaskDefaults + QStringLiteral("task Parent  uid=t1"));
        TaskListParams project;
        project.listUID = QStringLiteral("P1");
        project.completedFilter = TaskListParams::AllTasks;
        ActionModel model(tdb.db(), project);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex name = model.index(0, KyTaskColumns::ColName);

        // no value: refused, nothing written
        QVERIFY(!model.setData(name, QVariant()));
        QCOMPARE(logRows(tdb.db(), "t1"), 0);

        // a quote reaches the database unchanged
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // If the text were pasted into the statement, its quote would end the string and the rest
        // would run as SQL.
        QVERIFY(model.setData(name, QStringLiteral("Bob's list'); drop table nuitems; --")));
        QCOMPARE(storedValue(tdb.db(), "name", "t1").toString(),
                 QStringLiteral("Bob's list'); drop table nuitems; --"));
        QCOMPARE(name.data().toString(), QStringLiteral("Bob's list'); drop table nuitems; --"));
        QCOMPARE(logRows(tdb.db(), "t1"), 1);
        // One edit announces itself twice through dataChanged but writes one log entry. The
        // refused call above is not counted, as the spy did not exist yet.
        QCOMPARE(changed.count(), 2);

        // a null value stores NULL
        const QModelIndex location = model.index(0, KyTaskColumns::ColLocation);
        QVERIFY(model.setData(location, QStringLiteral("Office")));
        // This variant is null but valid, because it has the type QString. It clears the field,
        // while the invalid QVariant() above is refused. Office is stored first so that there is
        // something to clear.
        QVERIFY(model.setData(location, QVariant(QMetaType::fromType<QString>())));
        QVERIFY(storedValue(tdb.db(), "location", "t1").isNull());
        QVERIFY(location.data().isNull());

        // a date-time is stored as UTC text, and the row holds that text
        const QDateTime review(QDate(2026, 7, 2), QTime(14, 30));
        const QModelIndex reviewIndex = model.index(0, KyTaskColumns::ColReviewDt);
        QVERIFY(model.setData(reviewIndex, review));
        // The +0000 is fixed text in the format and is right only because toUTC comes first. In
        // Kolkata 14:30 becomes 09:00.
        const QString expected = review.toUTC().toString("yyyy-MM-dd HH:mm:ss +0000");
        // 7200 seconds is Berlin's summer offset. In that zone the expected text is checked
        // against a written-out value, so a mistake in the conversion cannot hide on both sides.
        if (review.offsetFromUtc() == 7200)
            QCOMPARE(expected, QStringLiteral("2026-07-02 12:30:00 +0000"));
        QCOMPARE(storedValue(tdb.db(), "review_dt", "t1").toString(), expected);
        QCOMPARE(reviewIndex.data(), QVariant(expected));

        // numbers given as text reach integer columns on both drivers
        const QModelIndex priority = model.index(0, KyTaskColumns::ColPriority);
        QVERIFY(model.setData(priority, QStringLiteral("3")));
        QCOMPARE(storedValue(tdb.db(), "priority", "t1").toInt(), 3);
        QVERIFY(model.setData(priority, 2));
        QCOMPARE(storedValue(tdb.db(), "priority", "t1").toInt(), 2);
        // The number 2 went in, but the row answers with the text 2, just as it does after a load.
        QCOMPARE(priority.data(), QVariant(QStringLiteral("2")));

        // a refused update leaves the row and the log as they were
        const int before = logRows(tdb.db(), "t1");
        // PostgreSQL refuses text that is not a number for an integer column, so the failure can
        // be forced with that driver.
        if (driver == QLatin1String("postgres")) {
            QVERIFY(!model.setData(priority, QStringLiteral("high")));
            QCOMPARE(priority.data(), QVariant(QStringLiteral("2")));
            QCOMPARE(logRows(tdb.db(), "t1"), before);
        }
    }

    void changeLog_data() { TestDatabase::addDriverColumn(); }
    void changeLog()
    {
        MERIVON_TEST_DATABASE(tdb);
        TaskListParams project;
        project.listUID = QStringLiteral("P1");
        project.completedFilter = TaskListParams::AllTasks;
        ActionModel model(tdb.db(), project);
        model.addChangeOnTableForUID("UPDATE", "nuitems", QString());
        model.addChangeOnTableForUID("UPDATE", "nuitems", "it's");
        // Two calls, one entry: an empty uid is not logged, and the apostrophe in the other
        // arrives unchanged.
        QCOMPARE(TestSql::column(tdb.db(), "select uid from nusynclog"), QStringList({ "it's" }));
        QCOMPARE(TestSql::value(tdb.db(), "select dts from nusynclog").toString(), QStringLiteral("2026-07-01 ") +
                 QDateTime(QDate(2026, 7, 1), QTime(9, 0)).toUTC().toString("HH:mm:ss") + " +0000");

        const QString a = model.createNewUID();
        const QString b = model.createNewUID();
        // The clock stands still, so the two uids begin with the same time and have to differ in
        // what follows it.
        QVERIFY(a != b);
        QVERIFY(a.startsWith(QDateTime(QDate(2026, 7, 1), QTime(9, 0)).toUTC().toString("yyyy-MM-dd HH:mm:ss")));
    }
};

MERIVON_TEST_MAIN(TestActionModelCore)
#include "tst_actionmodelcore.moc"
