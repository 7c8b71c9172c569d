#ifndef KYDBHELPER_H
#define KYDBHELPER_H

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Runs statements on the MASTER connection and writes change-log rows.
// Values always travel as bound values; the plain-text forms are for fixed
// statements only.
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

    // Runs the statement and, when it succeeded and changed a row, logs the
    // change. The result is the statement's success.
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

private:
    static bool run(const QString& sql, const QVariantList& values, bool* changedRows);
};

#endif // KYDBHELPER_H
