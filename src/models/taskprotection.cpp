#include "taskprotection.h"

QString TaskProtection::clause(const QString& prefix, int level)
{
    // An empty text in a level column counts as no level; the casts keep the
    // test valid on PostgreSQL, where the columns are integers.
    QString sql = QStringLiteral(" and (%1protectionlevel <= ? or %1protectionlevel is null or "
                                 "cast(%1protectionlevel as varchar(10))='')").arg(prefix);
    if (level == UniversalLevel)
        return sql;
    // A protected project hides its whole branch. The union keeps each project
    // once, so a cycle of parent links ends the walk; a level that is no number
    // compares above every level in SQLite and so hides its project.
    sql += QStringLiteral(" and (%1nuprojects_uid is null or %1nuprojects_uid not in ("
                          "with recursive hidden_projects(uid) as ("
                          "select pr.uid from nuprojects pr where pr.protectionlevel > ? "
                          "and cast(pr.protectionlevel as varchar(10)) <> '' "
                          "union select sub.uid from nuprojects sub, hidden_projects h "
                          "where sub.super_uid = h.uid) "
                          "select uid from hidden_projects where uid is not null))").arg(prefix);
    return sql;
}

QVariantList TaskProtection::values(int level)
{
    if (level == UniversalLevel)
        return { level };
    return { level, level };
}
