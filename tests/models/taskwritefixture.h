/*
 * Writes and reads the tables with plain SQL beside ActionModel, so a test's setup and its checks
 * do not pass through the model. The insert helpers gather a column map and hand it to insertRow,
 * which runs it through exec. Calling clearChangeLog between the setup and the tested write leaves
 * changeLog with only what came after. ModelUnderTest supplies the model itself.
 */
#ifndef TASKWRITEFIXTURE_H
#define TASKWRITEFIXTURE_H

// Small helpers shared by the task model write tests: rows put straight into the
// database, values read straight back, and the change-log rows.

#include "models/actionmodel.h"
#include "testsql.h"

#include <QAbstractItemModelTester>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace fixture {

inline bool exec(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    return TestSql::exec(db, sql, values);
}

inline QVariant value(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    return TestSql::value(db, sql, values);
}

// Returns the first column of every row as text. A NULL becomes "<null>", so it differs from an
// empty string. A failed query gives an empty list, just like one without rows.
inline QStringList column(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QStringList result;
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec())
        return result;
    while (query.next())
        result << (query.value(0).isNull() ? QStringLiteral("<null>") : query.value(0).toString());
    return result;
}

// A QVariantMap is sorted by key, so keys() and values() run in the same order and each mark meets
// its column: uid and name give "(name, uid) values (?, ?)". Table and column names go into the
// text as they are; only values are bound.
inline bool insertRow(QSqlDatabase db, const QString& table, const QVariantMap& values)
{
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    return exec(db,
                QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(table, values.keys().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                values.values());
}

inline bool insertProject(QSqlDatabase db, const QString& uid, const QString& name, const QVariantMap& extra = {})
{
    // Starts from extra, so the uid and name arguments win over the same keys in it.
    QVariantMap values = extra;
    values.insert(QStringLiteral("uid"), uid);
    values.insert(QStringLiteral("name"), name);
    return insertRow(db, QStringLiteral("nuprojects"), values);
}

inline bool insertTask(QSqlDatabase db, const QString& uid, const QString& project, const QString& name,
                       const QVariantMap& extra = {})
{
    QVariantMap values = extra;
    values.insert(QStringLiteral("uid"), uid);
    values.insert(QStringLiteral("nuprojects_uid"), project);
    values.insert(QStringLiteral("name"), name);
    return insertRow(db, QStringLiteral("nuitems"), values);
}

inline bool insertContext(QSqlDatabase db, const QString& uid, const QString& subject)
{
    return insertRow(db, QStringLiteral("nucontexts"),
                     { { QStringLiteral("uid"), uid }, { QStringLiteral("subject"), subject } });
}

inline bool insertLink(QSqlDatabase db, const QString& table, const QString& uid, const QString& owner,
                       const QString& contextUID, const QVariant& role)
{
    // Every table name other than nuitemcontext gets the projectuid column.
    const QString ownerColumn = table == QLatin1String("nuitemcontext") ? QStringLiteral("itemuid")
                                                                      : QStringLiteral("projectuid");
    return insertRow(db, table,
                     { { QStringLiteral("uid"), uid }, { ownerColumn, owner },
                       { QStringLiteral("contextuid"), contextUID }, { QStringLiteral("type"), role } });
}

// Change-log rows as "CHANGETYPE table uid", oldest first.
inline QStringList changeLog(QSqlDatabase db)
{
    QStringList rows;
    QSqlQuery query(db);
    query.exec(QStringLiteral("select changetype, tablename, uid from nusynclog order by id"));
    while (query.next())
        rows << QStringLiteral("%1 %2 %3").arg(query.value(0).toString(), query.value(1).toString(),
                                               query.value(2).toString());
    return rows;
}

// Builds the same text as a changeLog row, so expected and actual lists can be compared directly.
inline QString logEntry(const QString& type, const QString& table, const QString& uid)
{
    return QStringLiteral("%1 %2 %3").arg(type, table, uid);
}

inline bool clearChangeLog(QSqlDatabase db)
{
    return exec(db, QStringLiteral("delete from nusynclog"));
}

// A model of one project list (open tasks, tree, every level shown), checked by the tester.
struct ModelUnderTest
{
    std::unique_ptr<ActionModel> model;
    // Declared after model on purpose of order: members are built from top to bottom and destroyed
    // in reverse, so the tester never outlives the model it watches.
    std::unique_ptr<QAbstractItemModelTester> tester;

    // The tester checks the model from construction on, and in QtTest mode a broken model rule
    // counts as a failure of the running test.
    ModelUnderTest(QSqlDatabase db, const QString& listUID, int completedFilter = 1)
        : model(new ActionModel(db, listUID, 0, QString(), QDateTime(), QDateTime(), 7, completedFilter, 0,
                                QString(), QString(), 0, 5))
        , tester(new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest))
    {
    }
    ActionModel* operator->() const { return model.get(); }
};

} // namespace fixture

#endif // TASKWRITEFIXTURE_H
