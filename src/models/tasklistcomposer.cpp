#include "models/tasklistcomposer.h"

#include "models/actionmodel.h"
#include "models/taskprotection.h"
#include "storage/kyclock.h"
#include "models/strayprojects.h"
#include "storage/kylistids.h"
#include "storage/kyschema.h"

#include <QStringList>

namespace {

QString selectListOf(const QString& prefix)
{
    QStringList names;
    for (int position = 0; position < ActionModel::TaskColumnCount; ++position) {
        // statement order: uid, name, type, then columns 3 to 24
        const int column = position == 0 ? ActionModel::ColUid
                         : position == 1 ? ActionModel::ColName
                         : position == 2 ? ActionModel::ColType : position;
        const QString field = ActionModel::getFieldNameFromColumn(column);
        Q_ASSERT(KySchema::isColumn(QStringLiteral("nuitems"), field));
        names << prefix + field;
    }
    return names.join(QLatin1String(", ")) + QLatin1Char(' ');
}

// Open tasks first, as SQLite orders NULL before any text; written out so that
// PostgreSQL, which puts NULL last by default, gives the same order.
QString sortOrderClause(int sortOrder, const QString& p)
{
    const QString open = QStringLiteral(" order by %1completed_dt asc nulls first").arg(p);
    switch (sortOrder) {
    case TaskListParams::SortFlagged:
        return open + QStringLiteral(", %1flagged desc, %1priority desc, %1review_dt asc nulls first").arg(p);
    case TaskListParams::SortPrioritized:
        return open + QStringLiteral(", %1priority desc, %1review_dt asc nulls first").arg(p);
    case TaskListParams::SortMostRecent:
        return open + QStringLiteral(", %1created_dt desc nulls last").arg(p);
    case TaskListParams::SortDueNext:
        return open + QStringLiteral(", coalesce(%1review_dt, %1end_dt, 'ZZZZZ')").arg(p);
    case TaskListParams::SortAlphabetically:
        return open + QStringLiteral(", upper(%1name) asc nulls first, %1flagged desc, %1priority desc").arg(p);
    default:
        return QString();
    }
}

QString typeClause(int aidFilter, const QString& p)
{
    if (aidFilter == TaskListParams::NoTypeFilter || aidFilter == TaskListParams::AllTypes)
        return QString();
    QStringList parts;
    if (aidFilter & TaskListParams::Actions)
        parts << QStringLiteral("%1task_type=0 or %1task_type is null ").arg(p);
    if (aidFilter & TaskListParams::Information)
        parts << QStringLiteral("%1task_type=1 ").arg(p);
    if (aidFilter & TaskListParams::Decisions)
        parts << QStringLiteral("%1task_type=2 ").arg(p);
    if (parts.isEmpty())
        return QStringLiteral(" and (1=0) ");
    return QStringLiteral(" and (") + parts.join(QLatin1String(" or ")) + QStringLiteral(") ");
}

QString completedClause(int completedFilter, const QString& p)
{
    if (completedFilter == TaskListParams::OpenTasks)
        return QStringLiteral("and %1completed_dt is null ").arg(p);
    if (completedFilter == TaskListParams::CompletedTasks)
        return QStringLiteral("and %1completed_dt is not null ").arg(p);
    return QString();
}

QDateTime todayAt(int hour, int minute, int second = 0)
{
    return QDateTime(KyClock::currentDate(), QTime(hour, minute, second));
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
    switch (column) {
    case ActionModel::ColUid:
        return 0;
    case ActionModel::ColName:
        return 1;
    case ActionModel::ColType:
        return 2;
    default:
        return column;
    }
}

const QList<int>& TaskListComposer::searchPositions()
{
    static const QList<int> positions = {
        statementPosition(ActionModel::ColName), statementPosition(ActionModel::ColLocation),
        SearchTaskPosition, statementPosition(ActionModel::ColTaskOwner),
        statementPosition(ActionModel::ColDelegatedTo),
        statementPosition(ActionModel::ColInformOnProgress)};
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

TaskListStatement TaskListComposer::listStatement(const TaskListParams& params, bool count)
{
    TaskListStatement st;
    const QString& listUID = params.listUID;
    const QString& parentUID = params.parentUID;
    const int completedFilter = params.completedFilter;
    const bool search = !params.searchText.isEmpty();
    const bool contextForm = !search && params.kind == TaskListParams::ContextList;
    const QString p = contextForm ? QStringLiteral("nu.") : QString();

    // scope clause
    QString scope;
    QVariantList scopeValues;
    if (params.projectScope == KyListIds::Inbox) {
        scope += QStringLiteral(" and ") + StrayProjects::inboxClause(p + QStringLiteral("nuprojects_uid"), &scopeValues);
    } else if (!params.projectScope.isEmpty()) {
        scope += QStringLiteral(" and %1nuprojects_uid=?").arg(p);
        scopeValues << params.projectScope;
    }
    if (!params.contextScope.isEmpty()) {
        if (params.contextScope == KyListIds::DisplayNone) {
            scope += QStringLiteral(" and not exists (select 1 from nuitemcontext nuc where "
                                    "nuc.itemuid=%1uid and nuc.contextuid is not null)")
                         .arg(contextForm ? p : QStringLiteral("nuitems."));
        } else {
            scope += QStringLiteral(" and %1uid in (select itemuid from nuitemcontext where "
                                    "contextuid=? and (type is null or type=''))").arg(p);
            scopeValues << params.contextScope;
        }
    }

    const QString protection = TaskProtection::clause(p, params.protectionLevel);
    const QVariantList protectionValues = TaskProtection::values(params.protectionLevel);

    // a search over all tasks, whatever the list
    if (search) {
        const QString selectList = count ? QStringLiteral("count(*) ")
                                         : rowSelectList() + QStringLiteral(", task ");
        const QString pattern = searchPattern(params.searchText);
        st.sql = QStringLiteral("select ") + selectList
               + QStringLiteral("from nuitems where ( lower(name) like ? escape '!' "
                                "or lower(location) like ? escape '!' "
                                "or lower(task) like ? escape '!' "
                                "or lower(task_owner) like ? escape '!' "
                                "or lower(delegatedto) like ? escape '!' "
                                "or lower(informonprogress) like ? escape '!' ) ")
               + QStringLiteral("and (deleted_flag=0 or deleted_flag is null) ")
               + completedClause(completedFilter, QString()) + scope + protection
               + (count ? QString() : sortOrderClause(params.sortOrder, QString()));
        for (int i = 0; i < 6; ++i)
            st.values << pattern;
        st.values << scopeValues << protectionValues;
        return st;
    }

    if (contextForm) {
        st.sql = QStringLiteral("select ") + (count ? QStringLiteral("count(*) ") : rowSelectList(p))
               + QStringLiteral("from nuitems nu, nuitemcontext ac where (nu.deleted_flag=0 or "
                                "nu.deleted_flag is null) ")
               + completedClause(completedFilter, p)
               + QStringLiteral("and ac.itemuid=nu.uid and ac.contextuid=?") + scope + protection
               + typeClause(params.aidFilter, p)
               + (count ? QString() : sortOrderClause(params.sortOrder, p));
        st.values << listUID << scopeValues << protectionValues;
        return st;
    }
    if (params.kind != TaskListParams::ProjectList && params.kind != TaskListParams::DashboardTile)
        return st;

    // select list and order
    const QString selectList = count ? QStringLiteral("count(*) ") : rowSelectList();
    QString order;
    if (listUID == KyListIds::Completed)
        order = count ? QString() : QStringLiteral(" order by completed_dt desc");
    else if (params.kind == TaskListParams::DashboardTile) {
        if (count)
            order = QStringLiteral(" limit 5");
        else if (completedFilter == TaskListParams::CompletedTasks)
            order = QStringLiteral(" order by completed_dt desc limit 5");
        else
            order = QStringLiteral(" order by completed_dt asc nulls first, flagged desc, "
                                   "priority desc, end_dt asc nulls first limit 5");
    } else if (!count)
        order = sortOrderClause(params.sortOrder, QString());

    // body
    const QString notDeleted = QStringLiteral(" (deleted_flag=0 or deleted_flag is null) ");
    const QString completed = completedClause(completedFilter, QString());
    QString body = QStringLiteral("select ") + selectList;
    QVariantList bodyValues;
    if (listUID == KyListIds::Deleted) {
        if (parentUID.isEmpty()) {
            body += QStringLiteral("from nuitems where (super_uid=? or deleted_flag=1)");
            bodyValues << QString(KyListIds::Deleted);
        } else {
            body += QStringLiteral("from nuitems where super_uid=? and deleted_flag=1");
            bodyValues << parentUID;
        }
    } else if (listUID == KyListIds::Completed) {
        body += QStringLiteral("from nuitems where completed_dt is not null and (deleted_flag=0 or "
                               "deleted_flag is null)");
    } else if (listUID == KyListIds::ReviewNextSteps) {
        body += QStringLiteral("from nuitems where") + notDeleted + completed;
        const QDateTime& windowStart = params.windowStart;
        const QDateTime& windowEnd = params.windowEnd;
        const bool openEnd = params.hasOpenWindowEnd();
        const QString endTest = params.windowEndExclusive ? QStringLiteral("review_dt < ?")
                                                          : QStringLiteral("review_dt <= ?");
        if (windowStart.isValid() && windowEnd.isValid()) {
            if (openEnd)
                body += QStringLiteral("and (review_dt >= ? or review_dt is null)");
            else
                body += QStringLiteral("and (review_dt >= ? and ") + endTest + QStringLiteral(")");
            bodyValues << storedDateText(windowStart);
            if (!openEnd)
                bodyValues << storedDateText(windowEnd);
        } else if (windowStart.isValid()) {
            body += QStringLiteral("and (review_dt >= ?)");
            bodyValues << storedDateText(windowStart);
        } else if (windowEnd.isValid() && !openEnd) {
            body += QStringLiteral("and ") + endTest;
            bodyValues << storedDateText(windowEnd);
        }
    } else if (listUID == KyListIds::ReviewOverdue) {
        body += QStringLiteral("from nuitems where") + notDeleted + completed
              + QStringLiteral("and review_dt <= ?");
        bodyValues << storedDateText(todayAt(0, 0));
    } else if (listUID == KyListIds::ReviewToday || listUID == KyListIds::ReviewThisWeek) {
        // Up to the next day's 00:00, not included, so the day's last minute belongs to it.
        const QDate today = KyClock::currentDate();
        QDateTime from = todayAt(0, 0);
        QDateTime to = QDateTime(today.addDays(1), QTime(0, 0));
        if (listUID == KyListIds::ReviewThisWeek) {
            const int weekday = today.dayOfWeek();
            from = QDateTime(today.addDays(-weekday), QTime(0, 0));
            to = QDateTime(today.addDays(8 - weekday), QTime(0, 0));
        }
        body += QStringLiteral("from nuitems where") + notDeleted + completed
              + QStringLiteral("and review_dt >= ? and review_dt < ?");
        bodyValues << storedDateText(from) << storedDateText(to);
    } else if (listUID == KyListIds::ReviewSomeday) {
        body += QStringLiteral("from nuitems where") + notDeleted + completed
              + QStringLiteral("and review_dt is null");
    } else if (listUID == KyListIds::ReviewFlagged) {
        body += QStringLiteral("from nuitems where") + notDeleted + QStringLiteral("and flagged=1 ")
              + completed;
    } else if (listUID == KyListIds::ReviewEverything) {
        body += QStringLiteral("from nuitems where") + notDeleted + completed;
    } else {
        QString superClause;
        if (params.structure == TaskListParams::Tree) {
            if (parentUID.isEmpty())
                superClause = QStringLiteral(" (super_uid='' or super_uid is null) and");
            else {
                superClause = QStringLiteral(" (super_uid=?) and");
                bodyValues << parentUID;
            }
        }
        QString projectCompleted = completed;
        if (completedFilter == TaskListParams::OpenTasks)
            projectCompleted = QStringLiteral("and (completed_dt='' or completed_dt is null) ");
        body += QStringLiteral("from nuitems where") + superClause + notDeleted + projectCompleted;
        // The Inbox also holds the tasks an earlier version filed under a list's id.
        if (listUID == KyListIds::Inbox)
            body += QStringLiteral(" and ") + StrayProjects::inboxClause(QStringLiteral("nuprojects_uid"), &bodyValues);
        else {
            body += QStringLiteral(" and nuprojects_uid=?");
            bodyValues << listUID;
        }
    }

    st.sql = body + scope + protection + typeClause(params.aidFilter, QString()) + order;
    st.values << bodyValues << scopeValues << protectionValues;
    return st;
}

TaskListStatement TaskListComposer::repeatStatement(const QDateTime& windowStart,
                                                    const QDateTime& windowEnd, int completedFilter,
                                                    int protectionLevel, int sortOrder)
{
    TaskListStatement st;
    st.sql = QStringLiteral("select ") + rowSelectList()
           + QStringLiteral(" from nuitems where start_dt <= ? "
                            " and (end_dt is null or end_dt = '' or end_dt >= ?) "
                            " and repeat is not null and repeat <> ''");
    if (completedFilter == TaskListParams::OpenTasks)
        st.sql += QStringLiteral(" and completed_dt is null ");
    else if (completedFilter == TaskListParams::CompletedTasks)
        st.sql += QStringLiteral(" and completed_dt is not null ");
    st.sql += QStringLiteral(" and (deleted_flag=0 or deleted_flag is null)")
            + TaskProtection::clause(QString(), protectionLevel)
            + sortOrderClause(sortOrder, QString());
    // An open window end reaches every start date.
    st.values << (windowEnd.isValid() ? storedDateText(windowEnd) : QStringLiteral("9999-12-31 23:59:59 +0000"))
              << storedDateText(windowStart) << TaskProtection::values(protectionLevel);
    return st;
}

TaskListStatement TaskListComposer::parentLinksStatement(const QStringList& uids)
{
    TaskListStatement st;
    if (uids.isEmpty())
        return st;
    QString marks;
    for (const QString& uid : uids) {
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        st.values << uid;
    }
    // Up the whole chain in one statement; the union keeps each row once, so a
    // cycle ends the walk.
    st.sql = QStringLiteral("with recursive up(uid, super_uid) as ("
                            " select uid, super_uid from nuitems where uid in (")
           + marks
           + QStringLiteral(") union"
                            " select n.uid, n.super_uid from nuitems n join up u on n.uid = u.super_uid"
                            " where u.super_uid <> '')"
                            " select uid, super_uid from up");
    return st;
}
