/*
 * Looks up a record's attributes by exact name, first match winning; has() tells an absent
 * attribute from an empty one.
 */
#include "sync/kysyncdocumentcontent.h"

bool KySyncDocumentContent::Record::has(const QString& name) const
{
    for (const auto& attribute : attributes) {
        if (attribute.first == name)
            return true;
    }
    return false;
}

QString KySyncDocumentContent::Record::value(const QString& name) const
{
    for (const auto& attribute : attributes) {
        if (attribute.first == name)
            return attribute.second;
    }
    return QString();
}
