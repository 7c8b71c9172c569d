// A second program on the same database for the storage tests: it writes
// through the models' public operations and tells its parent on stdout what
// it did, one line per step, flushed at once, so a parent that kills it knows
// which writes had returned success.
//
//   modelwriter stream <sqlite-file> <seed> <writes>
//       W <n> <op> <fields...>   before write n
//       C <n> [<value>]          after write n returned success
//       F <n> <error>            after write n returned failure
//   modelwriter serve            opens the database named by the stored
//       settings, then answers commands read from stdin (see serve()).
//
// Fields are separated by tabs.

#include "models/actionmodel.h"
#include "models/contextmodel.h"
#include "models/projectmodel.h"
#include "storage/dbhandler.h"
#include "storage/kydberrornotifier.h"
#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"
#include "testenvironment.h"

#include <QApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

// Joins the fields with tabs, ends the line with a newline and hands it over in one write. The
// flush is needed because stdout to a pipe is block-buffered, and text still in the buffer would
// be lost when the process is killed. Neither tabs nor newlines are escaped, so a field must
// contain none.
void say(const QStringList& fields)
{
    const QByteArray line = fields.join(QLatin1Char('\t')).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// The notifier keeps one message for the whole program, so this must be read straight after the
// failing call, before another operation can report something.
QString lastFailure()
{
    return KyDBErrorNotifier::instance()->lastMessage();
}

// Builds a new list on the master connection, which must already be open. The caller owns the
// list. An empty project uid is passed by the purge command, whose list is not tied to one
// project.
std::unique_ptr<ActionModel> projectList(const QString& projectUID)
{
    TaskListParams project;
    project.listUID = projectUID;
    project.protectionLevel = 5;
    return std::make_unique<ActionModel>(QSqlDatabase::database(DBHandler::masterConnectionName()), project);
}

// ---- stream: a seeded random run of writes ----

struct Task
{
    QString uid;
    QString project;
};

// Makes a run of writes from a seeded generator. Each operation first draws its arguments, then
// announces itself through begin(), makes one model call and reports through end(). Picks go by
// position in the lists below, so a seed gives the same sequence whatever uids the rows receive,
// as long as the same writes succeed.
class Stream
{
public:
    // The master connection must be open by now. m_db is declared ahead of the models, and members
    // are initialised in declaration order, so it is ready when they are built from it.
    Stream(quint32 seed, int writes)
        : m_random(seed)
        , m_writes(writes)
        , m_db(QSqlDatabase::database(DBHandler::masterConnectionName()))
        , m_projects(new ProjectModel(m_db, QString(), QString(), 5))
        , m_contexts(new ContextModel(m_db, QString(), QString()))
    {
    }

    int run()
    {
        // Something to write into from the first step on.
        newProject();
        newContext();
        // Counts announced writes, not turns of the loop: assign() can return without writing, and
        // the loop then draws again. The two starting writes count too, so a limit of 120 gives
        // exactly 120, while a limit of 0 still gives two.
        while (m_n < m_writes) {
            // The limits below are cumulative: a draw of 30 makes a task, one of 60 edits a
            // comment, and 88 to 99 assign a context. While no task is open, every draw from 26 up
            // makes a task, which keeps pickOpen() from drawing from an empty list.
            const int pick = int(m_random.bounded(100));
            if (pick < 8)
                newProject();
            else if (pick < 14)
                renameProject();
            else if (pick < 20)
                newContext();
            else if (pick < 26)
                renameContext();
            else if (pick < 46 || m_open.isEmpty())
                newTask();
            else if (pick < 56)
                editTask(KyTaskColumns::ColName, QStringLiteral("name"));
            else if (pick < 64)
                editTask(KyTaskColumns::ColComment, QStringLiteral("comment"));
            else if (pick < 74)
                review();
            else if (pick < 82)
                complete();
            else if (pick < 88)
                remove();
            else
                assign();
        }
        return 0;
    }

private:
    // Takes the number before begin() raises it, so write 1 creates "project 0". The number grows
    // with each write, so no text comes up twice, and the crash test relies on that to find a new
    // row by its text.
    QString name(const QString& what) { return QStringLiteral("%1 %2").arg(what).arg(m_n); }

    // Everything that goes into the line must be chosen before this call, so that only the write
    // itself lies between the W line and the answer. Numbers start at 1.
    int begin(const QStringList& fields)
    {
        ++m_n;
        say(QStringList{ QStringLiteral("W"), QString::number(m_n) } + fields);
        return m_n;
    }
    // A null value leaves the C line with the number alone. On failure the value is dropped and
    // the error text sent in its place. The result is passed through so that callers change their
    // own lists only after a success.
    bool end(int n, bool ok, const QString& value = QString())
    {
        if (ok) {
            QStringList fields{ QStringLiteral("C"), QString::number(n) };
            if (!value.isNull())
                fields << value;
            say(fields);
        } else {
            say({ QStringLiteral("F"), QString::number(n), lastFailure() });
        }
        return ok;
    }

    // Builds the list at the first use of a project and keeps it for the whole run, so later
    // writes go through the same model. The map owns it; callers must not delete the pointer.
    ActionModel* listOf(const QString& project)
    {
        auto it = m_lists.find(project);
        if (it == m_lists.end())
            it = m_lists.emplace(project, projectList(project)).first;
        return it->second.get();
    }

    // The list must not be empty. The starting project and context fill both uid lists, and no
    // operation takes a uid out again.
    QString pick(const QStringList& list) { return list.at(int(m_random.bounded(list.size()))); }

    void newProject()
    {
        const QString text = name(QStringLiteral("project"));
        const int n = begin({ QStringLiteral("newproject"), text });
        const QString uid = m_projects->appendRowAsChildReturningUID(0, QModelIndex(), text, QString(),
                                                                     QStringLiteral("P"));
        if (end(n, !uid.isEmpty(), uid))
            m_projectUIDs << uid;
    }

    void renameProject()
    {
        const QString uid = pick(m_projectUIDs);
        const QString text = name(QStringLiteral("renamed project"));
        // Looked up before the write is announced, so the lookup is not part of the step that a
        // kill can interrupt.
        const QModelIndex index = m_projects->indexForUID(uid);
        const int n = begin({ QStringLiteral("renameproject"), uid, text });
        end(n, m_projects->setData(index, text, Qt::EditRole));
    }

    void newContext()
    {
        const QString text = name(QStringLiteral("context"));
        const int n = begin({ QStringLiteral("newcontext"), text });
        const QString uid = m_contexts->appendRowAsChild(0, QModelIndex(), text);
        if (end(n, !uid.isEmpty(), uid)) {
            m_contextUIDs << uid;
            // renameContext() looks the context up in the project model, which did not create this
            // row and so has to load it first.
            m_projects->reloadContexts();
        }
    }

    void renameContext()
    {
        const QString uid = pick(m_contextUIDs);
        const QString text = name(QStringLiteral("renamed context"));
        // Contexts are renamed through the project model, the same setData() path as projects,
        // although m_contexts created them.
        const QModelIndex index = m_projects->indexForUID(uid);
        const int n = begin({ QStringLiteral("renamecontext"), uid, text });
        end(n, m_projects->setData(index, text, Qt::EditRole));
    }

    void newTask()
    {
        const QString project = pick(m_projectUIDs);
        const QString text = name(QStringLiteral("task"));
        const int n = begin({ QStringLiteral("newtask"), project, text });
        const QString uid = listOf(project)->appendRowAsSibling(0, QModelIndex(), -1, text, QString(),
                                                                QString(), project, true);
        if (end(n, !uid.isEmpty(), uid))
            m_open << Task{ uid, project };
    }

    // Gives a position and not a task, because complete() and remove() also need it to take the
    // task out. There must be at least one open task.
    int pickOpen() { return int(m_random.bounded(m_open.size())); }

    // The field is both the operation's name in the W line and the start of the new text, as in
    // "comment 40". It must equal the column's name in nuitems, since the crash test puts it into
    // its query.
    void editTask(int column, const QString& field)
    {
        const Task task = m_open.at(pickOpen());
        ActionModel* list = listOf(task.project);
        // Keeps the row and parent of the task's own index and changes only the column, so the
        // edit lands in the wanted field.
        const QModelIndex index = list->index(list->indexForUID(task.uid).row(), column,
                                              list->indexForUID(task.uid).parent());
        const QString text = name(field);
        const int n = begin({ field, task.uid, text });
        end(n, list->setData(index, text, Qt::EditRole));
    }

    void review()
    {
        const Task task = m_open.at(pickOpen());
        // A new day each time, so every change differs from the one before.
        const QDateTime when(QDate(2027, 1, 1).addDays(m_n), QTime(9, 30), Qt::UTC);
        // The date above used the number before this call: with m_n at 10, write 11 stores 11
        // January 2027, 09:30 UTC. The line does not carry the date, so a parent learns it only
        // from the answer.
        const int n = begin({ QStringLiteral("review"), task.uid });
        const bool ok = listOf(task.project)->setReviewDateForUID(when, task.uid);
        // The stored text, as this instance reads it back after the commit.
        const QString stored = ok ? KySqlRunner().value(QStringLiteral("select review_dt from nuitems "
                                                                       "where uid=?"),
                                                        { task.uid }).toString()
                                  : QString();
        end(n, ok, stored);
    }

    void complete()
    {
        const int at = pickOpen();
        const Task task = m_open.at(at);
        const int n = begin({ QStringLiteral("complete"), task.uid });
        // The task leaves the open list only after success, so later draws never pick a completed
        // one. The position is still right because nothing changed the list in between.
        if (end(n, listOf(task.project)->checkAndMarkAsCompleted(task.uid)))
            m_open.removeAt(at);
    }

    void remove()
    {
        const int at = pickOpen();
        const Task task = m_open.at(at);
        const int n = begin({ QStringLiteral("delete"), task.uid });
        if (end(n, listOf(task.project)->checkAndMarkAsDeleted(task.uid)))
            m_open.removeAt(at);
    }

    void assign()
    {
        const Task task = m_open.at(pickOpen());
        const QString context = pick(m_contextUIDs);
        const QString pair = task.uid + QLatin1Char('|') + context;
        // A pair that is already linked is skipped before anything is announced, so it uses up
        // random draws but no write number.
        if (m_assigned.contains(pair))
            return;
        const int n = begin({ QStringLiteral("assign"), task.uid, context });
        if (end(n, listOf(task.project)->addContextToUID(context, task.uid, QString())))
            m_assigned << pair;
    }

    QRandomGenerator m_random;
    int m_writes;
    // Number of the last announced write, 0 before the first.
    int m_n = 0;
    QSqlDatabase m_db;
    std::unique_ptr<ProjectModel> m_projects;
    std::unique_ptr<ContextModel> m_contexts;
    std::map<QString, std::unique_ptr<ActionModel>> m_lists;
    QStringList m_projectUIDs;
    QStringList m_contextUIDs;
    // Tasks that were created and neither completed nor deleted since.
    QList<Task> m_open;
    QSet<QString> m_assigned;
};

// ---- serve: one instance of the program, driven by its parent ----
//
//   contexts <count> <prefix>   new contexts named "<prefix> <i>", by turns
//                               from the library and from the picker;
//                               answers "+ <uid> <name>" each, then "done"
//   tasks <count> <prefix> <project-uid>
//                               new tasks, answered the same way
//   runnercontexts <count> <prefix>
//                               new contexts straight through the runner:
//                               an id in the seconds form and the insert in
//                               one transaction; answered the same way
//   read                        starts reading every task and stops after the
//                               first row, keeping the statement open:
//                               answers "reading"
//   release                     reads the rest: answers "read <rows>"
//   purge <task-uid>            deletes the task and empties the trash:
//                               answers "ok" or "failed <error>"
//   quit
int serve()
{
    QSqlDatabase db = QSqlDatabase::database(DBHandler::masterConnectionName());
    KySqlRunner runner;
    // Lives outside the loop so that the statement stays open between "read" and "release" while
    // other commands run.
    KySqlRows reading;
    int readRows = 0;
    say({ QStringLiteral("ready") });
    std::string raw;
    // The end of stdin stops the loop just as "quit" does, so the program does not outlive a
    // parent that closed the pipe.
    while (std::getline(std::cin, raw)) {
        // Missing arguments read as empty strings and a missing count as 0, so "contexts" alone
        // creates nothing and answers "done".
        const QStringList args = QString::fromStdString(raw).split(QLatin1Char('\t'));
        const QString command = args.value(0);
        if (command == QLatin1String("quit")) {
            break;
        } else if (command == QLatin1String("contexts")) {
            const int count = args.value(1).toInt();
            ProjectModel projects(db, QString(), QString(), 5);
            ContextModel contexts(db, QString(), QString());
            // The library's own header row receives new top-level contexts.
            const QModelIndex header = projects.indexForUID(KyListIds::Contexts);
            for (int i = 0; i < count; ++i) {
                const QString text = QStringLiteral("%1 %2").arg(args.value(2)).arg(i);
                // Even numbers go through the library and odd ones through the picker: a count of
                // 3 gives 0 and 2 to the first and 1 to the second. A failure is answered with "-"
                // and the loop goes on.
                const QString uid = i % 2 == 0
                    ? projects.appendRowAsChildReturningUID(0, header, text, QString(), QStringLiteral("C"))
                    : contexts.appendRowAsChild(0, QModelIndex(), text);
                say({ uid.isEmpty() ? QStringLiteral("-") : QStringLiteral("+"), uid, text });
            }
            say({ QStringLiteral("done") });
        } else if (command == QLatin1String("runnercontexts")) {
            const int count = args.value(1).toInt();
            for (int i = 0; i < count; ++i) {
                const QString text = QStringLiteral("%1 %2").arg(args.value(2)).arg(i);
                QString uid;
                const bool ok = runner.transaction([&] {
                    uid = runner.newUniqueUidWithoutMilliseconds(QStringLiteral("nucontexts"));
                    // With an empty uid the insert is not tried and the step counts as failed. If
                    // the insert itself fails, the uid is already set, so a "-" line may still
                    // carry one.
                    return !uid.isEmpty()
                        && runner.write(QStringLiteral("insert into nucontexts (uid, subject) values (?, ?)"),
                                        { uid, text }, QStringLiteral("INSERT"), QStringLiteral("nucontexts"), uid);
                });
                say({ ok ? QStringLiteral("+") : QStringLiteral("-"), uid, text });
            }
            say({ QStringLiteral("done") });
        } else if (command == QLatin1String("tasks")) {
            const int count = args.value(1).toInt();
            const QString project = args.value(3);
            std::unique_ptr<ActionModel> list = projectList(project);
            for (int i = 0; i < count; ++i) {
                const QString text = QStringLiteral("%1 %2").arg(args.value(2)).arg(i);
                const QString uid = list->appendRowAsSibling(0, QModelIndex(), -1, text, QString(),
                                                             QString(), project, false);
                say({ uid.isEmpty() ? QStringLiteral("-") : QStringLiteral("+"), uid, text });
            }
            say({ QStringLiteral("done") });
        } else if (command == QLatin1String("read")) {
            reading = runner.select(QStringLiteral("select uid, name, comment from nuitems order by id"));
            // Fetches one row only, which leaves the statement unfinished on purpose. That row
            // counts here: with five tasks this gives 1, and "release" adds the other 4 and
            // answers 5.
            readRows = reading.next() ? 1 : 0;
            say({ reading.ok() ? QStringLiteral("reading") : QStringLiteral("failed"), reading.errorText() });
        } else if (command == QLatin1String("release")) {
            while (reading.next())
                ++readRows;
            // Replaces the finished result with an empty one, so that nothing of the statement is
            // held on to.
            reading = KySqlRows();
            say({ QStringLiteral("read"), QString::number(readRows) });
        } else if (command == QLatin1String("purge")) {
            const QString uid = args.value(1);
            std::unique_ptr<ActionModel> list = projectList(QString());
            ProjectModel projects(db, QString(), QString(), 5);
            // The trash is emptied only if the task could be marked as deleted.
            const bool ok = list->checkAndMarkAsDeleted(uid) && projects.emptyTrash();
            say(ok ? QStringList{ QStringLiteral("ok") } : QStringList{ QStringLiteral("failed"), lastFailure() });
        } else {
            say({ QStringLiteral("unknown"), command });
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Must happen before QApplication is constructed, because the platform plugin is chosen there.
    // A value set from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QSettings finds its store by the application names, so they must be set before the handler
    // reads the stored settings.
    TestEnvironment::applyApplicationNames();
    const QStringList args = app.arguments();
    const QString mode = args.value(1);

    // Opens the connection under the master name, by which Stream and serve() look it up. The exit
    // code is 2 for wrong usage and 3 for a database that does not open.
    DBHandler handler;
    bool opened = false;
    if (mode == QLatin1String("stream"))
        opened = handler.openSQLiteDatabase(DBHandler::masterConnectionName(), args.value(2));
    else if (mode == QLatin1String("serve"))
        opened = handler.createAndOpenMasterDBConnection();
    else {
        std::fprintf(stderr, "usage: modelwriter stream <file> <seed> <writes> | serve\n");
        return 2;
    }
    if (!opened) {
        // This line starts with none of the letters W, C or F, so the crash test takes it as an
        // error of the child.
        say({ QStringLiteral("cannot open"), handler.lastErrorText() });
        return 3;
    }
    if (mode == QLatin1String("stream"))
        return Stream(args.value(3).toUInt(), args.value(4).toInt()).run();
    return serve();
}
