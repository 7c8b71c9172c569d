#ifndef PROJECTMODEL_H
#define PROJECTMODEL_H

#include "models/kytreemodel.h"
#include "models/projectcounts.h"
#include "models/projectlookups.h"
#include "models/projecttrash.h"
#include "models/projectwriter.h"
#include "storage/kyquoting.h"
#include "storage/kysqlrunner.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class KyChangeBatch;
class ProjectItem;

// The library tree: the fixed lists under their header rows, every project
// and every context, each row with its open-task count. It is also the write
// path for projects and contexts.
//
// The tree lives here; the work behind it is done by ProjectTreeLoader
// (reading), ProjectCounts (open-task counts), ProjectWriter (creation, edits,
// moves, deletion), ProjectLookups (ancestry and names), ProjectTrash (the
// trash commands) and ProjectRowLook (images and fonts), all on the model's
// connection through KySqlRunner.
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

    // ---- the library's rows ----
    // Loading
    void reloadProjects() { reloadBranch(m_projectsHeader, true); }
    void reloadContexts() { reloadBranch(m_contextsHeader, false); }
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
    QModelIndex indexForUID(const QString& uid) const { return parseIndexForUID(m_rootItem, uid); }
    QModelIndex parseIndexForUID(ProjectItem* node, const QString& uid) const;
    QModelIndexList indexListForRunstatus(ProjectItem* node, int runstatus) const;
    QModelIndexList indexListForNonActiveRunstatus() const
    {
        return indexListForRunstatus(m_rootItem, 1) + indexListForRunstatus(m_rootItem, 2)
            + indexListForRunstatus(m_rootItem, 3);
    }
    static QString getFieldNameFromColumn(int column);
    static int getColumnFromFieldName(const QString& fieldName);

    // Open-task counts
    void updateCountForIndex(const QModelIndex& index);
    void parseIndexAndRecountItems(ProjectItem* node);
    void setAuthenticationLevel(int level, bool flag = false);
    QStringList itemsCompleted() { return ProjectTrash(runner(), m_protectionLevel).completedTasks(); }
    QStringList itemsInTrash() { return ProjectTrash(runner(), m_protectionLevel).trashedTasks(); }
    // True only when the Trash was read and shows nothing at the unlocked level.
    bool trashIsEmpty()
    {
        bool read = false;
        return ProjectTrash(runner(), m_protectionLevel).trashedTasks(&read).isEmpty() && read;
    }
    static QString countItemsForProject(const QString& projectUID, int protectionLevel)
    {
        return ProjectCounts(KySqlRunner()).projectCount(projectUID, protectionLevel);
    }
    static QString countItemsForContext(const QString& contextUID, int protectionLevel)
    {
        return ProjectCounts(KySqlRunner()).contextCount(contextUID, protectionLevel);
    }

    // Write helpers
    static QString escapeString(const QString& text) { return KyQuoting::doubleSingleQuotes(text); }
    QString createNewUID();
    void addChangeOnTableForUID(QString changeType, QString tableName, QString uid);

    // Creation
    bool appendRowAsSibling(int row, const QModelIndex& index, QString name, QString text, QString type);
    QString appendRowAsChildReturningUID(int row, const QModelIndex& index, QString name, QString text,
                                         QString type);
    bool appendRowAsChild(int row, const QModelIndex& index, QString name, QString text, QString type)
    {
        return !appendRowAsChildReturningUID(row, index, name, text, type).isEmpty();
    }

    // Edits, moves and ancestry
    bool moveNuProjectToNuProject(const QModelIndex& index, QString text, QString projectUID, QString targetUID);
    bool moveNuContextToNuContext(const QModelIndex& index, QString text, QString contextUID, QString targetUID);
    bool isProjectUIDSuperOfProjectUID(const QString& candidateUID, const QString& projectUID)
    {
        return ProjectLookups(runner()).isSuperOf(QStringLiteral("nuprojects"), candidateUID, projectUID);
    }
    bool isContextUIDSuperOfContextUID(const QString& candidateUID, const QString& contextUID)
    {
        return ProjectLookups(runner()).isSuperOf(QStringLiteral("nucontexts"), candidateUID, contextUID);
    }
    QString getProjectUIDForActionUID(const QString& actionUID)
    {
        return ProjectLookups(runner()).projectUidForTask(actionUID);
    }
    QString getContextsForUID(const QString& projectUID, const QString& role)
    {
        return ProjectLookups(runner()).contextSubjectsForProject(projectUID, role);
    }
    QString getProjectNameForProjectUID(const QString& projectUID)
    {
        return ProjectLookups(runner()).projectName(projectUID);
    }
    QStringList getTasksUIDListForProjectUID(const QString& projectUID)
    {
        return ProjectLookups(runner()).taskUidsForProject(projectUID);
    }
    QStringList getSubprojectUIDListForProjectUID(const QString& projectUID)
    {
        return ProjectLookups(runner()).descendants(QStringLiteral("nuprojects"), projectUID);
    }
    QStringList getSubcontextUIDListForContextUID(const QString& contextUID)
    {
        return ProjectLookups(runner()).descendants(QStringLiteral("nucontexts"), contextUID);
    }

    // Deletion, trash and task moves
    bool removeRowFromView(int row, const QModelIndex& parent);
    // seen: what the user saw of the row (a row the library shows is live; one
    // deleted along with it need only be there).
    bool checkAndMarkProjectAsDeleted(const QString& projectUID, KySeenRow::State seen = KySeenRow::Present)
    {
        return ProjectWriter(runner()).markDeleted(QStringLiteral("nuprojects"), projectUID, seen);
    }
    bool checkAndMarkContextAsDeleted(const QString& contextUID, KySeenRow::State seen = KySeenRow::Present)
    {
        return ProjectWriter(runner()).markDeleted(QStringLiteral("nucontexts"), contextUID, seen);
    }
    bool removeContextAssignmentsForContextUID(const QString& contextUID)
    {
        return ProjectWriter(runner()).removeContextAssignments(contextUID);
    }
    bool moveAllCompletedToTrash() { return ProjectTrash(runner(), m_protectionLevel).moveAllCompletedToTrash(); }
    bool emptyTrash() { return ProjectTrash(runner(), m_protectionLevel).emptyTrash(); }
    bool moveNuItemToNuProject(const QString& itemUID, const QString& targetUID, bool clearParent, bool restore)
    {
        return moveNuItemToNuProject(itemUID, KySeenRow::Present, targetUID, clearParent, restore);
    }
    // The same for a task as the list it was dragged from showed it.
    bool moveNuItemToNuProject(const QString& itemUID, KySeenRow::State seen, const QString& targetUID,
                               bool clearParent, bool restore)
    {
        return ProjectWriter(runner()).moveTask(itemUID, seen, targetUID, clearParent, restore);
    }

    int authenticationLevel() const { return m_protectionLevel; }

signals:
    void projectListDidReload();

public slots:
    void recountItemsForAllProjects();
    void recountItemsForAllContexts();

private:
    // Recounts the rows of the projects and contexts the changed tasks were
    // filed under or linked to, before or after; the model follows the change
    // feed through it.
    void recountTouchedRows(const KyChangeBatch& batch);
    ProjectItem* itemForIndex(const QModelIndex& index) const;
    KySqlRunner runner() const { return KySqlRunner(m_db); }
    bool settleParent(const QModelIndex& index, bool asSibling, const QString& givenType,
                      ProjectItem** parentNode, QString* parentUID, QString* type) const;
    QString insertRow(ProjectItem* parentNode, const QString& parentUID, const QString& type,
                      const QString& name);
    void reloadBranch(ProjectItem* header, bool projects);
    void writeCounts(ProjectItem* node, const QHash<QString, QString>& projectCounts,
                     const QHash<QString, QString>& contextCounts, bool announce);
    bool moveUnder(const QString& table, const QString& header, const QString& uid, const QString& targetUID);
    void setCount(ProjectItem* node, const QString& count, bool announce);
    // The row's count as the database holds it now.
    QString freshCount(const ProjectItem* node) const;

    QSqlDatabase m_db;
    QString m_superUID;
    QString m_selectedProjectUID;
    QString m_noDescentUID;
    int m_protectionLevel;
    ProjectItem* m_rootItem;
    ProjectItem* m_projectsHeader = nullptr;
    ProjectItem* m_contextsHeader = nullptr;
    ProjectItem* m_inboxItem = nullptr;
    // Rows whose count a change may have moved, counted when their count is next read.
    // Only compared, never followed: a row gone meanwhile is at worst counted once more.
    mutable QSet<const ProjectItem*> m_countsDue;
};

#endif // PROJECTMODEL_H
