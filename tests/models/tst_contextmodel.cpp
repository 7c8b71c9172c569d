/*
 * Checks ContextModel against databases on two drivers, SQLite and PostgreSQL. A database test
 * opens a test database, writes a text fixture into it and builds the model afterwards, so what
 * the model shows can be compared with known rows. Tests that write look at both sides: the
 * model's rows and signals, and the tables with the change log. The order of steps within a test
 * matters, because row numbers, counts and log entries build on the steps before. Writes are also
 * refused on purpose, to see that model and log then stay as they were.
 */
#include <QAbstractItemModelTester>
#include <QPixmap>
#include <QSignalSpy>

#include "models/contextmodel.h"
#include "fixturetree.h"
#include "testdatabase.h"
#include "testsql.h"
#include "testenvironment.h"

namespace {

// Every case once per driver, for contexts of a task and of a project.
void addDriverAndOwnerRows()
{
    QTest::addColumn<QString>("driver");
    // The option travels as a plain int, so the enum needs no metatype registration; the tests
    // cast it back to ContextOptions when they build a model.
    QTest::addColumn<int>("options");
    for (const char* driver : { "sqlite", "postgres" }) {
        // The driver name is formatted into the row's tag, giving for example "sqlite task" and
        // "postgres project", four rows in all.
        QTest::addRow("%s task", driver) << QString::fromLatin1(driver) << int(ContextModel::ItemContexts);
        QTest::addRow("%s project", driver) << QString::fromLatin1(driver) << int(ContextModel::ProjectContexts);
    }
}

// Reads one role from column 0 of the top-level rows, as text: a bool becomes "true" or "false"
// and a level of 1 becomes "1". Rows nested below another row are not visited.
QStringList rows(const ContextModel& model, int role)
{
    QStringList texts;
    for (int i = 0; i < model.rowCount(); ++i)
        texts << model.index(i, 0).data(role).toString();
    return texts;
}

// A tree A > B > C, D, a deleted E with a live child, and F under the empty text.
const char* const kTree = R"(
    defaults context  type=x deleted_flag=0
    context Alpha  uid=a
      context Bravo  uid=b
        context Charlie  uid=c
      context Able  uid=b2
    context Delta  uid=d parent=0
    context Echo  uid=e deleted
      context Below echo  uid=e1
    context Foxtrot  uid=f parent=''
)";

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row
// added there. init() runs again before each of those runs, so settings from one do not reach the
// next.
class TestContextModel : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }

    void listsContextsInTreeOrder_data() { TestDatabase::addDriverColumn(); }
    void listsContextsInTreeOrder()
    {
        MERIVON_TEST_DATABASE(tdb);
        {
            // An empty table still gives the model its five columns and their headers. The block
            // ends this model before the fixture is written.
            ContextModel empty(tdb.db(), QString(), QString());
            QCOMPARE(empty.rowCount(), 0);
            QCOMPARE(empty.columnCount(), 5);
            QCOMPARE(empty.headerData(4, Qt::Horizontal).toString(), QStringLiteral("isSelected"));
            QVERIFY(!empty.headerData(0, Qt::Vertical).isValid());
        }
        MERIVON_FIXTURE(tdb.db(), kTree);
        ContextModel model(tdb.db(), QString(), QString());
        // The tester listens to the model's signals and checks its indexes and row counts again on
        // changes; in this mode a broken rule fails the test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Siblings come sorted by name and children follow their parent: Able stands before Bravo
        // although the fixture has it second, and Charlie follows Bravo at level 2. Deleted Echo
        // is left out together with its live child. Delta (parent=0) and Foxtrot (parent='') both
        // count as top level.
        QCOMPARE(rows(model, Qt::DisplayRole), QStringList({ "Alpha", "Able", "Bravo", "Charlie", "Delta", "Foxtrot" }));
        QCOMPARE(rows(model, ContextModel::LevelRole), QStringList({ "0", "1", "1", "2", "0", "0" }));
        QCOMPARE(rows(model, ContextModel::UidRole), QStringList({ "a", "b2", "b", "c", "d", "f" }));
        // The loaded tree is flat for Qt: depth shows only in LevelRole, so no row has a parent
        // index, and even Alpha, which has contexts below it, answers false for HasChildrenRole.
        for (int i = 0; i < model.rowCount(); ++i) {
            const QModelIndex index = model.index(i, 0);
            QVERIFY(!index.parent().isValid());
            QCOMPARE(index.data(ContextModel::HasChildrenRole).toBool(), false);
            QCOMPARE(index.data(ContextModel::IsOpenedRole).toBool(), false);
            QCOMPARE(index.data(ContextModel::IsSelectedRole).toBool(), false);
            QCOMPARE(model.columnCount(index), 5);
        }
        // The display role gives the context's name in column 2 too, while the edit role gives the
        // column's own value: the type in column 1, the uid in column 2.
        const QModelIndex charlie = model.index(3, 2);
        QCOMPARE(charlie.data(Qt::DisplayRole).toString(), QStringLiteral("Charlie"));
        QCOMPARE(charlie.data(Qt::EditRole).toString(), QStringLiteral("c"));
        QCOMPARE(model.index(3, 1).data(Qt::EditRole).toString(), QStringLiteral("x"));
        QCOMPARE(model.index(0, 0).data(ContextModel::SubjectRole).toString(), QStringLiteral("Alpha"));
        QCOMPARE(model.index(0, 0).data(ContextModel::NameRole).toString(), QStringLiteral("Alpha"));
        QVERIFY(!model.index(0, 0).data(Qt::ToolTipRole).isValid());
        QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
        QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);

        // The numbers are spelled out instead of the enum names, so that reordering the enum fails
        // here even though code using the names would still compile.
        const QHash<int, QByteArray> names = model.roleNames();
        QCOMPARE(names.value(33), QByteArray("subject"));
        QCOMPARE(names.value(34), QByteArray("isSelected"));
        QCOMPARE(names.value(35), QByteArray("isSelectedImagePath"));
        QCOMPARE(names.value(36), QByteArray("name"));
        QCOMPARE(names.value(37), QByteArray("level"));
        QCOMPARE(names.value(38), QByteArray("isOpened"));
        QCOMPARE(names.value(39), QByteArray("hasChildren"));
        QCOMPARE(names.value(40), QByteArray("uid"));

        QCOMPARE(model.getContextNameForContextUID(QStringLiteral("c")), QStringLiteral("Charlie"));
        // Echo is deleted and has no row in the model, yet its name is found: the lookup is not
        // limited to the rows shown. An unknown uid gives an empty name.
        QCOMPARE(model.getContextNameForContextUID(QStringLiteral("e")), QStringLiteral("Echo"));
        QCOMPARE(model.getContextNameForContextUID(QStringLiteral("none")), QString());
    }

    void closedConnectionGivesNoRows()
    {
        // A default-constructed QSqlDatabase is not a valid connection, so this test needs neither
        // a driver nor a fixture. Reading gives no rows, and adding gives an empty uid and leaves
        // the model empty.
        ContextModel model(QSqlDatabase(), QStringLiteral("owner"), QString());
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.appendRowAsChild(0, QModelIndex(), QStringLiteral("x")).isEmpty());
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.getContextNameForContextUID(QStringLiteral("x")), QString());
    }

    void marksAssignmentsInItsRole_data()
    {
        addDriverAndOwnerRows();
    }
    void marksAssignmentsInItsRole()
    {
        QFETCH(int, options);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kTree);
        // Tasks and projects keep their links in separate tables with differently named owner
        // columns; the rest of the test is the same for both.
        const bool project = options == ContextModel::ProjectContexts;
        const QString table = project ? QStringLiteral("nuprojectcontext") : QStringLiteral("nuitemcontext");
        const QString owner = project ? QStringLiteral("projectuid") : QStringLiteral("itemuid");
        // For a task the first line becomes "row nuitemcontext uid=plainA itemuid=owner ...": %2
        // is the column name, and the word owner after it is the value. The four links cover a
        // null type, an empty type, the role R and a link of another owner.
        MERIVON_FIXTURE(tdb.db(), QStringLiteral(R"(
            row %1  uid=plainA %2=owner contextuid=a type=null
            row %1  uid=plainB %2=owner contextuid=b type=''
            row %1  uid=roleC %2=owner contextuid=c type=R
            row %1  uid=otherD %2=someone contextuid=d type=null
        )").arg(table, owner));

        // An empty role matches links whose type is null as well as those whose type is empty,
        // hence Alpha (row 0) and Bravo (row 2). Charlie's link has the role R and Delta's belongs
        // to someone else, so neither is marked.
        ContextModel plain(tdb.db(), QStringLiteral("owner"), QString(), nullptr, ContextModel::ContextOptions(options));
        QCOMPARE(rows(plain, ContextModel::IsSelectedRole), QStringList({ "true", "false", "true", "false", "false", "false" }));
        // Column 4 holds the uid of the link itself, not that of the context.
        QCOMPARE(plain.index(0, 4).data(Qt::EditRole).toString(), QStringLiteral("plainA"));
        QCOMPARE(plain.index(0, 0).data(ContextModel::IsSelectedImagePathRole).toString(),
                 QStringLiteral("qrc:Pictomill Desktop/build/ItemCheckboxWhiteChecked16.png"));
        QCOMPARE(plain.index(1, 0).data(ContextModel::IsSelectedImagePathRole).toString(),
                 QStringLiteral("qrc:Pictomill Desktop/build/ItemCheckboxWhiteUnchecked16.png"));
        // With the role R only Charlie (row 3) is marked; the plain links do not count for a role.
        ContextModel responsible(tdb.db(), QStringLiteral("owner"), QStringLiteral("R"), nullptr, ContextModel::ContextOptions(options));
        QCOMPARE(rows(responsible, ContextModel::IsSelectedRole), QStringList({ "false", "false", "false", "true", "false", "false" }));
        // Without an owner nothing is marked, although the table has links.
        ContextModel nobody(tdb.db(), QString(), QString(), nullptr, ContextModel::ContextOptions(options));
        QCOMPARE(rows(nobody, ContextModel::IsSelectedRole).count(QStringLiteral("true")), 0);
    }

    void togglesAssignments_data()
    {
        addDriverAndOwnerRows();
    }
    void togglesAssignments()
    {
        QFETCH(int, options);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kTree);
        const bool project = options == ContextModel::ProjectContexts;
        const QString table = project ? QStringLiteral("nuprojectcontext") : QStringLiteral("nuitemcontext");
        const QString owner = project ? QStringLiteral("projectuid") : QStringLiteral("itemuid");
        // Bravo starts with a plain link. The model below works in the role A, so this link must
        // neither show as selected nor be touched by the toggling.
        MERIVON_FIXTURE(tdb.db(), QStringLiteral("row %1  uid=plain %2=owner contextuid=b type=null").arg(table, owner));
        // The task or project the picker is open for.
        MERIVON_FIXTURE(tdb.db(), project ? QStringLiteral("project Owner  uid=owner") : QStringLiteral("task Owner  uid=owner"));

        ContextModel model(tdb.db(), QStringLiteral("owner"), QStringLiteral("A"), nullptr, ContextModel::ContextOptions(options));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        // Bravo is row 2: linked plainly, not in the role A.
        QCOMPARE(model.index(2, 0).data(ContextModel::IsSelectedRole).toBool(), false);
        model.switchSelectionOnItem(2);
        // One switch announces itself with exactly one dataChanged.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(model.index(2, 0).data(ContextModel::IsSelectedRole).toBool(), true);
        const QString link = model.index(2, 4).data(Qt::EditRole).toString();
        // Selecting adds a link instead of changing the plain one, so Bravo now has two.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from %1 where contextuid='b'").arg(table)).toInt(), 2);
        // Trimmed, so that padding around the stored type does not decide the comparison.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select type from %1 where uid=?").arg(table), { link }).toString().trimmed(), QStringLiteral("A"));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select %2 from %1 where uid=?").arg(table, owner), { link }).toString(), QStringLiteral("owner"));

        // A second link made in the same second gets its own identifier.
        model.switchSelectionOnItem(0);
        const QString second = model.index(0, 4).data(Qt::EditRole).toString();
        QVERIFY(!second.isEmpty());
        QVERIFY(second != link);

        // Switching off deletes only the link that this model shows for the row. The plain link on
        // the same context and the new link on Alpha both survive.
        model.switchSelectionOnItem(2);
        QCOMPARE(model.index(2, 0).data(ContextModel::IsSelectedRole).toBool(), false);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from %1 where uid=?").arg(table), { link }).toInt(), 0);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from %1 where uid='plain'").arg(table)).toInt(), 1);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from %1 where uid=?").arg(table), { second }).toInt(), 1);
        // The log keeps the order of the writes and names the link's uid, not the context's. The
        // rows written by the fixture are not in it.
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList({ "INSERT " + table + " " + link, "INSERT " + table + " " + second,
                                            "DELETE " + table + " " + link }));

        // Cleared first, so the count below covers only the two calls with a row that does not
        // exist. These are ignored without a signal.
        changes.clear();
        model.switchSelectionOnItem(-1);
        model.switchSelectionOnItem(99);
        QCOMPARE(changes.count(), 0);

        // A refused insert leaves the row and the log as they were.
        QVERIFY(TestSql::refuseWrites(tdb.db(), table));
        // Charlie is unselected, so this tries an insert; Alpha, switched next, is selected, so
        // that tries a delete. Both are refused, both rows keep their state and the log stays at
        // three entries.
        model.switchSelectionOnItem(3);
        QCOMPARE(model.index(3, 0).data(ContextModel::IsSelectedRole).toBool(), false);
        model.switchSelectionOnItem(0);
        QCOMPARE(model.index(0, 0).data(ContextModel::IsSelectedRole).toBool(), true);
        QCOMPARE(TestSql::changeLog(tdb.db()).size(), 3);
    }

    void createsRenamesAndDeletes_data() { TestDatabase::addDriverColumn(); }
    void createsRenamesAndDeletes()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kTree);
        ContextModel model(tdb.db(), QString(), QString());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);

        // An invalid parent index means top level. The quotes in the name show that it is stored
        // as text and comes back unchanged.
        const QString uid = model.appendRowAsChild(0, QModelIndex(), QStringLiteral("Bob's 'desk'"));
        QVERIFY(!uid.isEmpty());
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(model.rowCount(), 7);
        // The six loaded rows are 0 to 5. A new row goes to the end, after Foxtrot, and is not
        // sorted in by name.
        const QModelIndex created = model.index(6, 0);
        QCOMPARE(created.data().toString(), QStringLiteral("Bob's 'desk'"));
        QCOMPARE(created.data(ContextModel::UidRole).toString(), uid);
        QCOMPARE(created.data(ContextModel::LevelRole).toInt(), 0);
        QCOMPARE(created.data(ContextModel::IsSelectedRole).toBool(), false);
        QCOMPARE(model.columnCount(created), 5);
        QCOMPARE(model.getContextNameForContextUID(uid), QStringLiteral("Bob's 'desk'"));
        // A context at the top level is stored with a null parent, not with an empty text or 0.
        QVERIFY(TestSql::value(tdb.db(), QStringLiteral("select super_uid from nucontexts where uid=?"), { uid }).isNull());

        // A sibling takes over the parent of the row it is placed beside. Alpha has none, so this
        // one is stored with a null parent too.
        const QString sibling = model.appendRowAsSibling(0, model.index(0, 0), QStringLiteral("Beside"), QString());
        QVERIFY(!sibling.isEmpty() && sibling != uid);
        QCOMPARE(model.rowCount(), 8);
        QVERIFY(TestSql::value(tdb.db(), QStringLiteral("select super_uid from nucontexts where uid=?"), { sibling }).isNull());

        // Unlike the rows loaded from the table, a child added here is nested under its parent's
        // index, and Alpha now reports children. The number of top-level rows stays at 8.
        const QString child = model.appendRowAsChild(0, model.index(0, 0), QStringLiteral("Inside"));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select super_uid from nucontexts where uid=?"), { child }).toString(), QStringLiteral("a"));
        QCOMPARE(model.rowCount(model.index(0, 0)), 1);
        QCOMPARE(model.index(0, 0, model.index(0, 0)).data(ContextModel::LevelRole).toInt(), 1);
        QCOMPARE(model.index(0, 0).data(ContextModel::HasChildrenRole).toBool(), true);

        // Renaming through any column sets the subject.
        QVERIFY(model.setData(model.index(1, 4), QStringLiteral("Renamed")));
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Renamed"));
        // The edit went in through column 4, but that column still holds no link uid.
        QVERIFY(model.index(1, 4).data(Qt::EditRole).toString().isEmpty());
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select subject from nucontexts where uid='b2'")).toString(), QStringLiteral("Renamed"));

        // Three rows are asked for, but only row 1 goes: 8 rows become 7, Bravo moves up into its
        // place, and the log below has a single entry for it.
        QVERIFY(model.removeRows(1, 3, QModelIndex()));
        QCOMPARE(model.rowCount(), 7);
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Bravo"));
        // Deleting a context sets its flag and keeps its row in the table.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select deleted_flag from nucontexts where uid='b2'")).toInt(), 1);
        QVERIFY(!model.removeRows(50, 1, QModelIndex()));
        // Takes Alpha out of the model only. Nothing is written, as the log below shows, and Bravo
        // becomes row 0.
        QVERIFY(model.removeRowFromView(0, QModelIndex()));
        QCOMPARE(model.rowCount(), 6);
        QVERIFY(!model.removeRowFromView(50, QModelIndex()));

        // The two updates of b2 are the rename and the delete, in that order.
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList({ "INSERT nucontexts " + uid, "INSERT nucontexts " + sibling,
                                            "INSERT nucontexts " + child, "UPDATE nucontexts b2",
                                            "UPDATE nucontexts b2" }));

        // Refused writes: no uid, no row, no log; a refused rename or delete answers false.
        QVERIFY(TestSql::refuseWrites(tdb.db(), QStringLiteral("nucontexts")));
        // Emptied so that the zero further down speaks for the refused inserts alone.
        inserts.clear();
        QVERIFY(model.appendRowAsChild(0, QModelIndex(), QStringLiteral("Nope")).isEmpty());
        QVERIFY(model.appendRowAsSibling(0, QModelIndex(), QStringLiteral("Nope"), QString()).isEmpty());
        QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("Nope")));
        QVERIFY(!model.removeRows(0, 1, QModelIndex()));
        QCOMPARE(inserts.count(), 0);
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Bravo"));
        QCOMPARE(TestSql::changeLog(tdb.db()).size(), 5);
    }

    void refreshAndTaskMove_data() { TestDatabase::addDriverColumn(); }
    void refreshAndTaskMove()
    {
        MERIVON_TEST_DATABASE(tdb);
        {
            ContextModel empty(tdb.db(), QString(), QString());
            QSignalSpy layouts(&empty, &QAbstractItemModel::layoutChanged);
            QSignalSpy changes(&empty, &QAbstractItemModel::dataChanged);
            // With no rows there is no valid index to name in dataChanged, so a refresh announces
            // only the layout.
            empty.setNeedsRefresh();
            QCOMPARE(layouts.count(), 1);
            QCOMPARE(changes.count(), 0);
        }
        MERIVON_FIXTURE(tdb.db(), kTree);
        MERIVON_FIXTURE(tdb.db(), "project P  uid=p\n  task task  uid=t");
        ContextModel model(tdb.db(), QString(), QString());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setNeedsRefresh();
        QCOMPARE(layouts.count(), 1);
        QCOMPARE(changes.count(), 1);
        // Argument 1 of dataChanged is the bottom right index. Row 5 is the last of the six, so
        // the signal covers the whole list.
        QCOMPARE(changes.at(0).at(1).value<QModelIndex>(), model.index(5, 0));

        // The Trash is a list, not a project: the task goes into it and keeps its project.
        QVERIFY(model.moveNuItemToNuProject(QStringLiteral("t"), QStringLiteral("GLOBAL DELETED")));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select nuprojects_uid from nuitems where uid='t'")).toString(), QStringLiteral("p"));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select deleted_flag from nuitems where uid='t'")).toInt(), 1);
        // Already there: nothing is written, nothing logged.
        QVERIFY(model.moveNuItemToNuProject(QStringLiteral("t"), QStringLiteral("GLOBAL DELETED")));
        // An unknown project or an unknown task is answered with false, and the single log entry
        // below shows that neither attempt was logged.
        QVERIFY(!model.moveNuItemToNuProject(QStringLiteral("t"), QStringLiteral("no project")));
        QVERIFY(!model.moveNuItemToNuProject(QStringLiteral("no task"), QStringLiteral("p")));
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList({ "UPDATE nuitems t" }));
        // A change without a uid is not logged, so the size stays at 1.
        model.addChangeOnTableForUID(QStringLiteral("UPDATE"), QStringLiteral("nucontexts"), QString());
        QCOMPARE(TestSql::changeLog(tdb.db()).size(), 1);
        // Each single quote is doubled, whether or not it already stands in a pair: two become
        // four. Escaping a text twice therefore changes it.
        QCOMPARE(ContextModel::escapeString(QStringLiteral("a''b")), QStringLiteral("a''''b"));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp; without
// it the class's meta-object code would not be linked.
MERIVON_TEST_MAIN(TestContextModel)
#include "tst_contextmodel.moc"
