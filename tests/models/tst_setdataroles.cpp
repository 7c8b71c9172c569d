// What the task, project and context models write through setData: a cell's value for
// the roles it is shown and edited under, and nothing for any other role.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/contextmodel.h"
#include "models/projectmodel.h"
#include "models/tasklistparams.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>

namespace {

const char* const kTree = R"(
    defaults task  deleted_flag=0
    defaults context  deleted_flag=0
    project Plan  uid=P1
      task Write  uid=t1
    context Desk  uid=c1
)";

// One model with the cell whose name a write aims at, and where the name is stored.
struct NamedCell
{
    std::unique_ptr<QAbstractItemModel> model;
    QModelIndex cell;
    QString storedName;   // a statement that reads the stored name
};

NamedCell cellOf(const QString& which, const QSqlDatabase& db)
{
    NamedCell named;
    if (which == QLatin1String("tasks")) {
        TaskListParams plan;
        plan.listUID = QStringLiteral("P1");
        auto* tasks = new ActionModel(db, plan);
        named.model.reset(tasks);
        named.cell = tasks->indexForUID(QStringLiteral("t1")).siblingAtColumn(KyTaskColumns::ColName);
        named.storedName = QStringLiteral("select name from nuitems where uid='t1'");
    } else if (which == QLatin1String("projects")) {
        auto* library = new ProjectModel(db, QString(), QString(), 0);
        named.model.reset(library);
        named.cell = library->indexForUID(QStringLiteral("P1"));
        named.storedName = QStringLiteral("select name from nuprojects where uid='P1'");
    } else {
        auto* contexts = new ContextModel(db, QString(), QString());
        named.model.reset(contexts);
        for (int row = 0; row < contexts->rowCount(); ++row) {
            const QModelIndex index = contexts->index(row, 0);
            if (index.data(ContextModel::UidRole).toString() == QLatin1String("c1"))
                named.cell = index;
        }
        named.storedName = QStringLiteral("select subject from nucontexts where uid='c1'");
    }
    return named;
}

void addModelRows(const QList<int>& roles)
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("role");
    for (const char* driver : { "sqlite", "postgres" }) {
        for (const char* model : { "tasks", "projects", "contexts" }) {
            for (int role : roles)
                QTest::addRow("%s %s role %d", driver, model, role)
                    << QString::fromLatin1(driver) << QString::fromLatin1(model) << role;
        }
    }
}

} // namespace

class TestSetDataRoles : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }

    // The name is written under the roles it is shown and edited under, as the row
    // editor, the library's and the pickers' editors hand it back.
    void writesTheShownValue_data() { addModelRows({ Qt::EditRole, Qt::DisplayRole }); }
    void writesTheShownValue()
    {
        QFETCH(int, role);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kTree);
        QFETCH(QString, model);
        NamedCell named = cellOf(model, tdb.db());
        QAbstractItemModelTester tester(named.model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(named.cell.isValid());
        QSignalSpy changes(named.model.get(), &QAbstractItemModel::dataChanged);

        QVERIFY(named.model->setData(named.cell, QStringLiteral("Renamed"), role));
        QCOMPARE(TestSql::value(tdb.db(), named.storedName).toString(), QStringLiteral("Renamed"));
        QTRY_COMPARE(named.cell.data().toString(), QStringLiteral("Renamed"));
        QVERIFY(!changes.isEmpty());
        QCOMPARE(TestSql::changeLog(tdb.db()).size(), 1);
    }

    // Any other role is refused: nothing is stored, logged or announced, and the row
    // shows what it showed.
    void refusesRolesItDoesNotStore_data()
    {
        addModelRows({ Qt::DecorationRole, Qt::ToolTipRole, Qt::CheckStateRole, Qt::FontRole,
                       Qt::BackgroundRole, Qt::UserRole + 100 });
    }
    void refusesRolesItDoesNotStore()
    {
        QFETCH(int, role);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kTree);
        QFETCH(QString, model);
        NamedCell named = cellOf(model, tdb.db());
        QAbstractItemModelTester tester(named.model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(named.cell.isValid());
        const QString shown = named.cell.data().toString();
        QVERIFY(!shown.isEmpty());
        const QString stored = TestSql::value(tdb.db(), named.storedName).toString();
        QSignalSpy changes(named.model.get(), &QAbstractItemModel::dataChanged);

        QVERIFY(!named.model->setData(named.cell, QStringLiteral("Renamed"), role));
        QCoreApplication::processEvents();
        QCOMPARE(TestSql::value(tdb.db(), named.storedName).toString(), stored);
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
        QCOMPARE(changes.count(), 0);
        QCOMPARE(named.cell.data().toString(), shown);
    }
};

MERIVON_TEST_MAIN(TestSetDataRoles)
#include "tst_setdataroles.moc"
