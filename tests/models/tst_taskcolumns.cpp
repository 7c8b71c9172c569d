// The task's columns are one table: the task model, the row statements and the
// change feed read it by name. What the lists select by decides which changes
// recount the library: every column a list's conditions name, and no other.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "models/tasklistcomposer.h"
#include "models/tasklistkind.h"
#include "models/tasklistparams.h"
#include "storage/kyclock.h"
#include "storage/kylistids.h"
#include "storage/kyschema.h"
#include "storage/kysqlrunner.h"
#include "storage/kytaskcolumns.h"

#include <QRegularExpression>

namespace {

const QString kTasks = QStringLiteral("nuitems");

// The task table's columns that the statement's own conditions name: what follows
// its first "where", up to its order, without quoted texts and without the
// subqueries over other tables (links, projects, the Inbox's owners).
QSet<QString> conditionColumns(const QString& sql)
{
    QString text = sql.mid(sql.indexOf(QLatin1String(" where ")));
    text = text.left(text.indexOf(QLatin1String(" order by ")));
    text.remove(QRegularExpression(QStringLiteral("'[^']*'")));
    static const QRegularExpression subquery(QStringLiteral("\\((select|with)\\b"));
    for (QRegularExpressionMatch m = subquery.match(text); m.hasMatch(); m = subquery.match(text)) {
        int depth = 0;
        int end = m.capturedStart();
        do {
            depth += text.at(end) == QLatin1Char('(') ? 1 : text.at(end) == QLatin1Char(')') ? -1 : 0;
            ++end;
        } while (depth > 0 && end < text.size());
        text.remove(m.capturedStart(), end - m.capturedStart());
    }
    QSet<QString> columns;
    static const QRegularExpression word(QStringLiteral("(?<![\\w.])(?:(\\w+)\\.)?([a-z_]+)\\b"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString table = m.captured(1);
        if ((table.isEmpty() || table == QLatin1String("nu") || table == kTasks)
            && KySchema::isColumn(kTasks, m.captured(2)))
            columns.insert(m.captured(2));
    }
    return columns;
}

// Every list kind the pane, the library's lists, the dashboard and the badge
// compose, each under every filter, scope, type choice and level.
QList<TaskListParams> everyList()
{
    const QDateTime start(QDate(2026, 3, 23), QTime(0, 0));
    const QDateTime end(QDate(2026, 3, 30), QTime(0, 0));
    QList<TaskListParams> lists;
    auto list = [&](TaskListParams::Kind kind, const QString& uid) {
        TaskListParams p;
        p.kind = kind;
        p.listUID = uid;
        lists << p;
        return &lists.last();
    };
    // Every registered list kind, so a new one is composed here too.
    for (const TaskListKind& kind : TaskListKind::all()) {
        if (kind.page == TaskListKind::TaskTree)
            list(TaskListParams::Kind::ProjectList, kind.id);
    }
    for (const QPair<QDateTime, QDateTime>& window :
         QList<QPair<QDateTime, QDateTime>> { { start, end }, { start, TaskListParams::openWindowEnd() },
                                              { start, QDateTime() }, { QDateTime(), end }, {} }) {
        TaskListParams* p = list(TaskListParams::Kind::ProjectList, KyListIds::ReviewNextSteps);
        p->windowStart = window.first;
        p->windowEnd = window.second;
    }
    list(TaskListParams::Kind::ProjectList, QStringLiteral("pH"));
    list(TaskListParams::Kind::ProjectList, QStringLiteral("pH"))->parentUID = QStringLiteral("T1");
    list(TaskListParams::Kind::ProjectList, QStringLiteral("pH"))->structure = TaskListParams::Flat;
    list(TaskListParams::Kind::ProjectList, KyListIds::Deleted)->parentUID = QStringLiteral("T1");
    list(TaskListParams::Kind::ContextList, QStringLiteral("cPhone"));
    list(TaskListParams::Kind::DashboardTile, QStringLiteral("pH"));

    QList<TaskListParams> filtered;
    for (const TaskListParams& base : std::as_const(lists)) {
        for (const QString& projectScope : { QString(), QString(KyListIds::Inbox), QStringLiteral("pW") })
            for (const QString& contextScope : { QString(), QString(KyListIds::DisplayNone), QStringLiteral("cPhone") })
                for (int types : { int(TaskListParams::AllTypes), TaskListParams::Actions | TaskListParams::Decisions })
                    for (auto completed : { TaskListParams::OpenTasks, TaskListParams::CompletedTasks, TaskListParams::AllTasks })
                        for (int level : { 0, 99 }) {
                            TaskListParams p = base;
                            p.projectScope = projectScope;
                            p.contextScope = contextScope;
                            p.aidFilter = types;
                            p.completedFilter = completed;
                            p.protectionLevel = level;
                            filtered << p;
                        }
    }
    return filtered;
}

// A value of a column's kind that no fixture task holds.
QVariant newValue(const QString& column)
{
    if (column == QLatin1String("nuprojects_uid"))
        return QStringLiteral("pW");
    if (column == QLatin1String("super_uid"))
        return QStringLiteral("T2");
    const QString type = KySchema::sqliteColumnType(kTasks, column);
    if (type.startsWith(QLatin1String("datetime")))
        return QStringLiteral("2026-03-24 09:00:00 +0000");
    if (type.contains(QLatin1String("int")) || type.startsWith(QLatin1String("number")))
        return 2;
    return QStringLiteral("X");
}

int shownCount(ProjectModel& library, const QString& uid)
{
    return library.indexForUID(uid).siblingAtColumn(ProjectItem::CountColumn).data().toInt();
}

} // namespace

class TestTaskColumns : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    // Each column holds a task table column of its own, and the row statements
    // select every column once, at the place the loader reads it from.
    void oneTableOfColumns()
    {
        QSet<QString> seen;
        for (int column = 0; column < KyTaskColumns::TaskColumnCount; ++column) {
            const QString name = KyTaskColumns::name(column);
            QVERIFY2(KySchema::isColumn(kTasks, name), qPrintable(name));
            QVERIFY2(!seen.contains(name), qPrintable(name));
            seen.insert(name);
            QCOMPARE(KyTaskColumns::column(name), column);
            QCOMPARE(ActionModel::getFieldNameFromColumn(column), name);
        }
        QCOMPARE(KyTaskColumns::column(QStringLiteral("task")), -1);
        QCOMPARE(KyTaskColumns::column(QStringLiteral("Name")), -1);
        QVERIFY(KyTaskColumns::name(KyTaskColumns::TaskColumnCount).isEmpty());
        QVERIFY(KyTaskColumns::name(-1).isEmpty());

        const QStringList selected = TaskListComposer::rowSelectList().trimmed().split(QStringLiteral(", "));
        QCOMPARE(selected.size(), int(KyTaskColumns::TaskColumnCount));
        for (int column = 0; column < KyTaskColumns::TaskColumnCount; ++column)
            QCOMPARE(selected.value(TaskListComposer::statementPosition(column)), KyTaskColumns::name(column));
        // The search's long text follows the row's columns; its other texts are columns of the row.
        const TaskListStatement search = TaskListComposer::listStatement([] {
            TaskListParams p;
            p.searchText = QStringLiteral("x");
            return p;
        }());
        for (int position : TaskListComposer::searchPositions()) {
            const QString name = position == TaskListComposer::SearchTaskPosition ? QStringLiteral("task")
                                                                                  : selected.value(position);
            QVERIFY2(search.sql.contains(QStringLiteral("lower(%1) like").arg(name)), qPrintable(name));
        }
    }

    // Composes every list kind and compares the columns its conditions select by
    // with what the list builder answers about each column: a list that came to
    // select by another column (the priority, say) fails here until its column
    // moves counts too; a column no list selects by recounts nothing.
    void listsSelectByWhatTheBuilderSays()
    {
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 3, 25), QTime(10, 0)));
        QSet<QString> named;
        for (const TaskListParams& params : everyList()) {
            const TaskListStatement count = TaskListComposer::listStatement(params, true);
            QVERIFY(!count.isEmpty());
            named |= conditionColumns(count.sql);
            // The rows read what their count reads.
            QCOMPARE(conditionColumns(TaskListComposer::listStatement(params).sql), conditionColumns(count.sql));
        }
        const QDateTime weekStart(QDate(2026, 3, 23), QTime(0, 0));
        const QDateTime weekEnd(QDate(2026, 3, 30), QTime(0, 0));
        for (int completed : { 0, 1, 2 })
            named |= conditionColumns(TaskListComposer::repeatSeriesStatement(weekStart, weekEnd, 0, completed).sql);
        // The extraction sees what it should: a condition, not the select list or the order.
        TaskListParams byPriority;
        byPriority.listUID = KyListIds::ReviewEverything;
        byPriority.sortOrder = TaskListParams::SortPrioritized;
        const QSet<QString> own = conditionColumns(TaskListComposer::listStatement(byPriority).sql);
        QVERIFY(own.contains(QStringLiteral("completed_dt")));
        QVERIFY(!own.contains(QStringLiteral("priority")));
        QVERIFY(!own.contains(QStringLiteral("name")));
        QVERIFY(named.contains(QStringLiteral("review_dt")));
        QVERIFY(named.contains(QStringLiteral("repeat")));

        // The row's key is stated only to steer a plan to an index; no write changes it.
        named.remove(QStringLiteral("id"));
        QSet<QString> answered;
        for (const QString& name : KyTaskColumns::names()) {
            if (TaskListComposer::selectsBy({ name }))
                answered.insert(name);
        }
        QSet<QString> notCounted = named - answered;
        QSet<QString> counted = answered - named;
        QVERIFY2(notCounted.isEmpty(), qPrintable(QStringLiteral("selected by a list but moving no count: ")
                                                  + QStringList(notCounted.cbegin(), notCounted.cend()).join(u',')));
        QVERIFY2(counted.isEmpty(), qPrintable(QStringLiteral("counted but selected by no list: ")
                                               + QStringList(counted.cbegin(), counted.cend()).join(u',')));
        QVERIFY(!TaskListComposer::selectsBy({}));
        QVERIFY(TaskListComposer::selectsBy({ QStringLiteral("name"), QStringLiteral("flagged") }));
    }

    // A write to one column of a task: the library counts its project again when a
    // list selects by that column, and leaves the row as it was otherwise (the
    // count is stale on purpose, so only a recount shows the task added behind it).
    void aWriteRecountsWhenAListSelectsByItsColumn_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("column");
        for (const QString& driver : TestDatabase::drivers()) {
            for (const QString& column : KyTaskColumns::names()) {
                // A task keeps its uid; a change of it names a row that is gone.
                if (column != QLatin1String("uid"))
                    QTest::newRow(qPrintable(driver + QLatin1Char(' ') + column)) << driver << column;
            }
        }
    }
    void aWriteRecountsWhenAListSelectsByItsColumn()
    {
        QFETCH(QString, column);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), R"(
project Home  uid=pH
  task Paint  uid=T1
  task Sweep  uid=T2
project Work  uid=pW
)");
        ProjectModel library(tdb.db(), QString(), QString(), 0);
        QCOMPARE(shownCount(library, "pH"), 2);
        // Two, so that a recount shows whether or not the write took T1 out.
        QVERIFY(TestSql::exec(tdb.db(), "insert into nuitems (uid, nuprojects_uid, name) values ('T3', 'pH', 'Behind')"));
        QVERIFY(TestSql::exec(tdb.db(), "insert into nuitems (uid, nuprojects_uid, name) values ('T4', 'pH', 'Behind')"));

        QVERIFY(KySqlRunner().write(QStringLiteral("update nuitems set %1=? where uid=?").arg(column),
                                    { newValue(column), "T1" }, QStringLiteral("UPDATE"), kTasks, QStringLiteral("T1")));
        const int stored = ProjectModel::countItemsForProject(QStringLiteral("pH"), 0).toInt();
        QVERIFY(stored > 2);
        if (TaskListComposer::selectsBy({ column }))
            QCOMPARE(shownCount(library, "pH"), stored);
        else
            QCOMPARE(shownCount(library, "pH"), 2);
    }
};

MERIVON_TEST_MAIN(TestTaskColumns)
#include "tst_taskcolumns.moc"
