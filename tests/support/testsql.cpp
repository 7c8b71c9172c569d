#include "testsql.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

bool TestSql::exec(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    bool ok = false;
    if (values.isEmpty()) {
        ok = query.exec(sql);
    } else if (query.prepare(sql)) {
        for (const QVariant& v : values)
            query.addBindValue(v);
        ok = query.exec();
    }
    if (!ok)
        qWarning() << "statement failed:" << sql << query.lastError().text();
    return ok;
}

QVariant TestSql::value(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        return QVariant();
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec() || !query.next())
        return QVariant();
    return query.value(0);
}

QVariant TestSql::nullText()
{
    return QVariant(QMetaType(QMetaType::QString));
}
