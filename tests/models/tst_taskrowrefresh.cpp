// A task changed behind the list is read again into its rows, and a list tells its
// views whether any row can have sub-task rows.
#include "fixturetree.h"
#include "modelundertest.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"

namespace {
const char* const kFixture = R"(
project Home  uid=pH
  task Parent  uid=tParent  priority=1
    task Child  uid=tChild
  task Single  uid=tSingle  priority=2
project Work  uid=pW
)";
} // namespace

class TestTaskRowRefresh : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }

    void aChangedTaskIsReadAgain_data() { TestDatabase::addDriverColumn(); }
    void aChangedTaskIsReadAgain()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        ModelUnderTest m(tdb.db(), QStringLiteral("INTERNAL REVIEW EVERYTHING"));
        const QModelIndex single = m->indexForUID(QStringLiteral("tSingle"));
        QVERIFY(single.isValid());
        const int rows = m->rowCount();
        QVERIFY(TestSql::exec(tdb.db(), "update nuitems set nuprojects_uid=?, name=?, priority=?, review_dt=? "
                                        "where uid=?",
                              { "pW", "Moved away", 3, TestSql::nullText(), "tSingle" }));
        QSignalSpy changed(m.model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy layout(m.model.get(), &QAbstractItemModel::layoutChanged);
        QSignalSpy reset(m.model.get(), &QAbstractItemModel::modelReset);

        QVERIFY(m->refreshTask(QStringLiteral("tSingle")));

        QCOMPARE(m->rowCount(), rows);
        QCOMPARE(single.data().toString(), QStringLiteral("Moved away"));
        QCOMPARE(single.siblingAtColumn(KyTaskColumns::ColProjectUid).data().toString(), QStringLiteral("pW"));
        QCOMPARE(single.siblingAtColumn(KyTaskColumns::ColPriority).data().toString(), QStringLiteral("3"));
        QCOMPARE(single.data(ActionModel::ProjectNameRole).toString(), QStringLiteral("Work"));
        QVERIFY(!changed.isEmpty());
        for (const QList<QVariant>& args : changed) {
            QCOMPARE(args.at(0).toModelIndex().row(), single.row());
            QCOMPARE(args.at(1).toModelIndex().row(), single.row());
        }
        QCOMPARE(layout.count(), 0);
        QCOMPARE(reset.count(), 0);

        // A task without a row here, or gone from the table, changes nothing.
        changed.clear();
        QVERIFY(!m->refreshTask(QStringLiteral("nobody")));
        QVERIFY(TestSql::exec(tdb.db(), "delete from nuitems where uid=?", { "tParent" }));
        QVERIFY(!m->refreshTask(QStringLiteral("tParent")));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(m->indexForUID(QStringLiteral("tParent")).data().toString(), QStringLiteral("Parent"));
    }

    // The rows of a task are found through an index of the list once it is made:
    // rows added and taken after that are found, and no longer found, as they go.
    void rowsAddedAndTakenAreFollowed_data() { TestDatabase::addDriverColumn(); }
    void rowsAddedAndTakenAreFollowed()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        ModelUnderTest m(tdb.db(), QStringLiteral("pH"));
        QVERIFY(m->refreshTask(QStringLiteral("tChild")));   // the index is made here

        const QModelIndex single = m->indexForUID(QStringLiteral("tSingle"));
        QVERIFY(m->appendRowAsChild(1, single));
        QCOMPARE(m->rowCount(single), 1);
        const QModelIndex added = m->index(0, 0, single);
        const QString addedUID = added.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
        QVERIFY(!addedUID.isEmpty());
        QVERIFY(TestSql::exec(tdb.db(), "update nuitems set name=? where uid=?", { "Found", addedUID }));
        QVERIFY(m->refreshTask(addedUID));
        QCOMPARE(m->indexForUID(addedUID).data().toString(), QStringLiteral("Found"));

        // The parent row goes with its sub-task row below it.
        const QModelIndex parent = m->indexForUID(QStringLiteral("tParent"));
        QVERIFY(m->removeRowFromView(parent.row(), parent.parent()));
        QVERIFY(!m->refreshTask(QStringLiteral("tParent")));
        QVERIFY(!m->refreshTask(QStringLiteral("tChild")));
        QVERIFY(m->refreshTask(QStringLiteral("tSingle")));
    }

    void flatListsSayTheirRowsHaveNoChildren_data() { TestDatabase::addDriverColumn(); }
    void flatListsSayTheirRowsHaveNoChildren()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        {
            // Review lists are flat.
            ModelUnderTest m(tdb.db(), QStringLiteral("INTERNAL REVIEW EVERYTHING"));
            const QModelIndex single = m->indexForUID(QStringLiteral("tSingle"));
            QVERIFY(m->flags(single) & Qt::ItemNeverHasChildren);
            // A sub-task row added below changes that for every row.
            QVERIFY(m->appendRowAsChild(1, single));
            QCOMPARE(m->rowCount(single), 1);
            QVERIFY(!(m->flags(single) & Qt::ItemNeverHasChildren));
            QVERIFY(!(m->flags(m->indexForUID(QStringLiteral("tParent"))) & Qt::ItemNeverHasChildren));
        }
        {
            // A project list with sub-tasks nests them.
            ModelUnderTest m(tdb.db(), QStringLiteral("pH"));
            const QModelIndex parent = m->indexForUID(QStringLiteral("tParent"));
            QCOMPARE(m->rowCount(parent), 1);
            QVERIFY(!(m->flags(parent) & Qt::ItemNeverHasChildren));
            QVERIFY(m->hasChildren(parent));
            QVERIFY(!m->hasChildren(m->indexForUID(QStringLiteral("tSingle"))));
            QVERIFY(!m->hasChildren(parent.siblingAtColumn(1)));
        }
    }
};

MERIVON_TEST_MAIN(TestTaskRowRefresh)
#include "tst_taskrowrefresh.moc"
