#include "models/tasklistcomposer.h"

#include "models/strayprojects.h"
#include "models/tasklistclauses.h"
#include "models/tasklistkind.h"
#include "storage/kyclock.h"
#include "storage/kydaybounds.h"
#include "storage/kylistids.h"
#include "storage/kyschema.h"
#include "storage/kytaskcolumns.h"
#include "storage/kytrashrule.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <charconv>
#include <functional>

namespace {

// The task columns in the order a row statement selects them: uid, name and type
// first, then the others in column order.
const QList<int>& statementOrder()
{
    static const QList<int> order = [] {
        QList<int> columns { KyTaskColumns::ColUid, KyTaskColumns::ColName, KyTaskColumns::ColType };
        for (int column = 0; column < KyTaskColumns::TaskColumnCount; ++column) {
            if (!columns.contains(column))
                columns << column;
        }
        return columns;
    }();
    return order;
}

QString selectListOf(const QString& prefix)
{
    QStringList names;
    for (int column : statementOrder()) {
        const QString field = KyTaskColumns::name(column);
        Q_ASSERT(KySchema::isColumn(QStringLiteral("nuitems"), field));
        names << prefix + field;
    }
    return names.join(QLatin1String(", ")) + QLatin1Char(' ');
}

// The task columns the conditions below select by, in any list or count of a list
// (a search narrows a list by its texts, but nothing counts a search's rows; an
// order only arranges the rows). A change to any other column of a task moves no
// count; besides these, a change of the task's contexts does.
const QList<int> kSelectedColumns = {
    KyTaskColumns::ColUid, KyTaskColumns::ColProjectUid, KyTaskColumns::ColSuperUid,
    KyTaskColumns::ColDeletedFlag, KyTaskColumns::ColCompletedDt, KyTaskColumns::ColProtectionLevel,
    KyTaskColumns::ColTaskType, KyTaskColumns::ColFlagged, KyTaskColumns::ColReviewDt,
    // the repeating tasks of a review window
    KyTaskColumns::ColStartDt, KyTaskColumns::ColEndDt, KyTaskColumns::ColRepeat,
};

// The live tasks, the deleted flag's index kept out of every plan.
const QString kNotDeleted = QLatin1Char(' ') + KyTrashRule::liveTest(QStringLiteral("deleted_flag"), true);
// How the lists read from the task table alone name it.
const QLatin1String kTaskTable("from nuitems");

// ---- the lists read from the task table alone ----

// The select list, the list's own conditions (after "where"), then what every such
// list shares: the scope bar, protection, task types and the order. A dashboard
// tile shows the first five of its project.
TaskListStatement fromTaskTable(const TaskListParams& params, bool count,
                                const std::function<void(TaskListClauses&)>& conditions,
                                const QString& ownOrder = QString())
{
    TaskListClauses q;
    q.select(count, TaskListComposer::rowSelectList()).add(kTaskTable + QStringLiteral(" where"));
    conditions(q);
    q.scope(params).protection(params.protectionLevel).types(params.aidFilter);
    if (count)
        return q.statement();
    if (!ownOrder.isEmpty())
        q.add(ownOrder);
    else if (params.kind != TaskListParams::Kind::DashboardTile)
        q.sortedBy(params.sortOrder);
    else if (params.completedFilter == TaskListParams::CompletedTasks)
        q.add(QStringLiteral(" order by completed_dt desc limit 5"));
    else
        q.add(QStringLiteral(" order by completed_dt asc nulls first, flagged desc, "
                             "priority desc, end_dt asc nulls first limit 5"));
    return q.statement();
}

// A review list: the undeleted tasks the completed filter lets through, narrowed by
// a test of their own.
TaskListStatement reviewList(const TaskListParams& params, bool count, const QString& test = QString(),
                             const QVariantList& values = QVariantList())
{
    return fromTaskTable(params, count, [&](TaskListClauses& q) {
        q.add(kNotDeleted).completed(params.completedFilter).add(test, values);
    });
}

// The test on the review date, for review dates that are dates: a text that is no
// date would otherwise fall in a window by its letters.
QString dated(const QString& test)
{
    return QStringLiteral(" and ") + test + QStringLiteral(" and ") + TaskListClauses::reviewDated();
}

// Review lists over the review date from one instant up to another, not included.
TaskListStatement reviewedWithin(const TaskListParams& params, bool count, const QDateTime& from,
                                 const QDateTime& to)
{
    return reviewList(params, count, dated(QStringLiteral("review_dt >= ? and review_dt < ?")),
                      {TaskListComposer::storedDateText(from), TaskListComposer::storedDateText(to)});
}

} // namespace

// ---- the statements of the fixed lists ----

// The Trash: what was deleted and what was moved into it; with a parent, the
// deleted sub-tasks of that task.
TaskListStatement TaskListComposer::trashList(const TaskListParams& params, bool count)
{
    return fromTaskTable(params, count, [&](TaskListClauses& q) {
        if (params.parentUID.isEmpty())
            q.add(QStringLiteral(" (super_uid=? or ") + KyTrashRule::trashedTest(QStringLiteral("deleted_flag"))
                      + QLatin1Char(')'),
                  {QString(KyListIds::Deleted)});
        else
            q.add(QStringLiteral(" super_uid=? and ") + KyTrashRule::trashedTest(QStringLiteral("deleted_flag")),
                  {params.parentUID});
    });
}

// Every completed task, whatever the completed filter says, the latest first.
TaskListStatement TaskListComposer::completedList(const TaskListParams& params, bool count)
{
    return fromTaskTable(params, count, [](TaskListClauses& q) {
        q.add(QStringLiteral(" completed_dt is not null and") + kNotDeleted);
    }, QStringLiteral(" order by completed_dt desc, id"));
}

// Review Next Steps over its window; an invalid bound does not narrow, an open end
// also takes the tasks without review date.
TaskListStatement TaskListComposer::nextStepsList(const TaskListParams& params, bool count)
{
    const bool hasStart = params.windowStart.isValid();
    const bool hasEnd = params.windowEnd.isValid() && !params.hasOpenWindowEnd();
    const QString start = TaskListComposer::storedDateText(params.windowStart);
    const QString end = TaskListComposer::storedDateText(params.windowEnd);
    const QString endTest = params.windowEndExclusive ? QStringLiteral("review_dt < ?")
                                                      : QStringLiteral("review_dt <= ?");
    if (hasStart && hasEnd)
        return reviewList(params, count, dated(QStringLiteral("review_dt >= ? and ") + endTest), {start, end});
    if (hasStart && params.windowEnd.isValid()) {
        return reviewList(params, count,
                          QStringLiteral(" and (review_dt >= ? or ") + TaskListClauses::reviewUndated() + QStringLiteral(")"),
                          {start});
    }
    if (hasStart)
        return reviewList(params, count, dated(QStringLiteral("review_dt >= ?")), {start});
    if (hasEnd)
        return reviewList(params, count, dated(endTest), {end});
    return reviewList(params, count);
}

TaskListStatement TaskListComposer::overdueList(const TaskListParams& params, bool count)
{
    return reviewList(params, count, dated(QStringLiteral("review_dt <= ?")),
                      {TaskListComposer::storedDateText(KyDayBounds::start(KyClock::currentDate()))});
}

// Up to the next day's 00:00, not included, so the day's last minute belongs to it.
TaskListStatement TaskListComposer::todayList(const TaskListParams& params, bool count)
{
    const QDate today = KyClock::currentDate();
    return reviewedWithin(params, count, KyDayBounds::start(today), KyDayBounds::end(today));
}

// From the Sunday before today up to the Monday after the coming Sunday, not included.
TaskListStatement TaskListComposer::thisWeekList(const TaskListParams& params, bool count)
{
    const QDate today = KyClock::currentDate();
    const int weekday = today.dayOfWeek();
    return reviewedWithin(params, count, KyDayBounds::start(today.addDays(-weekday)),
                          KyDayBounds::end(today.addDays(7 - weekday)));
}

TaskListStatement TaskListComposer::somedayList(const TaskListParams& params, bool count)
{
    return reviewList(params, count, QStringLiteral(" and ") + TaskListClauses::reviewUndated());
}

TaskListStatement TaskListComposer::flaggedList(const TaskListParams& params, bool count)
{
    return reviewList(params, count, QStringLiteral(" and flagged=1"));
}

TaskListStatement TaskListComposer::everythingList(const TaskListParams& params, bool count)
{
    return reviewList(params, count);
}

namespace {

// The test that a task is filed in the listed project (the Inbox with its strays), for
// the project column given.
QString filedIn(const TaskListParams& params, const QString& column, QVariantList* values)
{
    if (params.listUID == KyListIds::Inbox)
        return StrayProjects::inboxClause(column, values);
    *values << params.listUID;
    return column + QStringLiteral("=?");
}

// The test that the task named by a parent link (alias "up") is a row of the project's
// list, by the list's own conditions: a row whose parent is not is a top row.
TaskListStatement parentListed(const TaskListParams& params)
{
    TaskListClauses q(QStringLiteral("up."));
    QVariantList values;
    const QString project = filedIn(params, QStringLiteral("up.nuprojects_uid"), &values);
    q.add(QStringLiteral("select 1 from nuitems up where up.uid=nuitems.super_uid and ") + project, values)
        .add(QStringLiteral(" and ") + KyTrashRule::liveTest(QStringLiteral("up.deleted_flag")));
    if (params.completedFilter == TaskListParams::OpenTasks)
        q.add(QStringLiteral(" and coalesce(up.completed_dt, '')=''"));
    else
        q.completed(params.completedFilter);
    q.scope(params).protection(params.protectionLevel).types(params.aidFilter);
    return q.statement();
}

// A project (or the Inbox): its undeleted tasks; as a tree the top level (the tasks
// without a parent, and those whose parent the list does not hold), or the sub-tasks of
// params.parentUID.
TaskListStatement projectList(const TaskListParams& params, bool count)
{
    return fromTaskTable(params, count, [&](TaskListClauses& q) {
        if (params.structure == TaskListParams::Tree && params.parentUID.isEmpty()) {
            const TaskListStatement parent = parentListed(params);
            q.add(QStringLiteral(" (super_uid='' or super_uid is null or not exists (") + parent.sql
                      + QStringLiteral(")) and"),
                  parent.values);
        } else if (params.structure == TaskListParams::Tree) {
            q.add(QStringLiteral(" (super_uid=?) and"), {params.parentUID});
        }
        q.add(kNotDeleted);
        // As one test of a value rather than two of the column, which SQLite could gather
        // through the completion time's indexes instead of the project's.
        if (params.completedFilter == TaskListParams::OpenTasks)
            q.add(QStringLiteral(" and coalesce(completed_dt, '')='' "));
        else
            q.completed(params.completedFilter);
        // The Inbox also holds the tasks an earlier version filed under a list's id.
        // "id is not null" lets the statement find the project's tasks through
        // nuitems_project_counts, a planner given statistics would otherwise walk
        // every open task.
        QVariantList values;
        const QString project = filedIn(params, QStringLiteral("nuprojects_uid"), &values);
        q.add(QStringLiteral(" and id is not null and ") + project, values);
    });
}

// ---- how SQLite reads the long lists ----

// The lists whose rows are most of the task table (a search reads every task's texts),
// as each list's kind says.
bool readsMostOfTaskTable(const TaskListParams& params)
{
    if (!params.searchText.isEmpty())
        return true;
    if (params.kind != TaskListParams::Kind::ProjectList)
        return false;
    switch (TaskListKind::of(params.listUID).tableRead) {
    case TaskListKind::ThroughIndexes:
        return false;
    case TaskListKind::WholeTable:
        return true;
    case TaskListKind::WholeTableWithoutWindow:
        return !params.windowStart.isValid() && (!params.windowEnd.isValid() || params.hasOpenWindowEnd());
    }
    return false;
}

// Such a list is best read in the table's own order. With planner statistics SQLite
// takes "completed_dt is null" for a rare value (the statistics count each completion
// time as one value, and every open task shares the one NULL), and walks most of the
// table through an index in review-date order, a page per row. Without them it may
// walk the deleted flag's index for every undeleted task.
void readInTableOrder(TaskListStatement* statement)
{
    const qsizetype from = statement->sql.indexOf(kTaskTable + QLatin1String(" where"));
    if (from >= 0)
        statement->sql.insert(from + kTaskTable.size(), QLatin1String(" not indexed"));
}

// ---- the other kinds ----

// The tasks linked to the context, in any role; a task linked twice shows twice.
// The context's links come first, each task looked up from its link: the other way
// round walks every open task, which a planner given statistics takes for few.
TaskListStatement contextList(const TaskListParams& params, bool count)
{
    const QString p = QStringLiteral("nu.");
    TaskListClauses q(p);
    q.select(count, TaskListComposer::rowSelectList(p))
        .add(QStringLiteral("from nuitemcontext ac cross join nuitems nu where ")
             + KyTrashRule::liveTest(QStringLiteral("nu.deleted_flag")))
        .completed(params.completedFilter)
        .add(QStringLiteral(" and ac.itemuid=nu.uid and ac.contextuid=?"), {params.listUID})
        .scope(params)
        .protection(params.protectionLevel)
        .types(params.aidFilter);
    if (!count)
        q.sortedBy(params.sortOrder);
    return q.statement();
}

// Every undeleted task whose searched columns may hold the text, whatever the list;
// the loader decides in full. The long text "task" follows the row's columns.
TaskListStatement searchList(const TaskListParams& params, bool count)
{
    static const QStringList searched = [] {
        QStringList names;
        for (int position : TaskListComposer::searchPositions()) {
            names << (position == TaskListComposer::SearchTaskPosition ? QStringLiteral("task")
                                                                      : KyTaskColumns::name(statementOrder().at(position)));
        }
        return names;
    }();
    const QString pattern = TaskListComposer::searchPattern(params.searchText);
    QStringList tests;
    QVariantList patterns;
    for (const QString& column : searched) {
        tests << QStringLiteral("lower(%1) like ? escape '!'").arg(column);
        patterns << pattern;
    }
    TaskListClauses q;
    q.select(count, TaskListComposer::rowSelectList() + QStringLiteral(", task "))
        .add(kTaskTable + QStringLiteral(" where ( ") + tests.join(QLatin1String(" or ")) + QStringLiteral(" ) "),
             patterns)
        .add(QStringLiteral("and") + kNotDeleted)
        .completed(params.completedFilter)
        .scope(params)
        .protection(params.protectionLevel);
    if (!count)
        q.sortedBy(params.sortOrder);
    return q.statement();
}

} // namespace

QString TaskListComposer::rowSelectList(const QString& prefix)
{
    static const QString plain = selectListOf(QString());
    if (prefix.isEmpty())
        return plain;
    return selectListOf(prefix);
}

int TaskListComposer::statementPosition(int column)
{
    static const QList<int> positions = [] {
        QList<int> byColumn(KyTaskColumns::TaskColumnCount, -1);
        for (int position = 0; position < statementOrder().size(); ++position)
            byColumn[statementOrder().at(position)] = position;
        return byColumn;
    }();
    return positions.value(column, -1);
}

bool TaskListComposer::selectsBy(const QStringList& columns)
{
    static const QSet<QString> selected = [] {
        QSet<QString> names;
        for (int column : kSelectedColumns)
            names.insert(KyTaskColumns::name(column));
        return names;
    }();
    for (const QString& column : columns) {
        if (selected.contains(column))
            return true;
    }
    return false;
}

const QList<int>& TaskListComposer::searchPositions()
{
    static const QList<int> positions = {
        statementPosition(KyTaskColumns::ColName), statementPosition(KyTaskColumns::ColLocation),
        SearchTaskPosition, statementPosition(KyTaskColumns::ColTaskOwner),
        statementPosition(KyTaskColumns::ColDelegatedTo),
        statementPosition(KyTaskColumns::ColInformOnProgress)};
    return positions;
}

QString TaskListComposer::storedDateText(const QDateTime& dateTime)
{
    return dateTime.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

QString TaskListComposer::searchPattern(const QString& searchText)
{
    // A coarse filter the database can run the same way on both drivers: ASCII
    // letters in lower case, every other character as a single-character wildcard.
    // The loader then decides with full Unicode case folding.
    QString pattern = QStringLiteral("%");
    const QList<uint> codePoints = searchText.toUcs4();
    for (uint cp : codePoints) {
        if (cp >= 0x80) {
            pattern += QLatin1Char('_');
            continue;
        }
        const QChar c = QChar(char16_t(cp));
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('!'))
            pattern += QLatin1Char('!');
        pattern += c.toLower();
    }
    pattern += QLatin1Char('%');
    return pattern;
}

TaskListStatement TaskListComposer::orderOfTwo(int sortOrder, const QString& first, const QString& second)
{
    TaskListClauses q;
    q.add(QStringLiteral("select uid from nuitems where uid in (?, ?)"), { first, second }).sortedBy(sortOrder);
    return q.statement();
}

QString TaskListComposer::orderClause(int sortOrder)
{
    return TaskListClauses().sortedBy(sortOrder).statement().sql;
}

bool TaskListComposer::selectsByParentLink(const TaskListParams& params)
{
    const QString sql = listStatement(params).sql;
    const qsizetype from = sql.indexOf(QLatin1String(" from "));
    // The list's own tasks' link is named without a table; a project's (the protection's
    // hidden projects) with one.
    static const QRegularExpression taskLink(QStringLiteral("(?<![.\\w])super_uid"));
    return from < 0 || sql.indexOf(taskLink, from) >= 0;
}

TaskListComposer::Database TaskListComposer::databaseOf(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QSQLITE") ? Database::SQLite : Database::Any;
}

TaskListStatement TaskListComposer::fixedListStatement(int rows, const TaskListParams& params, bool count)
{
    switch (rows) {
    case TaskListKind::NextStepsRows: return nextStepsList(params, count);
    case TaskListKind::FlaggedRows: return flaggedList(params, count);
    case TaskListKind::EverythingRows: return everythingList(params, count);
    case TaskListKind::CompletedRows: return completedList(params, count);
    case TaskListKind::TrashRows: return trashList(params, count);
    case TaskListKind::OverdueRows: return overdueList(params, count);
    case TaskListKind::TodayRows: return todayList(params, count);
    case TaskListKind::ThisWeekRows: return thisWeekList(params, count);
    case TaskListKind::SomedayRows: return somedayList(params, count);
    default: return projectList(params, count);
    }
}

TaskListStatement TaskListComposer::listStatement(const TaskListParams& params, bool count, Database database)
{
    TaskListStatement statement;
    if (!params.searchText.isEmpty()) {
        statement = searchList(params, count);
    } else if (params.kind == TaskListParams::Kind::ContextList) {
        statement = contextList(params, count);
    } else if (params.kind == TaskListParams::Kind::ProjectList || params.kind == TaskListParams::Kind::DashboardTile) {
        statement = fixedListStatement(TaskListKind::of(params.listUID).rows, params, count);
    }
    // (An unknown kind loads nothing.)
    if (database == Database::SQLite && readsMostOfTaskTable(params))
        readInTableOrder(&statement);
    return statement;
}

namespace {

// A long list in the default order finds its first rows in nuitems_list_order, a few
// pages, where any other plan reads the whole table. A search tests every task's texts:
// it reads the whole table whatever its order.
bool firstRowsInListOrder(const TaskListParams& params)
{
    return readsMostOfTaskTable(params) && params.searchText.isEmpty()
        && params.sortOrder == TaskListParams::SortFlagged && !TaskListKind::of(params.listUID).keepsOwnOrder;
}

} // namespace

bool TaskListComposer::readsFirstRowsApart(const TaskListParams& params)
{
    return !readsMostOfTaskTable(params) || firstRowsInListOrder(params);
}

TaskListStatement TaskListComposer::firstRowsStatement(const TaskListParams& params, int rows, Database database)
{
    const bool inListOrder = firstRowsInListOrder(params);
    TaskListStatement statement = listStatement(params, false, inListOrder ? Database::Any : database);
    if (statement.isEmpty())
        return statement;
    if (inListOrder) {
        statement.sql.replace(kTaskTable + QLatin1String(" where"),
                              kTaskTable + QLatin1String(" where ") + KySchema::listOrderCondition() + QLatin1String(" and"));
    }
    statement.sql += QStringLiteral(" limit ?");
    statement.values << rows;
    return statement;
}

TaskListStatement TaskListComposer::uidStatement(const TaskListParams& params, Database database)
{
    TaskListStatement st = listStatement(params, true, database);
    // The count's own conditions, with the uids of the rows in place of their number.
    static const QString counted = QStringLiteral("select count(*) ");
    if (!st.sql.startsWith(counted))
        return TaskListStatement();
    const bool aliased = params.searchText.isEmpty() && params.kind == TaskListParams::Kind::ContextList;
    st.sql.replace(0, counted.size(), aliased ? QStringLiteral("select nu.uid ") : QStringLiteral("select uid "));
    return st;
}

namespace {

// Repeating tasks whose series may reach into the window, with the given columns.
TaskListClauses repeatClauses(const QString& selectList, const QDateTime& windowStart,
                              const QDateTime& windowEnd, int completedFilter, int protectionLevel)
{
    // An open window end reaches every start date.
    const QString end = windowEnd.isValid() ? TaskListComposer::storedDateText(windowEnd)
                                            : QStringLiteral("9999-12-31 23:59:59 +0000");
    TaskListClauses q;
    q.select(false, selectList)
        .add(QStringLiteral(" from nuitems where start_dt <= ? "
                            " and (end_dt is null or end_dt = '' or end_dt >= ?) "
                            " and repeat is not null and repeat <> ''"),
             {end, TaskListComposer::storedDateText(windowStart)})
        .completed(completedFilter)
        .add(QStringLiteral(" and") + kNotDeleted)
        .protection(protectionLevel);
    return q;
}

} // namespace

TaskListStatement TaskListComposer::byIdStatement(const QList<qint64>& ids, int sortOrder, Database database,
                                                  bool withId)
{
    // The ids travel as one bound JSON array, however many there are; each number is
    // written in place, without a string of its own.
    QString array;
    array.reserve(ids.size() * 8 + 2);
    array += QLatin1Char('[');
    char digits[24];
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            array += QLatin1Char(',');
        const auto written = std::to_chars(digits, digits + sizeof(digits), ids.at(i));
        array += QLatin1String(digits, qsizetype(written.ptr - digits));
    }
    array += QLatin1Char(']');
    TaskListClauses q;
    q.select(false, withId ? rowSelectList() + QStringLiteral(", id ") : rowSelectList())
        .add(database == Database::SQLite
                 ? QStringLiteral("from nuitems where id in (select value from json_each(?))")
                 : QStringLiteral("from nuitems where id in (select cast(value as integer) from "
                                  "json_array_elements_text(cast(? as json)))"),
             { array });
    if (sortOrder >= TaskListParams::SortFlagged && sortOrder <= TaskListParams::SortAlphabetically)
        q.sortedBy(sortOrder);
    return q.statement();
}

TaskListStatement TaskListComposer::repeatSeriesStatement(const QDateTime& windowStart,
                                                          const QDateTime& windowEnd, int protectionLevel,
                                                          int completedFilter)
{
    return repeatClauses(QStringLiteral("uid, start_dt, end_dt, repeat, id"), windowStart, windowEnd,
                         completedFilter, protectionLevel)
        .statement();
}
