#ifndef ACTIONMODEL_H
#define ACTIONMODEL_H

#include <QAbstractItemModel>
#include <QDateTime>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

class Taskling;
class DataObject;

// The tree model of one task list.
class ActionModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // ---- core, list composition and loading ----

    // ---- end core, list composition and loading ----


    // ---- creation, changes, contexts and attachments ----

    // ---- end creation, changes, contexts and attachments ----
};

#endif // ACTIONMODEL_H
