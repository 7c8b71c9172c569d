#ifndef NULIBRARYRENAMEWATCHER_H
#define NULIBRARYRENAMEWATCHER_H

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractItemModel;

// Tells when a project or context of the library got another name. The library
// model announces a stored name like any other changed cell, and recounts its
// rows the same way, so the watcher keeps the names it has seen and reports a
// row only when its name really differs.
class NuLibraryRenameWatcher : public QObject
{
    Q_OBJECT
public:
    explicit NuLibraryRenameWatcher(QObject* parent = nullptr);

    // Follows this model from now on; the library replaces its model when the
    // database changes.
    void setModel(QAbstractItemModel* model);

signals:
    void libraryItemRenamed(const QString& uid, const QString& name);

private:
    void rememberAll();
    void remember(const QModelIndex& parent);
    void checkRows(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_connections;
    QHash<QString, QString> m_names;
};

#endif // NULIBRARYRENAMEWATCHER_H
