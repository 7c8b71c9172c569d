/*
 * Builds three parent-child chains and the project holding the tasks in a single transaction, so a
 * failure leaves none of the rows behind. The uid functions give each level a predictable name,
 * which the insert also uses to link a row to its parent.
 */
#include "deepchains.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

QString DeepChains::projectUid(int level)
{
    return QStringLiteral("deep-p-%1").arg(level);
}

QString DeepChains::contextUid(int level)
{
    return QStringLiteral("deep-c-%1").arg(level);
}

QString DeepChains::taskUid(int level)
{
    return QStringLiteral("deep-t-%1").arg(level);
}

QString DeepChains::chainProjectUid()
{
    return QStringLiteral("chain-project");
}

bool DeepChains::insert(QSqlDatabase db, int depth, QString* error)
{
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    // Each statement takes uid, name and parent uid as its first three values; extra fills the
    // placeholders from index 3 on, in order.
    struct Chain
    {
        const char* sql;
        QString (*uid)(int);
        QVariantList extra;
    };
    const Chain chains[] = {
        { "insert into nuprojects (uid, name, super_uid, type, deleted_flag, protectionlevel)"
          " values (?, ?, ?, 'P', 0, 0)",
          projectUid, {} },
        { "insert into nucontexts (uid, subject, super_uid, type, deleted_flag) values (?, ?, ?, 'x', 0)",
          contextUid, {} },
        { "insert into nuitems (uid, name, super_uid, nuprojects_uid, priority, flagged, task_type,"
          " deleted_flag, protectionlevel, created_dt) values (?, ?, ?, ?, 2, 0, 0, 0, 0, ?)",
          taskUid, { chainProjectUid(), QStringLiteral("2026-12-01 09:00:00 000 +0100") } },
    };
    // The error text is taken before the rollback, and the constant false lets callers return the
    // result directly.
    const auto fail = [&](const QSqlQuery& query) {
        *error = query.lastError().text();
        db.rollback();
        return false;
    };
    for (const Chain& chain : chains) {
        QSqlQuery insert(db);
        if (!insert.prepare(QLatin1String(chain.sql)))
            return fail(insert);
        for (int level = 0; level < depth; ++level) {
            insert.bindValue(0, chain.uid(level));
            insert.bindValue(1, QStringLiteral("Level %1").arg(level));
            // The top row has a null parent. With depth 3, deep-p-0 has none, deep-p-1 names
            // deep-p-0 and deep-p-2 names deep-p-1.
            insert.bindValue(2, level == 0 ? QVariant(QMetaType::fromType<QString>()) : QVariant(chain.uid(level - 1)));
            for (int i = 0; i < chain.extra.size(); ++i)
                insert.bindValue(3 + i, chain.extra.at(i));
            if (!insert.exec())
                return fail(insert);
        }
    }
    // The tasks inserted above already name this project, so they refer to a missing row until
    // this insert. It runs even when depth is 0.
    QSqlQuery project(db);
    project.prepare(QStringLiteral("insert into nuprojects (uid, name, type, deleted_flag, protectionlevel)"
                                   " values (?, 'Long chain', 'P', 0, 0)"));
    project.addBindValue(chainProjectUid());
    if (!project.exec())
        return fail(project);
    if (!db.commit()) {
        *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}
