#ifndef TASKROWDECORATIONS_H
#define TASKROWDECORATIONS_H

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

#include "models/contextlinkjoin.h"
#include "models/listedtasks.h"
#include "models/projectrowcounter.h"
#include "models/taskliststatement.h"
#include "models/taskrowprojectnames.h"

class KySqlRows;
class Taskling;

// What a task row shows beside its own fields: its context tokens (context
// uid, role letter, context name), its number of attachments and the name of
// its project (held by projects()). Read for a whole list at once, one statement
// per kind, so that painting a row needs no statement at all.
class TaskRowDecorations
{
public:
    explicit TaskRowDecorations(const QSqlDatabase& db);

    // Forgets everything held, then reads the decorations of these tasks and
    // the names of these projects. False when a statement failed. With listed, a
    // list about as long as the link table reads the whole tables instead and keeps
    // what belongs to the tasks listed finds, under the uid texts it gives.
    bool load(const QStringList& taskUIDs, const QStringList& projectUIDs, ListedTasks* listed = nullptr);
    // Reads these tasks and projects as well, keeping what is held for others
    // (rows added to a list, one task whose links or attachments changed).
    bool add(const QStringList& taskUIDs, const QStringList& projectUIDs);
    void clear();
    // Why the last load or add read less than it was asked for (the database's words
    // for the first statement that failed); empty when everything was read.
    const QString& failureText() const { return m_failure; }
    // Takes over what other holds, beside what is held here; what both hold for a
    // task or project is other's now (read later). The connection stays this one's.
    void absorb(TaskRowDecorations&& other);
    // Reads nothing more: what is held stays, the connection is let go.
    void letGoOfConnection();

    // The names of the projects of the rows read, and which uids name no project.
    const TaskRowProjectNames& projects() const { return m_projects; }
    TaskRowProjectNames& projects() { return m_projects; }
    // The project uids given to add (not load) and taken over by absorb, in the order
    // given (a staged load gives each project once, with the first rows that show it).
    const QStringList& projectsAsGiven() const { return m_projectsAsGiven; }
    // Counts, for each context linked in the plain role (no role letter) to one of these
    // tasks (one per row, a task as often as it has rows), the rows linked to it; absorb
    // adds other's counts. A staged load counts each batch's rows where it reads them.
    void countPlainContexts(const QStringList& taskUIDs);
    const QHash<QString, qint64>& plainContextRows() const { return m_plainContextRows; }
    using ProjectRows = ::ProjectRows;
    using ProjectRowCounts = ::ProjectRowCounts;
    using ProjectRowCounter = ::ProjectRowCounter;
    // Counts the rows of these nodes and those below them per project, in the list's
    // order; absorb adds other's rows, which come after these. A staged load counts each
    // batch's rows where it reads them.
    void countProjectRows(const QList<Taskling*>& nodes);
    ProjectRowCounts takeProjectRows() { return std::exchange(m_projectRows, ProjectRowCounts()); }
    // Appends the contexts linked in the plain role to one task, as uid and name, but
    // those whose uid seen holds already.
    void appendPlainContexts(const QString& taskUID, QList<QPair<QString, QString>>* into, QSet<QString>* seen) const;
    // Calls visit(uid, name) for each context linked in the plain role to one task, each
    // uid once, in the order of its tokens.
    template<typename Visit>
    void visitPlainContexts(const QString& taskUID, Visit visit) const
    {
        const Entry* found = findEntry(taskUID);
        for (qint32 at = found ? found->firstToken : -1; at >= 0; at = m_tokens.at(at).next) {
            if (!m_tokens.at(at).role.isNull() || isRepeatedPlain(found->firstToken, at))
                continue;
            const Context& context = m_contexts.at(m_tokens.at(at).context);
            visit(context.uid, context.name);
        }
    }
    // Calls found(task, uid, name, place) for each task held whose tokens link one of these
    // contexts in the plain role; place is the context's among the task's plain contexts
    // (as visitPlainContexts gives them). One pass over what is held, no look-up per row.
    using PlainLinkFound = std::function<void(const QString&, const QString&, const QString&, int)>;
    void findPlainLinks(const QSet<QString>& contextUIDs, const PlainLinkFound& found) const;
    // A context was renamed: its tokens show the new name (read from the database).
    // Answers the tasks whose tokens may now stand in another order (two in one role,
    // one of them the renamed context's), to be read again.
    QStringList renameContext(const QString& contextUID, const QString& name);

    // Ordered by role letter descending (R, I, C, A, then plain links), then by name.
    QList<QStringList> contextTokens(const QString& taskUID) const;
    int attachmentCount(const QString& taskUID) const;

    // The three statements a load runs, in order: context tokens, attachment
    // counts, project names (an empty statement where there is nothing to read).
    static QList<TaskListStatement> statements(const QSqlDatabase& db, const QStringList& taskUIDs,
                                               const QStringList& projectUIDs);

    // The task an attachment belongs to, read before the attachment is removed.
    static QString attachmentOwner(const QSqlDatabase& db, const QString& attachmentUID);

private:
    // A list holds tens of thousands of tasks but few contexts: each context's uid
    // and name are held once, a token is a context index and a role letter, and
    // a task's tokens are chained in the order read. Only tasks with a token or an
    // attachment have an entry, keyed by the caller's own uid text where it has tokens
    // (shared, not copied).

    struct Context { QString uid; QString name; };
    // rank orders the roles as the tokens are shown: R, I, C, A, an empty letter, none.
    struct Token { qint32 context; qint32 next; QChar role; quint8 rank; };
    struct Entry { qint32 firstToken = -1; qint32 attachments = 0; };
    using Entries = QHash<QString, Entry>;

    static QString tokenRoleTest();
    // From this many tasks on, a list may read the link table whole.
    static constexpr int WholeLinkTable = 2000;
    // links: the link table's rows, as far as the largest id tells.
    bool readsWholeTables(qsizetype tasks, qint64* links) const;
    bool readWholeTables(ListedTasks& listed, qint64 expectedEntries);
    Token tokenOf(const QString& contextUID, const QString& type, const QString& contextName);
    // The contexts one read has met, by their uids' stored bytes: a slot per hash of
    // them, the last context met there (a list has few contexts, and a miss reads texts).
    struct ContextMet { QByteArray uid; qint32 context = -1; };
    using ContextsMet = std::vector<ContextMet>;
    // The token of the row's columns 1 to 3 (context uid, role, context name): of a
    // context met before, read as stored, without a text made of them.
    Token tokenOf(const KySqlRows& rows, ContextsMet* met);
    qint32 appendToken(const Token& token);
    // How a ContextLinkJoin holds the contexts it reads: in m_contexts.
    ContextLinkJoin::IndexOf contextIndexOf();
    // On SQLite, the context table's first rows (at most the bound number), then the bound
    // list's context links with their roles, not joined to them.
    static QString linksWithContextsSql();
    // Tasks from which a list's links are joined to the context table here.
    static constexpr int JoinsContextsHere = 256;
    // The role letter of the row's column, for a token whose context is still to come.
    static Token roleOf(const KySqlRows& rows, int column);
    bool ordersTokensHere() const;
    void orderTokens(const QList<QString>& tasks);
    static QList<TaskListStatement> statementsFor(const QSqlDatabase& db, const QStringList& distinctTasks,
                                                  const QStringList& projectUIDs);
    bool readTokens(const TaskListStatement& statement, const QStringList& tasks);
    bool readAttachmentCounts(const TaskListStatement& statement, const QStringList& tasks);
    bool readProjectNames(const QStringList& projectUIDs, const TaskListStatement& statement);
    qint32 contextIndex(const QString& uid, const QString& name);
    // Whether rows were read to their end; keeps the first failure's words.
    bool noteRead(const KySqlRows& rows);
    void noteFailure(const QString& failure);

    QSqlDatabase m_db;
    // Where the statements of the rows' decorations run: m_db, or beside it during a load.
    QSqlDatabase m_lookups;
    QList<Context> m_contexts;
    QHash<QString, qint32> m_contextIndex;
    QList<Token> m_tokens;
    // The entries read last, and before them full tables taken over whole: a long
    // list's entries come batch by batch, and putting them all into one table would
    // hash every uid held again each time it grows (a stall of the window).
    Entries m_entries;
    QList<Entries> m_fullEntries;
    static constexpr qsizetype FullEntries = 32768;
    const Entry* findEntry(const QString& taskUID) const;
    bool isRepeatedPlain(qint32 first, qint32 at) const;
    TaskRowProjectNames m_projects;
    QStringList m_projectsAsGiven;
    QHash<QString, qint64> m_plainContextRows;
    ProjectRowCounts m_projectRows;
    QString m_failure;
};

#endif // TASKROWDECORATIONS_H
