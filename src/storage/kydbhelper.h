#ifndef KYDBHELPER_H
#define KYDBHELPER_H

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The named operations on the MASTER connection; each forwards to KySqlRunner.
class KyDBHelper : public QObject
{
    Q_OBJECT
public:
    explicit KyDBHelper(QObject* parent = nullptr);

    static bool runSQLNoLog(const QString& sql);
    static bool runSQLNoLog(const QString& sql, const QVariantList& values);

    // First column of the first row; invalid when the query fails or has no row.
    static QVariant getValueFromSQL(const QString& sql);
    static QVariant getValueFromSQL(const QString& sql, const QVariantList& values);

    // Runs the statement and, when it changed a row, logs the change in the
    // same transaction: a change whose log row cannot be written is undone and
    // fails. Without a change type, table or uid it only runs the statement.
    static bool runSQLWithLog(const QString& sql, const QString& changeType,
                              const QString& tableName, const QString& uid);
    static bool runSQLWithLog(const QString& sql, const QVariantList& values,
                              const QString& changeType, const QString& tableName,
                              const QString& uid);

    // The one change-log writer (also used by the models on their own
    // connection). Writes nothing for an empty uid, an unknown table or change
    // type; false when no row was written.
    static bool writeChangeLog(QSqlDatabase db, const QString& changeType,
                               const QString& tableName, const QString& uid);

    // Error text of the last failed statement of this class (empty after success).
    static QString lastErrorText();

};

#endif // KYDBHELPER_H
