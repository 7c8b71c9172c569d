#ifndef COLLECTIONFIELDS_H
#define COLLECTIONFIELDS_H

#include "storage/kysqlrunner.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// The fields of one project or context row, as the details panel shows and edits them.
class CollectionFields
{
public:
    explicit CollectionFields(const KySqlRunner& runner);

    // The project's name, category, flagged, status, runstatus, start_dt, end_dt,
    // task_priority, task_type and protectionlevel, in that order; empty when there is no
    // such project or the read failed.
    QVariantList project(const QString& uid) const;
    // The given columns of the context, in their order; empty when there is no such
    // context, a name is no column of nucontexts, or the read failed.
    QVariantList context(const QString& uid, const QStringList& columns) const;
    // Writes one column of a project or context row with its change-log row; an empty
    // date is stored as null. The column must be one of the table's own, and the row
    // live, as the panel showed it.
    bool writeField(const QString& table, const QString& column, const QString& value, const QString& uid);

private:
    QVariantList firstRow(const QString& sql, const QString& uid) const;

    KySqlRunner m_runner;
};

#endif // COLLECTIONFIELDS_H
