/*
 * Declares a Qt item model over ContextItem nodes reached from one root pointer, with the database
 * connection, the selection's uid and type and the chosen options kept beside it. Views read rows
 * through the overridden model methods, and setData() and the slots take changes back. Further
 * methods add, remove or move entries by row number or by uid. The constructor receives the
 * connection, selection and options together, so an instance is tied to one selection from the
 * start.
 */
#ifndef CONTEXTMODEL_H
#define CONTEXTMODEL_H

#include "models/kytreemodel.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// A forward declaration is enough, since this header handles ContextItem only through pointers;
// code that uses its members needs the full type.
class ContextItem;

// Every context that is not deleted, as one flat list in tree order with its
// depth, marked where it is assigned to one task or project in one role.
// Backs the context pickers (as contextModel in QML) and the token field.
class ContextModel : public KyTreeModel
{
    Q_OBJECT
public:
    enum ContextOptions { ItemContexts = 0, ProjectContexts = 1 };
    Q_ENUM(ContextOptions)

    enum Roles {
        // The values count up from 33, so NameRole is 36 and UidRole is 40. A role inserted in the
        // middle shifts those after it.
        SubjectRole = 33,
        IsSelectedRole,
        IsSelectedImagePathRole,
        NameRole,
        LevelRole,
        IsOpenedRole,
        HasChildrenRole,
        UidRole
    };

    ContextModel(QSqlDatabase db, QString selectedItemUID, QString contextType, QObject* parent = nullptr,
                 ContextOptions options = ItemContexts);
    ~ContextModel() override;

    // Calls through a ContextModel must name the role here, while setData() and headerData() fall
    // back to Qt::EditRole and Qt::DisplayRole.
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString getContextNameForContextUID(QString uid);
    void setupModelDataFromDatabase(QSqlDatabase db, int level, ContextItem* parent, QString superUID,
                                    QString selectedItemUID, QString contextType, ContextOptions options);
    // Same arguments as the overload above except for the level, so the number before the parent
    // pointer decides which one is called.
    void setupModelDataFromDatabase(QSqlDatabase db, ContextItem* parent, QString superUID,
                                    QString selectedItemUID, QString contextType, ContextOptions options);
    QString createNewUID();
    static QString escapeString(const QString& text);

    QString appendRowAsChild(int row, const QModelIndex& parent, QString name);
    QString appendRowAsSibling(int row, const QModelIndex& index, QString name, QString text);
    bool removeRowFromView(int row, const QModelIndex& parent);
    bool moveNuItemToNuProject(QString itemUID, QString projectUID);
    void addChangeOnTableForUID(QString changeType, QString tableName, QString uid);

public slots:
    void switchSelectionOnItem(int row);
    void setNeedsRefresh();

private:
    ContextItem* itemForIndex(const QModelIndex& index) const;
    QString insertContext(ContextItem* receiver, const QString& parentUID, const QString& name);
    QString linkTable() const;

    // QSqlDatabase is a handle: copies refer to the same connection, so holding or passing it by
    // value opens no second one.
    QSqlDatabase database;
    ContextItem* rootItem;
    QString selectedItemUID;
    QString contextType;
    ContextOptions options;
    QHash<int, QByteArray> m_roleNames;
};

#endif // CONTEXTMODEL_H
