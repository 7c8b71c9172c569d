#ifndef KYDBHELPER_H
#define KYDBHELPER_H

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The small statement runner on the MASTER connection that the import and the
// tutorial write through; each forwards to KySqlRunner, so it joins a transaction
// open there. Every write names the row it changes and is announced to the views
// through the change feed like any other; the two differ only in the change-log row.
class KyDBHelper : public QObject
{
    Q_OBJECT
public:
    explicit KyDBHelper(QObject* parent = nullptr);

    // A write without a change-log row, for rows sync partners make themselves
    // (the tutorial's). Any number of changed rows is fine.
    static bool runSQLNoLog(const QString& sql, const QVariantList& values, const QString& changeType,
                            const QString& tableName, const QString& uid);

    // First column of the first row; invalid when the query fails or has no row.
    static QVariant getValueFromSQL(const QString& sql, const QVariantList& values = QVariantList());

    // Runs the statement and, when it changed a row, logs the change in the
    // same transaction: a change whose log row cannot be written is undone and
    // fails. Without a change type, table or uid it writes no log row.
    static bool runSQLWithLog(const QString& sql, const QVariantList& values, const QString& changeType,
                              const QString& tableName, const QString& uid);

    // Error text of the last failed statement of this class (empty after success).
    static QString lastErrorText();
};

#endif // KYDBHELPER_H
