#ifndef COLLECTIONFIELDS_H
#define COLLECTIONFIELDS_H

#include "storage/kysqlrunner.h"

#include <QString>
#include <QStringList>
#include <QVariantHash>

// The fields of one project or context row, as the details panel shows and edits them.
class CollectionFields
{
public:
    explicit CollectionFields(const KySqlRunner& runner);

    // The named columns of the project (table nuprojects) or context (nucontexts) row, by
    // name; empty when there is no such row, a name is no column of the table, or the
    // read failed.
    QVariantHash fields(const QString& table, const QString& uid, const QStringList& columns) const;
    // Writes one column of a project or context row with its change-log row; an empty
    // date is stored as null. The column must be one of the table's own, and the row
    // live, as the panel showed it.
    bool writeField(const QString& table, const QString& column, const QString& value, const QString& uid);

private:
    KySqlRunner m_runner;
};

#endif // COLLECTIONFIELDS_H
