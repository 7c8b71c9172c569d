#ifndef ACTIONMODEL_H
#define ACTIONMODEL_H

#include <QAbstractItemModel>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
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
    // The 25 task columns; the field name of each is the nuitems column it holds.
    enum Column {
        ColName = 0, ColType, ColUid, ColProjectUid, ColPriority, ColStartDt, ColEndDt,
        ColCompletedDt, ColFlagged, ColCategory, ColTaskType, ColTaskOwner, ColDelegatedTo,
        ColInformOnProgress, ColComment, ColReviewDt, ColConsulted, ColLocation, ColUrl,
        ColDeletedFlag, ColRepeat, ColDuration, ColSuperUid, ColProtectionLevel,
        ColProgressPercent, TaskColumnCount
    };
    enum TaskListKind { ProjectListKind = 0, ContextListKind = 1, DashboardTileKind = 2 };

    // One composed statement: fixed clause text with '?' placeholders and the values to bind.
    struct TaskListStatement {
        QString sql;
        QVariantList values;
        bool isEmpty() const { return sql.isEmpty(); }
    };

    ActionModel(QSqlDatabase connection, QString listUID, int kind, QString searchText,
                QDateTime windowStart, QDateTime windowEnd, int aidFilter, int completedFilter,
                int structure, QString projectScope, QString contextScope, int sortOrder,
                int protectionLevel, QObject* parent = nullptr);
    ~ActionModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void reloadItems();
    void reload();
    void reloadIndex(const QModelIndex& index);
    QModelIndex indexForUID(QString uid) const;
    QModelIndex parseIndexForUID(Taskling* node, QString uid) const;
    QString searchString() const;

    static int getColumnFromFieldName(QString name);
    static QString getFieldNameFromColumn(int column);
    static QString escapeString(QString text);
    QString createNewUID();
    // Runs one statement with its bound values on the write connection; false on failure.
    bool runCommand(QString sql, const QVariantList& values = QVariantList());
    void addChangeOnTableForUID(QString changeType, QString tableName, QString uid);
    void dumpTree(Taskling* node, int depth);

    // The node of a valid index, the root for an invalid one.
    Taskling* nodeForIndex(const QModelIndex& index) const;
    // The column-0 index of a node; invalid for the root.
    QModelIndex indexForNode(Taskling* node) const;
    Taskling* rootItem() const { return m_rootItem; }

    TaskListStatement composeModelSQL(bool count, QString parentUID, QString listUID, int kind,
                                      int loadMode, QString searchText, QDateTime windowStart,
                                      QDateTime windowEnd, int aidFilter, int completedFilter,
                                      int structure, QString projectScope, QString contextScope,
                                      int protectionLevel) const;
    void setupModelDataFromDatabase(QSqlDatabase connection, Taskling* parentNode,
                                    QString parentUID, QString listUID, int kind, int loadMode,
                                    QString searchText, QDateTime windowStart,
                                    QDateTime windowEnd, int aidFilter, int completedFilter,
                                    int structure, QString projectScope, QString contextScope,
                                    int protectionLevel);
    QList<QVariant> buildQListFromDBRecord(QSqlQuery query) const;
    int getCountForModel(QString parentUID, QString listUID, int kind, int loadMode,
                         QString searchText, QDateTime windowStart, QDateTime windowEnd,
                         int aidFilter, int completedFilter = 1, QString projectScope = QString(),
                         QString contextScope = QString());

    // The coarse LIKE pattern for a search text; searchMatches() decides in full.
    static QString searchPattern(const QString& searchText);
    // Does any of the fields contain the search text, in any letter case (Unicode)?
    static bool searchMatches(const QStringList& fields, const QString& searchText);
    // The statement that selects repeating task candidates for a review window.
    static TaskListStatement composeRepeatSQL(const QDateTime& windowStart,
                                              const QDateTime& windowEnd, int completedFilter,
                                              int protectionLevel);

protected:
    // Members the write side uses as well.
    QSqlDatabase m_writeDb;
    bool m_caseSensitiveSearch = false;
    QSqlDatabase m_loadDb;
    QString m_parentUID;
    QString m_listUID;
    int m_kind = 0;
    int m_loadMode = 0;
    QDateTime m_windowStart;
    QDateTime m_windowEnd;
    int m_aidFilter = 7;
    int m_completedFilter = 1;
    int m_structure = 0;
    QString m_projectScope;
    QString m_contextScope;
    int m_protectionLevel = 0;
    Taskling* m_rootItem = nullptr;
    QString m_insertionListUID;
    QString m_searchText;
    int m_sortOrder = 0;

private:
    QList<QVariant> headerValues() const;
    static bool execStatement(QSqlQuery& query, const TaskListStatement& statement);
    static QList<QVariant> valuesFromRow(const QSqlQuery& query);
    static bool searchMatchesRow(const QSqlQuery& query, const QString& searchText);
    static bool repeatOccursInWindow(const QList<QVariant>& values, const QDateTime& windowStart,
                                     const QDateTime& windowEnd);
    void addRepeatingTasks(QSqlDatabase connection, Taskling* parentNode,
                           const QDateTime& windowStart, const QDateTime& windowEnd,
                           int completedFilter, int protectionLevel);

public:
    // ---- end core, list composition and loading ----


    // ---- creation, changes, contexts and attachments ----

    // ---- end creation, changes, contexts and attachments ----
};

#endif // ACTIONMODEL_H
