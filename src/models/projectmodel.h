#ifndef PROJECTMODEL_H
#define PROJECTMODEL_H

#include "models/kytreemodel.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class KyChangeBatch;
class KySqlRunner;
class ProjectItem;

// The library tree: the fixed lists under their header rows, every project
// and every context, each row with its open-task count. It is also the write
// path for projects and contexts.
//
// The tree lives here; the work behind it is done by ProjectTreeLoader
// (reading), ProjectCounts (open-task counts), ProjectWriter (creation, edits,
// moves, deletion), ProjectLookups (ancestry and names) and ProjectTrash (the
// trash commands), all on the model's connection through KySqlRunner.
class ProjectModel : public KyTreeModel
{
    Q_OBJECT
public:
    ProjectModel(QSqlDatabase db, QString selectedProjectUID, QString noDescentUID, int protectionLevel,
                 QObject* parent = nullptr);
    ~ProjectModel() override;

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Loading
    void reloadProjects();
    void reloadContexts();
    void reloadIndex(const QModelIndex& index);
    void printModel(ProjectItem* node, int depth);
    void setupModelDataFromDatabase(QSqlDatabase db, ProjectItem* parent, QString superUID,
                                    QString selectedProjectUID, QString noDescentUID, int protectionLevel);
    void setupModelDataForProjectsFromDatabase(QSqlDatabase db, ProjectItem* parent, QString superUID,
                                               QString selectedProjectUID, QString noDescentUID,
                                               int protectionLevel);
    void setupModelDataForContextsFromDatabase(QSqlDatabase db, ProjectItem* parent, QString superUID,
                                               QString selectedProjectUID, QString noDescentUID,
                                               int protectionLevel);

    // Lookups in the loaded tree
    QModelIndex indexForUID(const QString& uid) const;
    QModelIndex parseIndexForUID(ProjectItem* node, const QString& uid) const;
    QModelIndexList indexListForRunstatus(ProjectItem* node, int runstatus) const;
    QModelIndexList indexListForNonActiveRunstatus() const;
    static QString getFieldNameFromColumn(int column);
    static int getColumnFromFieldName(const QString& fieldName);

    // Open-task counts
    void updateCountForIndex(const QModelIndex& index);
    // Recounts the rows of the projects and contexts the changed tasks were
    // filed under or linked to, before or after; the model follows the change
    // feed through it.
    void recountTouchedRows(const KyChangeBatch& batch);
    void parseIndexAndRecountItems(ProjectItem* node);
    void setAuthenticationLevel(int level, bool flag = false);
    int authenticationLevel() const { return m_protectionLevel; }
    QStringList itemsCompleted();
    QStringList itemsInTrash();
    static QString countItemsForProject(const QString& projectUID, int protectionLevel);
    static QString countItemsForContext(const QString& contextUID, int protectionLevel);

    // Write helpers
    static QString escapeString(const QString& text);
    QString createNewUID();
    void addChangeOnTableForUID(QString changeType, QString tableName, QString uid);
    // Runs one statement on the model's connection; values are bound to its
    // positional placeholders. True when the statement succeeded.
    bool runCommand(const QString& sql, const QVariantList& values = QVariantList());

    // Creation
    bool appendRowAsSibling(int row, const QModelIndex& index, QString name, QString text, QString type);
    QString appendRowAsChildReturningUID(int row, const QModelIndex& index, QString name, QString text,
                                         QString type);
    bool appendRowAsChild(int row, const QModelIndex& index, QString name, QString text, QString type);

    // Edits, moves and ancestry
    bool moveNuProjectToNuProject(const QModelIndex& index, QString text, QString projectUID, QString targetUID);
    bool moveNuContextToNuContext(const QModelIndex& index, QString text, QString contextUID, QString targetUID);
    bool isProjectUIDSuperOfProjectUID(const QString& candidateUID, const QString& projectUID);
    bool isContextUIDSuperOfContextUID(const QString& candidateUID, const QString& contextUID);
    QString getProjectUIDForActionUID(const QString& actionUID);
    QString getContextsForUID(const QString& projectUID, const QString& role);
    QString getProjectNameForProjectUID(const QString& projectUID);
    QStringList getTasksUIDListForProjectUID(const QString& projectUID);
    QStringList getSubprojectUIDListForProjectUID(const QString& projectUID);
    QStringList getSubcontextUIDListForContextUID(const QString& contextUID);

    // Deletion, trash and task moves
    bool removeRowFromView(int row, const QModelIndex& parent);
    bool checkAndMarkProjectAsDeleted(const QString& projectUID);
    bool checkAndMarkContextAsDeleted(const QString& contextUID);
    bool removeContextAssignmentsForContextUID(const QString& contextUID);
    bool moveAllCompletedToTrash();
    bool emptyTrash();
    bool moveNuItemToNuProject(const QString& itemUID, const QString& targetUID, bool clearParent, bool restore);

signals:
    void projectListDidReload();

public slots:
    void recountItemsForAllProjects();
    void recountItemsForAllContexts();

private:
    ProjectItem* itemForIndex(const QModelIndex& index) const;
    KySqlRunner runner() const;
    bool settleParent(const QModelIndex& index, bool asSibling, const QString& givenType,
                      ProjectItem** parentNode, QString* parentUID, QString* type) const;
    QString insertRow(ProjectItem* parentNode, const QString& parentUID, const QString& type,
                      const QString& name);
    void reloadBranch(ProjectItem* header, bool projects);
    void writeCounts(ProjectItem* node, const QHash<QString, QString>& projectCounts,
                     const QHash<QString, QString>& contextCounts, bool announce);
    bool moveUnder(const QString& table, const QString& header, const QString& uid, const QString& targetUID);
    void setCount(ProjectItem* node, const QString& count, bool announce);

    QSqlDatabase m_db;
    QString m_superUID;
    QString m_selectedProjectUID;
    QString m_noDescentUID;
    int m_protectionLevel;
    ProjectItem* m_rootItem;
    ProjectItem* m_projectsHeader = nullptr;
    ProjectItem* m_contextsHeader = nullptr;
    ProjectItem* m_inboxItem = nullptr;
};

#endif // PROJECTMODEL_H
