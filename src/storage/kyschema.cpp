#include "kyschema.h"

#include <QPair>
#include <QVector>

namespace {

struct Column
{
    const char* name;
    const char* type;
};

struct Table
{
    const char* name;
    QVector<Column> columns;
    QStringList indexed;
};

const char* const kId = "integer not null primary key autoincrement";

const QVector<Table>& tables()
{
    static const QVector<Table> list = {
        { "nuattachments",
          { { "id", kId }, { "uid", "varchar(200)" }, { "itemuid", "varchar(200)" },
            { "link", "varchar(1024)" }, { "rating", "integer" }, { "comment", "varchar(1024)" },
            { "attachment", "blob" }, { "updatedts", "datetime" }, { "att_type", "varchar(40)" } },
          { "uid", "itemuid" } },
        { "nucontexts",
          { { "id", kId }, { "uid", "varchar(200)" }, { "super_uid", "varchar(200)" },
            { "subject", "varchar(255)" }, { "type", "character(1)" }, { "viewsettings", "varchar(80)" },
            { "deleted_flag", "integer" }, { "location_name", "varchar(400)" },
            { "location_altitude", "number(10,2)" }, { "location_latitude", "number(10,2)" },
            { "location_longitude", "number(10,2)" }, { "location_true_heading", "int" },
            { "location_magnetic_heading", "int" }, { "location_street", "varchar(200)" },
            { "location_city", "varchar(200)" }, { "location_zip", "varchar(10)" },
            { "location_country", "varchar(200)" }, { "location_state", "varchar(200)" },
            { "adr_acronym", "varchar(200)" }, { "adr_name", "varchar(100)" },
            { "adr_lastname", "varchar(100)" }, { "adr_company", "varchar(100)" },
            { "adr_division", "varchar(100)" }, { "adr_team", "varchar(100)" },
            { "adr_street", "varchar(200)" }, { "adr_city", "varchar(200)" },
            { "adr_zip", "varchar(10)" }, { "adr_state", "varchar(200)" },
            { "adr_country", "varchar(200)" }, { "adr_ab_uid", "varchar(200)" },
            { "adr_ab_device", "varchar(200)" }, { "adr_email", "varchar(400)" },
            { "adr_phone", "varchar(200)" }, { "deleted_dt", "datetime default null" },
            { "comment", "text" }, { "flagged", "integer" } },
          { "uid", "super_uid", "subject" } },
        { "nuitemcontext",
          { { "id", kId }, { "uid", "varchar(200)" }, { "itemuid", "varchar(200)" },
            { "contextuid", "varchar(200)" }, { "type", "char(1)" } },
          { "uid", "itemuid", "contextuid", "type" } },
        { "nuitems",
          { { "id", kId }, { "uid", "varchar(200)" }, { "nuprojects_uid", "varchar(200)" },
            { "name", "varchar(255)" }, { "priority", "integer not null default 1" },
            { "start_dt", "datetime default null" }, { "end_dt", "datetime default null" },
            { "review_dt", "datetime default null" }, { "repeat", "varchar(20)" },
            { "duration", "number(9,2)" }, { "completed_dt", "datetime default null" },
            { "flagged", "integer not null default 0" }, { "category", "integer" },
            { "delegatedto", "varchar(255)" }, { "consulted", "varchar(255)" },
            { "informonprogress", "varchar(255)" }, { "progresspercent", "int" },
            { "type", "character(1)" }, { "super_uid", "varchar(200)" },
            { "location", "varchar(255)" }, { "task_type", "integer" },
            { "task_owner", "varchar(255)" }, { "task", "text" }, { "deleted_flag", "integer" },
            { "url", "varchar(1024)" }, { "comment", "text" }, { "protectionlevel", "int" },
            { "created_dt", "datetime default null" }, { "deleted_dt", "datetime default null" } },
          { "uid", "nuprojects_uid", "completed_dt", "deleted_flag", "review_dt" } },
        { "nuitempredecessors",
          { { "id", kId }, { "uid", "varchar(200)" }, { "itemuid", "varchar(200)" },
            { "predecessoruid", "varchar(200)" }, { "delay", "varchar(20)" },
            { "comment", "varchar(1024)" } },
          { "uid", "itemuid", "predecessoruid" } },
        { "nuitemprogress",
          { { "id", kId }, { "uid", "varchar(200)" }, { "processedby", "varchar(200)" },
            { "results", "varchar(1024)" }, { "nextsteps", "varchar(1024)" },
            { "entrydts", "datetime" } },
          { "uid" } },
        { "nuprojectcontext",
          { { "id", kId }, { "uid", "varchar(200)" }, { "projectuid", "varchar(200)" },
            { "contextuid", "varchar(200)" }, { "type", "char(1)" } },
          { "uid", "projectuid", "contextuid", "type" } },
        { "nuprojects",
          { { "id", kId }, { "uid", "varchar(200)" }, { "name", "varchar(255)" },
            { "super_uid", "varchar(200)" }, { "type", "character(1)" }, { "colorder", "integer" },
            { "deleted_flag", "integer" }, { "viewsettings", "varchar(80)" }, { "comment", "text" },
            { "priority", "integer" }, { "flagged", "integer" }, { "category", "integer" },
            { "delegatedto", "varchar(255)" }, { "task_type", "integer" },
            { "task_priority", "integer" }, { "task_owner", "varchar(255)" },
            { "informonprogress", "varchar(255)" }, { "protectionlevel", "int" },
            { "status", "integer" }, { "runstatus", "integer" },
            { "start_dt", "datetime default null" }, { "end_dt", "datetime default null" },
            { "deleted_dt", "datetime default null" }, { "publish_flag", "char(4)" } },
          { "uid", "super_uid", "deleted_flag", "flagged" } },
        { "nusync",
          { { "id", kId }, { "syncpartner", "varchar(200)" }, { "lastsync", "datetime" },
            { "success", "varchar(20)" } },
          {} },
        { "nusynclog",
          { { "id", kId }, { "uid", "varchar(200)" }, { "changetype", "varchar(20)" },
            { "tablename", "varchar(200)" }, { "dts", "datetime" }, { "syncpartner", "varchar(200)" } },
          { "uid", "tablename", "changetype", "dts" } },
        { "nureminders",
          { { "id", kId }, { "uid", "varchar(200)" }, { "reminder_dt", "datetime default null" },
            { "flagged", "integer" }, { "sleeptill", "datetime default null" },
            { "itemuid", "varchar(200)" } },
          { "uid", "reminder_dt", "flagged", "sleeptill" } },
    };
    return list;
}

const Table* findTable(const QString& name)
{
    for (const Table& t : tables()) {
        if (name == QLatin1String(t.name))
            return &t;
    }
    return nullptr;
}

} // namespace

const QStringList& KySchema::tableNames()
{
    static const QStringList names = [] {
        QStringList l;
        for (const Table& t : tables())
            l << QLatin1String(t.name);
        return l;
    }();
    return names;
}

QStringList KySchema::columnNames(const QString& tableName)
{
    QStringList l;
    if (const Table* t = findTable(tableName)) {
        for (const Column& c : t->columns)
            l << QLatin1String(c.name);
    }
    return l;
}

bool KySchema::isTable(const QString& tableName)
{
    return findTable(tableName) != nullptr;
}

bool KySchema::isColumn(const QString& tableName, const QString& columnName)
{
    const Table* t = findTable(tableName);
    if (!t)
        return false;
    for (const Column& c : t->columns) {
        if (columnName == QLatin1String(c.name))
            return true;
    }
    return false;
}

QStringList KySchema::indexedColumns(const QString& tableName)
{
    const Table* t = findTable(tableName);
    return t ? t->indexed : QStringList();
}

QString KySchema::sqliteColumnType(const QString& tableName, const QString& columnName)
{
    if (const Table* t = findTable(tableName)) {
        for (const Column& c : t->columns) {
            if (columnName == QLatin1String(c.name))
                return QLatin1String(c.type);
        }
    }
    return QString();
}

QStringList KySchema::sqliteCreateStatements()
{
    QStringList statements;
    for (const Table& t : tables()) {
        QStringList columns;
        for (const Column& c : t.columns)
            columns << QStringLiteral("%1 %2").arg(QLatin1String(c.name), QLatin1String(c.type));
        // "if not exists" everywhere: a file with part of the schema gets the rest.
        statements << QStringLiteral("create table if not exists %1 (%2)")
                          .arg(QLatin1String(t.name), columns.join(QStringLiteral(", ")));
        for (const QString& column : t.indexed) {
            statements << QStringLiteral("create index if not exists %1_%2 on %1 (%2)")
                              .arg(QLatin1String(t.name), column);
        }
    }
    statements << lookupIndexStatements();
    return statements;
}

QStringList KySchema::lookupIndexNames()
{
    return { QStringLiteral("nuitemcontext_itemuid_contextuid_type"), QStringLiteral("nuitems_super_uid_uid"),
             QStringLiteral("nuitems_project_counts"),
             QStringLiteral("nuitems_completed_dt_review_dt"), QStringLiteral("nuitems_repeating"),
             QStringLiteral("nuitems_list_order"), QStringLiteral("nuitems_open_by_uid") };
}

QString KySchema::postgresContextNameIndexStatement()
{
    return QStringLiteral(
        "do $$ begin "
        "if exists (select 1 from pg_class c join pg_am a on a.oid = c.relam "
        "where c.oid = to_regclass('nucontexts_subject') and a.amname <> 'hash') then "
        "drop index nucontexts_subject; "
        "create index nucontexts_subject on nucontexts using hash (subject); "
        "end if; end $$");
}

QStringList KySchema::retiredIndexNames()
{
    // Without the role: its place is taken by nuitemcontext_itemuid_contextuid_type.
    return { QStringLiteral("nuitemcontext_itemuid_contextuid") };
}

QStringList KySchema::lookupIndexStatements()
{
    // A task's links with their roles: a row's context tokens and the counts per context
    // read this index alone, never the link rows.
    return { QStringLiteral("create index if not exists nuitemcontext_itemuid_contextuid_type "
                            "on nuitemcontext (itemuid, contextuid, type)"),
             // Sub-task walks go from a task to its children.
             QStringLiteral("create index if not exists nuitems_super_uid_uid on nuitems (super_uid, uid)"),
             // Open-task counts per project read this index alone, in project order.
             // Its condition holds for every row; only a statement that states it
             // may use the index, so no other statement's plan changes.
             QStringLiteral("create index if not exists nuitems_project_counts "
                            "on nuitems (nuprojects_uid, completed_dt, deleted_flag, protectionlevel) "
                            "where id is not null"),
             // The open tasks of a review window (dock badge, date bar counts): without it the
             // planner walks every open task through the completed_dt index.
             QStringLiteral("create index if not exists nuitems_completed_dt_review_dt "
                            "on nuitems (completed_dt, review_dt)"),
             // The open repeating tasks, candidates for a review window: a count reads this
             // index alone, never the rows, so the badge's count after each change costs
             // what the repeating tasks do, not the whole table. Only a statement that
             // states the condition may use it.
             QStringLiteral("create index if not exists nuitems_repeating on nuitems (completed_dt, start_dt, "
                            "end_dt, repeat, deleted_flag, protectionlevel, nuprojects_uid, uid) "
                            "where repeat is not null and repeat <> ''"),
             // The first screenful of a long list in the default order, read in that order
             // instead of after a sort of the whole list. Its condition holds for every
             // row; only the statement that states it may use the index.
             QStringLiteral("create index if not exists nuitems_list_order "
                            "on nuitems (completed_dt, flagged desc, priority desc, review_dt, id) where ")
                 + listOrderCondition(),
             // The tasks not completed, by uid, with what an open-task count asks of them: the
             // count per context looks each link's task up here, never in the task rows. The
             // second condition holds for every row; only a statement that states both may use it.
             QStringLiteral("create index if not exists nuitems_open_by_uid on nuitems (uid, completed_dt, "
                            "deleted_flag, protectionlevel, nuprojects_uid) where completed_dt is null and ")
                 + openByUidCondition() };
}

QString KySchema::openByUidCondition(const QString& table)
{
    const QString id = table.isEmpty() ? QStringLiteral("id") : table + QStringLiteral(".id");
    return QStringLiteral("(%1 > 0 or %1 <= 0)").arg(id);
}

QString KySchema::listOrderCondition()
{
    return QStringLiteral("(id >= 0 or id < 0)");
}

const QStringList& KySchema::changeTypes()
{
    static const QStringList types = { QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                       QStringLiteral("DELETE") };
    return types;
}

bool KySchema::isChangeType(const QString& changeType)
{
    return changeTypes().contains(changeType);
}
