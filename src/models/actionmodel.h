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
    // Project defaults for new tasks: a single digit as text, "0" otherwise.
    QString defaultTaskPriorityForProjectUID(QString projectUID);
    QString defaultTaskTypeForProjectUID(QString projectUID);
    QString defaultTaskSecurityLevelForProjectUID(QString projectUID);

    // New tasks. The uid results are empty when the database refused the task.
    QString appendRowAsSibling(int row, const QModelIndex& index, int taskType, QString name,
                               QString link, QString reviewDate, QString projectUID, bool addToTree);
    bool appendRowAsChild(int row, const QModelIndex& index);
    bool appendRowAsSiblingUsingTemplate(int row, const QModelIndex& index, QString templateUID);
    QString appendRowToCollection(QString collectionUID, QString tag, QString url, QString nextReview);

    // Task changes. The bool results are false only when the database refused the change.
    bool checkAndMarkAsCompleted(QString uid);
    bool uncompleteItem(QString uid);
    bool checkAndMarkAsDeleted(QString uid);
    bool undeleteItem(QString uid);
    bool hasOpenSubtasks(QString uid);
    bool hasUndeletedSubtasks(QString uid);
    QStringList getSubtasksUIDListForTaskUID(QString uid);
    bool setSuperUIDForUID(QString super_uid, QString uid);
    bool setSuperUIDForUID(const QModelIndex& super_index, QString uid);
    bool moveNuItemToNuProject(QString taskUID, QString projectUID);
    bool setReviewDateForUID(QDateTime nextreview, QString uid);
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRowFromView(int row, const QModelIndex& parent);
    void reloadProjectNameForIndexFromDatabase(const QModelIndex& index);

    // Context links of tasks, plain ("") or in a role ("R", "A", "C", "I").
    bool addContextToUID(QString contextUID, QString taskUID, QString role);
    bool removeContextFromUID(QString contextUID, QString taskUID, QString role);
    void transferTemplateContextsToItemUID(QString templateUID, QString newUID, QString role);
    void transferDefaultContextsToItemUID(QString projectUID, QString taskUID);
    QStringList getContextUIDListForActionUID(QString taskUID, QString role);
    QList<QStringList> getContextRACIUIDListForActionUID(QString taskUID);
    QString getContextsForUID(QString taskUID, QString role);

    // Projects, tasks and contexts of the loaded tree (scope bar).
    QStringList getProjectsUIDListForModel();
    QStringList projectsUIDListForModel(Taskling* node);
    QStringList getItemsUIDListForModel();
    QStringList itemsUIDListForModel(Taskling* node);
    QStringList getContextsUIDListForModel();

    // Names and values.
    QString getProjectNameForProjectUID(QString projectUID);
    int getProjectStatusForProjectUID(QString projectUID);
    QString getProjectUIDForActionUID(QString taskUID);
    QString getContextNameForContextUID(QString contextUID);
    QString getItemNameForItemUID(QString taskUID);

    // Attachments.
    bool addAttachmentToUID(QString link, QString taskUID);
    // Why the last addAttachmentToUID refused a link, in words for the user; empty after a success.
    QString attachmentErrorText() const;
    int getAttachmentCountForUID(QString taskUID);
    QList<QObject*> getAttachmentNameListForUID(QString taskUID);
    QString getAttachmentNamesForUID(QString taskUID);
    QString getAttachmentLinkForUID(QString attachmentUID);
    QVariant getAttachmentForUID(QString attachmentUID);
    QString saveAttachmentToTempForUID(QString attachmentUID);
    bool removeAttachment(QString attachmentUID);

    // The private folder (mode 0700) that opened attachments are written to, made once per run.
    static QString temporaryAttachmentFolder();
    // Removes that folder with every file in it; the next opening makes a new one.
    static void removeTemporaryAttachmentFolder();
    // Largest file that is taken in as an attachment.
    static constexpr qint64 MaxAttachmentFileSize = 64 * 1024 * 1024;

private:
    enum class AttachmentResult { Stored, Refused, Failed };
    AttachmentResult storeAttachment(const QString& link, const QString& taskUID);
    QString projectDefault(const QString& column, const QString& projectUID);
    QString insertEnding() const;
    bool copyContextLinks(const QString& fromTaskUID, const QString& toTaskUID);
    bool linkDefaultContexts(const QString& projectUID, const QString& taskUID);
    bool insertContextLink(const QString& contextUID, const QString& taskUID, const QString& role);
    bool beginWriteBatch();
    bool finishWriteBatch(bool ok);
    Taskling* nodeForIndex(const QModelIndex& index) const;
    Taskling* receivingNodeForSibling(const QModelIndex& index) const;
    QModelIndex indexForNode(Taskling* node) const;
    void appendNode(Taskling* receiver, const QList<QVariant>& values);
    void takeRows(int row, int count, const QModelIndex& parent);
    QSqlDatabase writeConnection() const;
    Taskling* rootNode() const;
    QString listUIDForInsertion() const;

    QString m_attachmentError;
    bool m_writeBatchOpen = false;
    int m_writeBatchDepth = 0;

public:
    // ---- end creation, changes, contexts and attachments ----
};

#endif // ACTIONMODEL_H
