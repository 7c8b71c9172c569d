// TEST_ZONES: UTC Europe/Berlin America/New_York
#include "testdatabase.h"
#include "testenvironment.h"
#include "fixturetree.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/taskling.h"
#include "models/tasklistloader.h"
#include "storage/kyclock.h"

#include <QAbstractItemModelTester>

namespace {

// Wednesday; the week runs into the change to summer time in Europe (29 March).
const QDate kToday(2026, 3, 25);

// Gives the text a table holds for a local time some days from kToday. The days are added to the
// date, so the hour on the clock stays the same across the change to summer time: in Berlin
// stored(1, 9) is 2026-03-26 08:00:00 +0000, but stored(5, 9) is 2026-03-30 07:00:00 +0000.
QString stored(int dayOffset, int hour, int minute = 0, int second = 0)
{
    return QDateTime(kToday.addDays(dayOffset), QTime(hour, minute, second))
        .toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

// The counterpart of stored for window edges: the same local moment, but as a date-time that goes
// into TaskListParams without conversion to text.
QDateTime local(int dayOffset, int hour, int minute = 0)
{
    return QDateTime(kToday.addDays(dayOffset), QTime(hour, minute));
}

// A window end far beyond the fixture's dates, for the list of later tasks.
const QDateTime kOpenEnd(QDate(9999, 12, 31), QTime(0, 0));
// A null of type QString, used to bind NULL to text columns; an invalid QVariant carries no type.
const QVariant kNull = QVariant(QMetaType::fromType<QString>());

// One task of the fixture. The rows below are filled by position, so the order of these fields
// must not change without changing the rows. An invalid variant stands for NULL, which keeps NULL
// apart from 0 and from an empty text.
struct TaskRow {
    QString uid, name, project, super;
    int priority, flagged;
    QVariant completed, deleted, review, taskType, protection;
    // Also the day in January 2026 on which the task was created. The values run from 1 to 25
    // without a repeat, so sorting by most recent has one possible result.
    int created;
    // These have defaults, so a row may end after created or after the last of them that it needs.
    QVariant start = QVariant(), end = QVariant(), repeat = QVariant();
    QVariant location = QVariant(), task = QVariant();
};

// The tasks that the lists and counts are checked against. Many sit on an edge on purpose: V is
// due at midnight today, X at 23:59:30, Y late on Sunday and Z half an hour into Monday. Changing
// a row or adding one shifts the expected texts and the numbers in several tests.
QList<TaskRow> fixtureRows()
{
    const QVariant n;
    // B and Q have NULL as deleted flag and still count as not deleted, while E and O are deleted.
    // G's completion text is empty, not NULL. H has its parent in another project, J and K are
    // each other's parent, and F and S have protection level 3. I, R, S, U and W carry a repeat,
    // but U's ended ten days ago and W has no start.
    return {
        {"A", "Alpha", "P1", "", 1, 0, n, 0, stored(0, 9), 0, n, 1, n, stored(5, 9)},
        {"B", "bravo", "P1", "", 3, 1, n, n, stored(1, 9), 1, 0, 2},
        {"C", "Charlie", "P1", "A", 2, 0, n, 0, stored(-1, 9), 0, n, 3},
        {"D", "Delta", "P1", "C", 1, 0, stored(-1, 8), 0, n, 2, n, 4},
        {"E", "Echo", "P1", "", 2, 1, n, 1, stored(0, 9), 0, n, 5},
        {"F", "Foxtrot", "P2", "", 1, 0, n, 0, n, n, 3, 6},
        {"G", "Golf", "P2", "", 2, 0, QString(""), 0, stored(10, 9), 1, n, 7},
        {"H", "Hotel", "P2", "A", 1, 1, n, 0, stored(0, 12), 0, n, 8},
        {"I", "India", "P1", "", 1, 0, n, 0, stored(-20, 9), 0, n, 9, stored(-30, 10), stored(4, 9), "d01"},
        {"J", "Juliet", "P1", "K", 1, 1, n, 0, stored(2, 9), n, n, 10},
        {"K", "Kilo", "P1", "J", 1, 0, n, 0, stored(3, 9), n, n, 11},
        {"L", QString::fromUtf8("Müller"), "P2", "", 1, 0, n, 0, stored(40, 9), 2, n, 12, n, n, n, QString::fromUtf8("Straße")},
        {"M", "100% sure", "P2", "", 1, 0, n, 0, n, n, n, 13, n, stored(50, 9)},
        {"N", "100 percent", "P2", "", 1, 0, n, 0, n, n, n, 14, n, stored(51, 9), n, n, QString::fromUtf8("Ärger im Büro")},
        {"O", "Oscar", "P1", "GLOBAL DELETED", 1, 0, n, 1, n, n, n, 15},
        {"Q", "Quebec", "P1", "", 3, 0, stored(-2, 8), n, stored(-3, 9), 0, n, 16},
        {"R", "Romeo", "P2", "", 1, 0, n, 0, stored(0, 15), n, n, 17, stored(-5, 10), n, "d01"},
        {"S", "Sierra", "P2", "", 1, 0, n, 0, n, n, 3, 18, stored(-5, 10), n, "d01"},
        {"U", "Uniform", "P2", "", 1, 0, n, 0, n, n, n, 19, stored(-40, 10), stored(-10, 9), "d01"},
        {"V", "Victor", "P2", "", 1, 0, n, 0, stored(0, 0), n, n, 20},
        {"W", "Whiskey", "P2", "", 1, 0, n, 0, n, n, n, 21, n, stored(52, 9), "d01"},
        {"X", "Xray", "P2", "", 1, 0, n, 0, stored(0, 23, 59, 30), n, n, 22},
        {"Y", "Yankee", "P2", "", 1, 0, n, 0, stored(4, 23, 30), n, n, 23},
        {"Z", "Zulu", "P2", "", 1, 0, n, 0, stored(5, 0, 30), n, n, 24},
        {"T", "O'Brien call", "P3", "", 1, 0, n, 0, n, n, n, 25},
    };
}

bool insertFixture(QSqlDatabase db, QString* error)
{
    // The 18 placeholders are filled by position from the values list below, so a new column needs
    // a place in both, at the same position.
    const QString insertTask = QStringLiteral(
        "insert into nuitems (uid, name, nuprojects_uid, super_uid, priority, flagged, completed_dt, "
        "deleted_flag, review_dt, task_type, protectionlevel, created_dt, start_dt, end_dt, repeat, "
        "location, task, comment) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // Integer columns get a null of type int, so the type bound for NULL matches the column.
    const QVariant nullInt = QVariant(QMetaType::fromType<int>());
    for (const TaskRow& r : fixtureRows()) {
        const QVariantList values = {
            r.uid, r.name, r.project, r.super.isEmpty() ? kNull : QVariant(r.super), r.priority, r.flagged,
            r.completed.isValid() ? r.completed : kNull, r.deleted.isValid() ? r.deleted : nullInt,
            r.review.isValid() ? r.review : kNull, r.taskType.isValid() ? r.taskType : nullInt,
            r.protection.isValid() ? r.protection : nullInt,
            QStringLiteral("2026-01-%1 10:00:00 +0000").arg(r.created, 2, 10, QLatin1Char('0')),
            r.start.isValid() ? r.start : kNull, r.end.isValid() ? r.end : kNull,
            r.repeat.isValid() ? r.repeat : kNull, r.location.isValid() ? r.location : kNull,
            r.task.isValid() ? r.task : kNull, kNull,
        };
        // The first refused row ends the work and is named by its uid, which points straight to
        // the faulty line of the fixture.
        if (!TestSql::exec(db, insertTask, values)) {
            *error = r.uid + QLatin1String(": the task row was refused");
            return false;
        }
    }
    *error = QStringLiteral("a context link was refused");
    // The message is set beforehand, so it is also there after success; callers look at it only
    // when the answer is false. A is linked to C1 twice, plainly and with the letter C, which is
    // why it shows up twice in the list of C1. B has no plain link, which matters for the scope
    // cases.
    return FixtureTree::write(db, R"(
        row nuitemcontext  uid=x1 itemuid=A contextuid=C1 type=null
        row nuitemcontext  uid=x2 itemuid=B contextuid=C1 type=R
        row nuitemcontext  uid=x3 itemuid=F contextuid=C2 type=null
        row nuitemcontext  uid=x4 itemuid=A contextuid=C2 type=A
        row nuitemcontext  uid=x5 itemuid=A contextuid=C1 type=C
    )", error);
}

// "B,I,A[C[D]],Q": rows by uid, sub-tasks in brackets.
QString treeText(const ActionModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList parts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        // Goes through one level row by row and calls itself for the children, so the text shows
        // both order and depth. A[C[D]] means that D lies below C and C below A.
        const QModelIndex idx = model.index(row, KyTaskColumns::ColUid, parent);
        QString part = idx.data().toString();
        // Children belong to column 0, so the index from the uid column would report none and the
        // sub-tasks would be missing from the text.
        const QModelIndex first = model.index(row, 0, parent);
        if (model.rowCount(first) > 0)
            part += QLatin1Char('[') + treeText(model, first) + QLatin1Char(']');
        parts << part;
    }
    return parts.join(QLatin1Char(','));
}

// One list with its filters and the tree it should give. The entries are filled by position. The
// enum values are kept as plain int to keep the table narrow, and params turns them back.
struct ListCase {
    const char* name;
    QString list;
    TaskListParams::Kind kind;
    QString search;
    // A null date-time leaves that side of the window open.
    QDateTime start, end;
    // aid adds up 1, 2 and 4 for the task types 0, 1 and 2: 6 lists B, type 1, and D, type 2, and
    // 7 also lets tasks without a type through. For completed, 0 is all tasks, 1 open and 2
    // completed ones. For structure, 0 is a tree and 1 a flat list.
    int aid, completed, structure;
    QString projectScope, contextScope;
    // sort runs from 0 to 5: flagged, prioritized, most recent, due next, alphabetically, no
    // order. A task is hidden if its protection level is above level: with 2, F and S with their 3
    // are missing, with 3 they are shown.
    int sort, level;
    QString expected;
    int sortedTail;   // the last n rows come in no fixed order: compare them sorted

    // Builds the parameters for the model from one case. The casts are not checked, so the numbers
    // in the table have to match the enums in TaskListParams.
    TaskListParams params() const
    {
        TaskListParams p;
        p.listUID = list;
        p.kind = kind;
        p.searchText = search;
        p.windowStart = start;
        p.windowEnd = end;
        p.aidFilter = aid;
        p.completedFilter = static_cast<TaskListParams::CompletedFilter>(completed);
        p.structure = static_cast<TaskListParams::Structure>(structure);
        p.projectScope = projectScope;
        p.contextScope = contextScope;
        p.sortOrder = static_cast<TaskListParams::SortOrder>(sort);
        p.protectionLevel = level;
        return p;
    }
};

// The table of cases for the lists test. An expected text follows from the fixture, the filters
// and the sort order together. In the flat flagged list of P1, B and J come first because of their
// flag, then C with priority 2, then I, A and K with priority 1 by review date, and the completed
// Q and D close the list.
QList<ListCase> listCases()
{
    // Stands for no window edge.
    const QDateTime none;
    constexpr auto project = TaskListParams::Kind::ProjectList;
    constexpr auto context = TaskListParams::Kind::ContextList;
    constexpr auto tile = TaskListParams::Kind::DashboardTile;
    return {
        // project lists, tree and flat, every sort order
        {"project tree, flagged", "P1", project, "", none, none, 7, 0, 0, "", "", 0, 5, "B,J[K],I,A[C[D]],Q", 0},
        {"project tree, open", "P1", project, "", none, none, 7, 1, 0, "", "", 0, 5, "B,J[K],I,A[C]", 0},
        // D, completed below the open C, stands at the top of the completed tasks
        {"project tree, completed", "P1", project, "", none, none, 7, 2, 0, "", "", 0, 5, "Q,D", 0},
        {"project flat, flagged", "P1", project, "", none, none, 7, 0, 1, "", "", 0, 5, "B,J,C,I,A,K,Q,D", 0},
        {"project flat, prioritized", "P1", project, "", none, none, 7, 0, 1, "", "", 1, 5, "B,C,I,A,J,K,Q,D", 0},
        {"project flat, most recent", "P1", project, "", none, none, 7, 0, 1, "", "", 2, 5, "K,J,I,C,B,A,Q,D", 0},
        {"project tree, most recent", "P1", project, "", none, none, 7, 0, 0, "", "", 2, 5, "J[K],I,B,A[C[D]],Q", 0},
        {"project flat, due next", "P1", project, "", none, none, 7, 0, 1, "", "", 3, 5, "I,C,A,B,J,K,Q,D", 0},
        {"project tree, due next", "P1", project, "", none, none, 7, 0, 0, "", "", 3, 5, "I,A[C[D]],B,J[K],Q", 0},
        {"project flat, alphabetically", "P1", project, "", none, none, 7, 0, 1, "", "", 4, 5, "A,B,C,I,J,K,Q,D", 0},
        {"project tree, alphabetically", "P1", project, "", none, none, 7, 0, 0, "", "", 4, 5, "A[C[D]],B,I,J[K],Q", 0},
        {"project tree, no order", "P1", project, "", none, none, 7, 0, 0, "", "", 5, 5, "A[C[D]],B,I,J[K],Q", 4},
        {"project, empty completed text is open", "P2", project, "", none, none, 2, 1, 0, "", "", 0, 5, "G", 0},
        // H, below A of another project, stands at the top
        {"project, protection hides", "P2", project, "", none, none, 7, 1, 0, "", "", 4, 2, "N,M,G,H,L,R,U,V,W,X,Y,Z", 0},
        {"project, protection shows", "P2", project, "", none, none, 7, 1, 1, "", "", 4, 3, "N,M,F,G,H,L,R,S,U,V,W,X,Y,Z", 0},
        {"project, type filter", "P1", project, "", none, none, 6, 0, 1, "", "", 4, 5, "B,D", 0},
        {"project, context scope", "P1", project, "", none, none, 7, 0, 0, "", "C1", 0, 5, "A", 0},
        // C, without context below A, which has one, stands at the top with D
        {"project, without context", "P1", project, "", none, none, 7, 0, 0, "", "INTERNAL DISPLAY NONE", 0, 5, "J[K],C[D],I,Q", 0},
        {"inbox is a project", "GLOBAL INBOX", project, "", none, none, 7, 0, 0, "", "", 0, 5, "", 0},
        {"quote in project uid", "P'1", project, "", none, none, 7, 0, 0, "", "", 0, 5, "", 0},
        // review lists; G, whose completion text is empty, is open in every list
        {"everything, due next", "INTERNAL REVIEW EVERYTHING", project, "", none, none, 7, 1, 0, "", "", 3, 0,
         "I,U,C,V,A,H,R,X,B,J,K,Y,Z,G,L,M,N,W,T", 1},
        {"everything, information", "INTERNAL REVIEW EVERYTHING", project, "", none, none, 2, 1, 0, "", "", 3, 0, "B,G", 0},
        {"everything, decision", "INTERNAL REVIEW EVERYTHING", project, "", none, none, 4, 0, 0, "", "", 3, 5, "L,D", 0},
        {"everything, information or decision", "INTERNAL REVIEW EVERYTHING", project, "", none, none, 6, 1, 0, "", "", 3, 5, "B,G,L", 0},
        {"everything, project scope", "INTERNAL REVIEW EVERYTHING", project, "", none, none, 7, 1, 0, "P1", "", 4, 5, "A,B,C,I,J,K", 0},
        {"flagged", "INTERNAL REVIEW FLAGGED", project, "", none, none, 7, 0, 0, "", "", 0, 5, "B,H,J", 0},
        {"someday", "INTERNAL REVIEW SOMEDAY", project, "", none, none, 7, 0, 0, "", "", 4, 5, "N,M,F,T,S,U,W,D", 0},
        {"overdue", "INTERNAL REVIEW OVERDUE", project, "", none, none, 7, 1, 0, "", "", 3, 5, "I,C,V", 0},
        // X, reviewed at 23:59:30, is still today
        {"today", "INTERNAL REVIEW TODAY", project, "", none, none, 7, 1, 0, "", "", 3, 5, "V,A,H,R,X", 0},
        {"this week", "INTERNAL REVIEW THIS WEEK", project, "", none, none, 7, 1, 0, "", "", 3, 5, "C,V,A,H,R,X,B,J,K,Y", 0},
        {"completed", "GLOBAL COMPLETED", project, "", none, none, 7, 1, 0, "", "", 4, 5, "D,Q", 0},
        {"trash", "GLOBAL DELETED", project, "", none, none, 7, 0, 0, "", "", 2, 5, "O,E", 0},
        // review next steps with its windows; repeating tasks follow in the list's order
        {"next steps, day", "INTERNAL REVIEW NEXT STEPS", project, "", local(0, 0), local(0, 23, 59), 7, 1, 0, "", "", 3, 5, "V,A,H,R,I,S", 0},
        {"next steps, day, level 2", "INTERNAL REVIEW NEXT STEPS", project, "", local(0, 0), local(0, 23, 59), 7, 1, 0, "", "", 3, 2, "V,A,H,R,I", 0},
        {"next steps, repeats ignore type", "INTERNAL REVIEW NEXT STEPS", project, "", local(0, 0), local(0, 23, 59), 2, 1, 0, "", "", 3, 5, "I,R,S", 0},
        {"next steps, overdue", "INTERNAL REVIEW NEXT STEPS", project, "", none, local(0, 0), 7, 1, 0, "", "", 3, 5, "I,C,V", 0},
        {"next steps, later", "INTERNAL REVIEW NEXT STEPS", project, "", local(5, 0), kOpenEnd, 7, 1, 0, "", "", 3, 0,
         "U,Z,G,L,M,N,W,T,R", 1},
        {"next steps, everything", "INTERNAL REVIEW NEXT STEPS", project, "", none, none, 7, 1, 0, "", "", 3, 0,
         "I,U,C,V,A,H,R,X,B,J,K,Y,Z,G,L,M,N,W,T", 1},
        {"next steps, beyond a due date", "INTERNAL REVIEW NEXT STEPS", project, "", local(60, 0), local(60, 23, 59), 7, 1, 0, "", "", 3, 0, "R", 0},
        // context lists
        {"context, every role", "C1", context, "", none, none, 7, 1, 0, "", "", 0, 5, "B,A,A", 0},
        {"context, prioritized", "C1", context, "", none, none, 7, 0, 0, "", "", 1, 5, "B,A,A", 0},
        {"context, most recent", "C1", context, "", none, none, 7, 0, 0, "", "", 2, 5, "B,A,A", 0},
        {"context, due next", "C1", context, "", none, none, 7, 0, 0, "", "", 3, 5, "A,A,B", 0},
        {"context, alphabetically", "C1", context, "", none, none, 7, 0, 0, "", "", 4, 5, "A,A,B", 0},
        {"context, type filter", "C1", context, "", none, none, 1, 0, 0, "", "", 0, 5, "A,A", 0},
        {"context, scope takes plain links only", "C1", context, "", none, none, 7, 0, 0, "", "C2", 0, 5, "", 0},
        {"context, scope with a plain link", "C2", context, "", none, none, 7, 0, 0, "", "C1", 0, 5, "A", 0},
        {"everything, most recent", "INTERNAL REVIEW EVERYTHING", project, "", none, none, 7, 1, 0, "P2", "", 2, 5,
         "Z,Y,X,W,V,U,S,R,N,M,L,H,G,F", 0},
        {"everything, prioritized", "INTERNAL REVIEW EVERYTHING", project, "", none, none, 7, 0, 0, "P1", "", 1, 5,
         "B,C,I,A,J,K,Q,D", 0},
        {"context, protection", "C2", context, "", none, none, 7, 1, 0, "", "", 0, 2, "A", 0},
        {"context, project scope", "C2", context, "", none, none, 7, 0, 0, "P2", "", 0, 5, "F", 0},
        {"dashboard tile, open", "P1", tile, "", none, none, 7, 1, 0, "", "", 4, 5, "B,I,A", 0},
        {"dashboard tile, completed", "P1", tile, "", none, none, 7, 2, 0, "", "", 4, 5, "D,Q", 0},
        {"unknown kind", "P1", TaskListParams::Kind(3), "", none, none, 7, 0, 0, "", "", 0, 5, "", 0},
        // search
        {"search, letter case outside ASCII", "P1", project, QString::fromUtf8("MÜLLER"), none, none, 7, 0, 0, "", "", 0, 5, "L", 0},
        {"search, lower case", "P1", project, QString::fromUtf8("müller"), none, none, 7, 0, 0, "", "", 0, 5, "L", 0},
        {"search, location", "P1", project, QString::fromUtf8("STRAßE"), none, none, 7, 0, 0, "", "", 0, 5, "L", 0},
        {"search, task text", "P1", project, QString::fromUtf8("äRGER"), none, none, 7, 0, 0, "", "", 0, 5, "N", 0},
        {"search, percent sign", "P1", project, "100%", none, none, 7, 0, 0, "", "", 0, 5, "M", 0},
        {"search, lone percent sign", "P1", project, "%", none, none, 7, 0, 0, "", "", 0, 5, "M", 0},
        {"search, underscore", "P1", project, "_", none, none, 7, 0, 0, "", "", 0, 5, "", 0},
        {"search, quote", "P1", project, "o'b", none, none, 7, 0, 0, "", "", 0, 5, "T", 0},
        {"search, deleted tasks not found", "P1", project, "echo", none, none, 7, 0, 0, "", "", 0, 5, "", 0},
        {"search, completed filter", "P1", project, "quebec", none, none, 7, 1, 0, "", "", 0, 5, "", 0},
        {"search, completed found", "P1", project, "quebec", none, none, 7, 0, 0, "", "", 0, 5, "Q", 0},
        {"search, no type filter, flat", "C1", context, "a", none, none, 1, 1, 0, "P1", "", 4, 5, "A,B,C,I", 0},
        {"search in next steps adds repeats", "INTERNAL REVIEW NEXT STEPS", project, "alpha", local(0, 0), local(0, 23, 59), 7, 1, 0, "", "", 0, 5, "A,S,I,R", 0},
    };
}

} // namespace

// Checks which tasks a list holds and in what order, how many the loader counts for it, and what
// the model's cells contain. The tests share one fixture, written anew into the database of each
// run, and differ in the TaskListParams they pass on. List and count are checked apart from each
// other because they follow different rules, for instance on scopes.
class TestActionModelLists : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // At 10:00 local time A's review at 9:00 has passed, yet A must appear under today and not
        // under overdue, so the cases show that the day decides and not the hour.
        KyClock::setFixedDateTime(QDateTime(kToday, QTime(10, 0)));
    }
    void cleanup()
    {
        KyClock::setFixedDateTime(QDateTime());
    }

    void lists_data() { TestDatabase::addDriverColumn(); }
    void lists()
    {
        MERIVON_TEST_DATABASE(tdb);
        QString error;
        // Without the complete fixture each comparison below would fail for the wrong reason, so
        // the test stops here and names the refused row.
        QVERIFY2(insertFixture(tdb.db(), &error), qPrintable(error));

        // Differences are gathered and reported together at the end, so one run shows each case
        // that a change to the sorting or filtering has touched.
        QStringList mismatches;
        for (const ListCase& c : listCases()) {
            // The model has its rows as soon as it is built, so no separate load is needed before
            // the tree is read.
            ActionModel model(tdb.db(), c.params());
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            // The unsorted text is kept for the comparison after the reload, since actual may be
            // rearranged below.
            const QString loaded = treeText(model);
            QString actual = loaded;
            QString expected = c.expected;
            // Rows that tie in the list's order may come differently from one database to the
            // other, so the last n are sorted on both sides. With 4, A[C[D]] stays in front and B,
            // I, J[K] and Q are compared in sorted order. The text is cut at commas, which works
            // because no bracket in these cases contains one.
            if (c.sortedTail > 0) {
                QStringList a = actual.split(QLatin1Char(','));
                QStringList e = expected.split(QLatin1Char(','));
                // A wrong result can have fewer rows than the tail. It then stays as it is and is
                // reported as a mismatch.
                if (a.size() >= c.sortedTail) {
                    QStringList tail = a.mid(a.size() - c.sortedTail);
                    tail.sort();
                    a = a.mid(0, a.size() - c.sortedTail) + tail;
                }
                QStringList tail = e.mid(e.size() - c.sortedTail);
                tail.sort();
                e = e.mid(0, e.size() - c.sortedTail) + tail;
                actual = a.join(QLatin1Char(','));
                expected = e.join(QLatin1Char(','));
            }
            if (actual != expected)
                mismatches << QStringLiteral("%1: got \"%2\", expected \"%3\"")
                                  .arg(QLatin1String(c.name), actual, expected);
            // A reload under the tester gives the same rows.
            model.reloadItems();
            // This comparison does not collect: a reload that changes the rows or their order ends
            // the test at once, and mismatches gathered so far are not printed.
            QCOMPARE(treeText(model), loaded);
        }
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QLatin1Char('\n'))));
    }

    void dashboardLimit_data() { TestDatabase::addDriverColumn(); }
    void dashboardLimit()
    {
        MERIVON_TEST_DATABASE(tdb);
        QString error;
        QVERIFY2(insertFixture(tdb.db(), &error), qPrintable(error));
        // Only list and kind are set, so the filter, the sort order and the protection level are
        // the defaults of TaskListParams.
        TaskListParams p2;
        p2.listUID = QStringLiteral("P2");
        p2.kind = TaskListParams::Kind::DashboardTile;
        ActionModel tile(tdb.db(), p2);
        QAbstractItemModelTester tester(&tile, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The tile stops at five rows although twelve tasks qualify.
        QCOMPARE(tile.rowCount(), 5);
        // Checks the project of each row, since the row count alone would not notice tasks from
        // another project.
        for (int row = 0; row < 5; ++row)
            QCOMPARE(tile.index(row, KyTaskColumns::ColProjectUid).data().toString(), QStringLiteral("P2"));
        // the count of a tile counts every open task of its project, H too, whose parent
        // lies in another project
        QCOMPARE(TaskListLoader(tdb.db()).count(p2), 12);
    }

    void counts_data() { TestDatabase::addDriverColumn(); }
    void counts()
    {
        MERIVON_TEST_DATABASE(tdb);
        QString error;
        QVERIFY2(insertFixture(tdb.db(), &error), qPrintable(error));
        const TaskListLoader loader(tdb.db());
        // Shortens the calls below. The scopes, the completed filter and the protection level keep
        // their defaults, while the type filter is opened for all types.
        const auto counted = [](const QString& listUID, TaskListParams::Kind kind, const QDateTime& start,
                                const QDateTime& end, const QString& search = QString()) {
            TaskListParams p;
            p.listUID = listUID;
            p.kind = kind;
            p.windowStart = start;
            p.windowEnd = end;
            p.searchText = search;
            p.aidFilter = TaskListParams::AllTypes;
            return p;
        };
        const QString next = QStringLiteral("INTERNAL REVIEW NEXT STEPS");
        const TaskListParams::Kind project = TaskListParams::Kind::ProjectList;
        // day: V, A, H, R by review date; repeating I, not R again (listed already), not S (level 3)
        QCOMPARE(loader.count(counted(next, project, local(0, 0), local(0, 23, 59))), 5);
        // overdue segment: no window start, so no repeating tasks
        const TaskListParams overdue = counted(next, project, QDateTime(), local(0, 0));
        // The three are I, C and V; V is due exactly at the end of the window and belongs to it.
        QCOMPARE(loader.count(overdue), 3);
        // the count ignores scopes and always counts open tasks
        TaskListParams narrowed = overdue;
        narrowed.completedFilter = TaskListParams::CompletedTasks;
        narrowed.projectScope = QStringLiteral("P1");
        narrowed.contextScope = QStringLiteral("C1");
        QCOMPARE(loader.count(narrowed), 3);
        // a search counts with the same letter-case rules as the list
        QCOMPARE(loader.count(counted(next, project, QDateTime(), QDateTime(), QString::fromUtf8("MÜLLER"))), 1);
        // Links are counted and not tasks: A counts twice and B once, the same rows that the list
        // of C1 shows.
        QCOMPARE(loader.count(counted("C1", TaskListParams::Kind::ContextList, QDateTime(), QDateTime())), 3);
        // B, H and J. E is flagged too but deleted.
        QCOMPARE(loader.count(counted("INTERNAL REVIEW FLAGGED", project, QDateTime(), QDateTime())), 3);
    }

    void rowValues_data() { TestDatabase::addDriverColumn(); }
    void rowValues()
    {
        MERIVON_TEST_DATABASE(tdb);
        QString error;
        QVERIFY2(insertFixture(tdb.db(), &error), qPrintable(error));
        TaskListParams p1;
        p1.listUID = QStringLiteral("P1");
        p1.completedFilter = TaskListParams::AllTasks;
        p1.protectionLevel = 5;
        ActionModel model(tdb.db(), p1);
        const QModelIndex b = model.indexForUID("B");
        QVERIFY(b.isValid());
        // Asking by row alone, without a parent, works because B stands at the top level; a
        // sub-task would need its parent index here.
        QCOMPARE(model.index(b.row(), KyTaskColumns::ColName).data(), QVariant(QStringLiteral("bravo")));
        // The priority went into the table as a number, but the model hands out text.
        QCOMPARE(model.index(b.row(), KyTaskColumns::ColPriority).data(), QVariant(QStringLiteral("3")));
        QCOMPARE(model.index(b.row(), KyTaskColumns::ColReviewDt).data().toString(), stored(1, 9));
        const QVariant comment = model.index(b.row(), KyTaskColumns::ColComment).data();
        QVERIFY(comment.isNull());
        // A NULL from the database arrives as a null QString and not as an invalid variant, so
        // code that reads the cell finds the same type whether or not there is a comment.
        QCOMPARE(comment.metaType(), QMetaType::fromType<QString>());
        // a sub-task two levels down is found below its parent
        const QModelIndex d = model.indexForUID("D");
        QVERIFY(d.isValid());
        // The parent index lies in column 0, which holds the name, so its display text is the name
        // of the task.
        QCOMPARE(d.parent().data(Qt::DisplayRole).toString(), QStringLiteral("Charlie"));
        QCOMPARE(d.parent().parent(), model.indexForUID("A"));
        // An unknown uid gives an invalid index, so callers have to test it before they use its
        // row.
        QVERIFY(!model.indexForUID("nobody").isValid());
        // J and K name each other as parent: the lower uid, J, stands at the top, K below it
        const QModelIndex j = model.indexForUID("J");
        QVERIFY(j.isValid());
        QVERIFY(!j.parent().isValid());
        // Neither of the two has a parent outside the pair, so without a cut in the circle there
        // would be no way from the top level to them and both would be missing from the list.
        QCOMPARE(model.indexForUID("K").parent(), j);
    }
};

MERIVON_TEST_MAIN(TestActionModelLists)
#include "tst_actionmodellists.moc"
