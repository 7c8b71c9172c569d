#include <QAbstractItemModelTester>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSignalSpy>
#include <QTemporaryFile>

#include <memory>

#include "models/actionmodel.h"
#include "models/taskling.h"
#include "models/taskrowdecorations.h"
#include "models/taskrowindex.h"
#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

namespace {

using Tokens = QList<QStringList>;

const QString kEverything = KyListIds::ReviewEverything;

ActionModel* openList(QSqlDatabase db, const QString& listUID,
                      TaskListParams::Structure structure = TaskListParams::Flat)
{
    TaskListParams params;
    params.listUID = listUID;
    params.completedFilter = TaskListParams::AllTasks;
    params.structure = structure;
    params.sortOrder = TaskListParams::SortAlphabetically;
    return new ActionModel(db, params);
}

bool addProject(QSqlDatabase db, const QString& uid, const QString& name)
{
    return TestSql::exec(db, "insert into nuprojects (uid, name) values (?, ?)", { uid, name });
}

bool addTask(QSqlDatabase db, const QString& uid, const QString& project, const QString& name,
             const QString& superUID = QString())
{
    return TestSql::exec(db,
                         "insert into nuitems (uid, nuprojects_uid, name, priority, flagged, task_type, deleted_flag, "
                         "super_uid) values (?, ?, ?, ?, ?, ?, ?, ?)",
                         { uid, project, name, 1, 0, 0, 0, superUID.isEmpty() ? TestSql::nullText() : superUID });
}

bool addContext(QSqlDatabase db, const QString& uid, const QString& subject)
{
    return TestSql::exec(db, "insert into nucontexts (uid, subject, deleted_flag) values (?, ?, ?)", { uid, subject, 0 });
}

bool link(QSqlDatabase db, const QString& uid, const QString& task, const QString& context, const QVariant& type)
{
    return TestSql::exec(db, "insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)",
                         { uid, task, context, type });
}

bool attach(QSqlDatabase db, const QString& uid, const QString& task)
{
    return TestSql::exec(db, "insert into nuattachments (uid, itemuid, link, att_type) values (?, ?, ?, ?)",
                         { uid, task, QStringLiteral("https://example.org/") + uid, QStringLiteral("URL") });
}

QModelIndex rowOf(const ActionModel& model, const QString& uid)
{
    return model.indexForUID(uid);
}

Tokens tokensOf(const ActionModel& model, const QString& uid)
{
    return rowOf(model, uid).data(ActionModel::ContextTokensRole).value<Tokens>();
}

// Garden holds T1 (four contexts in three roles, a plain one, a NULL-typed one and
// one in a letter that is no role, two attachments) and T3 (one context in two
// roles, one attachment); Kitchen holds T2 (nothing linked).
bool buildFixture(QSqlDatabase db)
{
    return addProject(db, "P1", "Garden") && addProject(db, "P2", "Kitchen")
        && addTask(db, "T1", "P1", "Cut the hedge") && addTask(db, "T2", "P2", "Descale the kettle")
        && addTask(db, "T3", "P1", "Plant bulbs") && addContext(db, "C1", "Anna")
        && addContext(db, "C2", "Bench") && addContext(db, "C3", "Car") && addContext(db, "C4", "Desk")
        && addContext(db, "C5", "Errand") && link(db, "L1", "T1", "C2", "")
        && link(db, "L2", "T1", "C1", "R") && link(db, "L3", "T1", "C3", "C")
        && link(db, "L4", "T1", "C4", TestSql::nullText()) && link(db, "L5", "T1", "C5", "X")
        && link(db, "L6", "T3", "C1", "R") && link(db, "L7", "T3", "C1", "A") && attach(db, "A1", "T1")
        && attach(db, "A2", "T1") && attach(db, "A3", "T3");
}

// The tasks of a list, found by a search of their uids; counts the look-ups.
class ListedAmong : public ListedTasks
{
public:
    explicit ListedAmong(QStringList tasks) : m_tasks(std::move(tasks)) {}
    QString listedUID(QStringView uid) override
    {
        ++m_lookups;
        return m_tasks.contains(uid) ? uid.toString() : QString();
    }
    int lookups() const { return m_lookups; }

private:
    QStringList m_tasks;
    int m_lookups = 0;
};

// A list's row index as a whole-table read sees it; counts its look-ups.
class CountedRows : public ListedTasks
{
public:
    explicit CountedRows(TaskRowIndex* rows) : m_rows(rows) {}
    QString listedUID(QStringView uid) override
    {
        ++m_lookups;
        return m_rows->listedUID(uid);
    }
    int lookups() const { return m_lookups; }

private:
    TaskRowIndex* m_rows;
    int m_lookups = 0;
};

} // namespace

class TestTaskRowRoles : public QObject
{
    Q_OBJECT
private slots:
    void rolesCarryWhatARowPaints_data() { TestDatabase::addDriverColumn(); }
    void rolesCarryWhatARowPaints()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(buildFixture(db));

        std::unique_ptr<ActionModel> model(openList(db, kEverything));
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->rowCount(), 3);

        // Role letters first (R, then C), then plain links (empty, then NULL); the "X" link is no role.
        QCOMPARE(tokensOf(*model, "T1"), Tokens({ { "C1", "R", "Anna" }, { "C3", "C", "Car" },
                                                   { "C2", "", "Bench" }, { "C4", "", "Desk" } }));
        QCOMPARE(tokensOf(*model, "T2"), Tokens());
        QCOMPARE(tokensOf(*model, "T3"), Tokens({ { "C1", "R", "Anna" }, { "C1", "A", "Anna" } }));

        const QList<QPair<QString, int>> counts { { "T1", 2 }, { "T2", 0 }, { "T3", 1 } };
        for (const auto& count : counts)
            QCOMPARE(rowOf(*model, count.first).data(ActionModel::AttachmentCountRole).toInt(), count.second);
        QCOMPARE(rowOf(*model, "T1").data(ActionModel::ProjectNameRole).toString(), QStringLiteral("Garden"));
        QCOMPARE(rowOf(*model, "T2").data(ActionModel::ProjectNameRole).toString(), QStringLiteral("Kitchen"));

        // Every column of a row answers, and the roles agree with the model's own per-task reads.
        for (const QString& uid : { "T1", "T2", "T3" }) {
            const QModelIndex row = rowOf(*model, uid);
            const QModelIndex comment = row.siblingAtColumn(KyTaskColumns::ColComment);
            QCOMPARE(comment.data(ActionModel::ContextTokensRole).value<Tokens>(),
                     model->getContextRACIUIDListForActionUID(uid));
            QCOMPARE(comment.data(ActionModel::AttachmentCountRole).toInt(), model->getAttachmentCountForUID(uid));
            QCOMPARE(comment.data(ActionModel::ProjectNameRole).toString(),
                     model->getProjectNameForProjectUID(row.siblingAtColumn(KyTaskColumns::ColProjectUid).data().toString()));
        }
    }

    void subTasksAreDecoratedToo_data() { TestDatabase::addDriverColumn(); }
    void subTasksAreDecoratedToo()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(buildFixture(db));
        QVERIFY(addTask(db, "T4", "P1", "Sharpen shears", "T1"));
        QVERIFY(link(db, "L8", "T4", "C2", ""));

        std::unique_ptr<ActionModel> model(openList(db, "P1", TaskListParams::Tree));
        const QModelIndex child = rowOf(*model, "T4");
        QVERIFY(child.parent().isValid());
        QCOMPARE(child.data(ActionModel::ContextTokensRole).value<Tokens>(), Tokens({ { "C2", "", "Bench" } }));
        QCOMPARE(child.data(ActionModel::ProjectNameRole).toString(), QStringLiteral("Garden"));
    }

    // Loading decorates the whole list with the same few statements, however long it is.
    void statementsDoNotGrowWithTheList_data() { TestDatabase::addDriverColumn(); }
    void statementsDoNotGrowWithTheList()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(buildFixture(db));
        QVERIFY(addProject(db, "P3", "Shed"));
        for (int i = 0; i < 40; ++i) {
            const QString uid = QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY(addTask(db, uid, "P3", uid));
            QVERIFY(link(db, "LS" + uid, uid, "C1", ""));
            QVERIFY(attach(db, "AS" + uid, uid));
        }
        quint64 before = KySqlRunner::statementCount();
        std::unique_ptr<ActionModel> small(openList(db, "P2"));
        const quint64 forOne = KySqlRunner::statementCount() - before;
        QCOMPARE(small->rowCount(), 1);

        before = KySqlRunner::statementCount();
        std::unique_ptr<ActionModel> large(openList(db, "P3"));
        const quint64 forForty = KySqlRunner::statementCount() - before;
        QCOMPARE(large->rowCount(), 40);
        QCOMPARE(forForty, forOne);
        QCOMPARE(rowOf(*large, "S39").data(ActionModel::AttachmentCountRole).toInt(), 1);
        QCOMPARE(tokensOf(*large, "S00"), Tokens({ { "C1", "", "Anna" } }));

        // Reading the roles runs nothing.
        before = KySqlRunner::statementCount();
        for (int row = 0; row < large->rowCount(); ++row) {
            const QModelIndex index = large->index(row, 0);
            index.data(ActionModel::ContextTokensRole);
            index.data(ActionModel::AttachmentCountRole);
            index.data(ActionModel::ProjectNameRole);
        }
        QCOMPARE(KySqlRunner::statementCount(), before);
    }

    // Links and attachments written through the model show in the row at once.
    void writesRefreshTheirRow_data() { TestDatabase::addDriverColumn(); }
    void writesRefreshTheirRow()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(buildFixture(db));
        std::unique_ptr<ActionModel> model(openList(db, kEverything));
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

        QVERIFY(model->addContextToUID("C3", "T2", "I"));
        QCOMPARE(tokensOf(*model, "T2"), Tokens({ { "C3", "I", "Car" } }));
        QVERIFY(!changed.isEmpty());
        QCOMPARE(changed.last().at(0).value<QModelIndex>(), rowOf(*model, "T2"));
        QVERIFY(changed.last().at(2).value<QList<int>>().contains(ActionModel::ContextTokensRole));

        QVERIFY(model->addContextToUID("C2", "T2", ""));
        QCOMPARE(tokensOf(*model, "T2"), Tokens({ { "C3", "I", "Car" }, { "C2", "", "Bench" } }));
        QVERIFY(model->removeContextFromUID("C3", "T2", "I"));
        QCOMPARE(tokensOf(*model, "T2"), Tokens({ { "C2", "", "Bench" } }));
        QVERIFY(model->removeContextFromUID("C2", "T2", ""));
        QCOMPARE(tokensOf(*model, "T2"), Tokens());

        QVERIFY(model->addAttachmentToUID("https://example.org/manual", "T2"));
        QCOMPARE(rowOf(*model, "T2").data(ActionModel::AttachmentCountRole).toInt(), 1);
        QVERIFY(model->removeAttachment("A1"));
        QCOMPARE(rowOf(*model, "T1").data(ActionModel::AttachmentCountRole).toInt(), 1);
        QVERIFY(model->removeAttachment("A2"));
        QCOMPARE(rowOf(*model, "T1").data(ActionModel::AttachmentCountRole).toInt(), 0);
        // The other rows keep theirs.
        QCOMPARE(rowOf(*model, "T3").data(ActionModel::AttachmentCountRole).toInt(), 1);
        QCOMPARE(tokensOf(*model, "T3"), Tokens({ { "C1", "R", "Anna" }, { "C1", "A", "Anna" } }));

        // A task outside the list costs no read.
        QVERIFY(addTask(db, "T9", "P2", "Elsewhere"));
        std::unique_ptr<ActionModel> kitchen(openList(db, "P2"));
        const quint64 before = KySqlRunner::statementCount();
        kitchen->refreshRowDecorations("T1");
        QCOMPARE(KySqlRunner::statementCount(), before);
    }

    // A new row arrives with what it was created with: its project's default contexts and its link.
    void newRowsAreDecorated_data() { TestDatabase::addDriverColumn(); }
    void newRowsAreDecorated()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(buildFixture(db));
        QVERIFY(TestSql::exec(db, "insert into nuprojectcontext (projectuid, contextuid, type) values (?, ?, ?)",
                              { "P3", "C2", "" }));
        QVERIFY(addProject(db, "P3", "Shed"));
        std::unique_ptr<ActionModel> model(openList(db, kEverything));
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString uid = model->appendRowAsSibling(1, QModelIndex(), 0, QStringLiteral("Oil the hinges"),
                                                      QStringLiteral("https://example.org/hinges"), QString(),
                                                      QStringLiteral("P3"), true);
        QVERIFY(!uid.isEmpty());
        const QModelIndex row = rowOf(*model, uid);
        QVERIFY(row.isValid());
        QCOMPARE(row.data(ActionModel::ContextTokensRole).value<Tokens>(), Tokens({ { "C2", "", "Bench" } }));
        QCOMPARE(row.data(ActionModel::AttachmentCountRole).toInt(), 1);
        QCOMPARE(row.data(ActionModel::ProjectNameRole).toString(), QStringLiteral("Shed"));
    }

    // A row moved to a project the list has not seen yet shows that project's name.
    void changedProjectShowsItsName_data() { TestDatabase::addDriverColumn(); }
    void changedProjectShowsItsName()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(buildFixture(db));
        QVERIFY(addProject(db, "P3", "Shed"));
        std::unique_ptr<ActionModel> model(openList(db, "P2"));
        const QModelIndex row = rowOf(*model, "T2");
        QCOMPARE(row.data(ActionModel::ProjectNameRole).toString(), QStringLiteral("Kitchen"));
        QVERIFY(model->setData(row.siblingAtColumn(KyTaskColumns::ColProjectUid), QStringLiteral("P3")));
        QCOMPARE(rowOf(*model, "T2").data(ActionModel::ProjectNameRole).toString(), QStringLiteral("Shed"));
    }

    // The uids go to the database as one value, so no driver limit on bound values applies.
    void longListsTakeOneStatementPerKind_data() { TestDatabase::addDriverColumn(); }
    void longListsTakeOneStatementPerKind()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(buildFixture(tdb.db()));
        QStringList tasks;
        for (int i = 0; i < 70000; ++i)
            tasks << QStringLiteral("absent-%1").arg(i);
        tasks << "T1" << "T3" << "T1";
        TaskRowDecorations decorations(tdb.db());
        const quint64 before = KySqlRunner::statementCount();
        QVERIFY(decorations.load(tasks, { "P1", "P2", "P1" }));
        QCOMPARE(KySqlRunner::statementCount() - before, quint64(3));
        QCOMPARE(decorations.attachmentCount("T1"), 2);
        QCOMPARE(decorations.contextTokens("T3"), Tokens({ { "C1", "R", "Anna" }, { "C1", "A", "Anna" } }));
        QCOMPARE(decorations.contextTokens("absent-5"), Tokens());
        QCOMPARE(decorations.projects().projectName("P2"), QStringLiteral("Kitchen"));

        // Reading one task again keeps the others.
        QVERIFY(link(tdb.db(), "L9", "T1", "C2", "I"));
        QVERIFY(decorations.add({ "T3" }, {}));
        QCOMPARE(decorations.attachmentCount("T1"), 2);
        QCOMPARE(decorations.contextTokens("T1").size(), 4);
        QVERIFY(decorations.add({ "T1" }, {}));
        QCOMPARE(decorations.contextTokens("T1").size(), 5);
    }

    // A file without attachments counts none, and its first attachment counts at the next
    // read of the rows, through the statement the first read prepared.
    void firstAttachmentCounts_data() { TestDatabase::addDriverColumn(); }
    void firstAttachmentCounts()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(buildFixture(tdb.db()));
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("delete from nuattachments")));
        TaskRowDecorations decorations(tdb.db());
        QVERIFY(decorations.load({ "T1", "T2", "T3" }, { "P1", "P2" }));
        QCOMPARE(decorations.attachmentCount("T1"), 0);
        QCOMPARE(decorations.contextTokens("T1").size(), 4);
        QVERIFY(attach(tdb.db(), "A9", "T2"));
        QVERIFY(attach(tdb.db(), "A10", "T2"));
        QVERIFY(decorations.add({ "T1", "T2" }, {}));
        QCOMPARE(decorations.attachmentCount("T2"), 2);
        QCOMPARE(decorations.attachmentCount("T1"), 0);
        QCOMPARE(decorations.contextTokens("T1").size(), 4);
    }

    // A list's decorations show what its own connection sees: a change committed since
    // the last load, and inside a transaction of its own what it wrote and did not commit.
    void decorationsSeeWhatTheListSees_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("inTransaction");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::newRow(qPrintable(driver + " committed")) << driver << false;
            QTest::newRow(qPrintable(driver + " in a transaction")) << driver << true;
        }
    }
    void decorationsSeeWhatTheListSees()
    {
        QFETCH(bool, inTransaction);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(buildFixture(db));
        {
            std::unique_ptr<ActionModel> before(openList(db, kEverything));
            QCOMPARE(tokensOf(*before, "T2"), Tokens());
        }
        if (inTransaction)
            QVERIFY(TestSql::exec(db, "begin"));
        QVERIFY(link(db, "L9", "T2", "C5", ""));
        QVERIFY(attach(db, "A4", "T2"));
        QVERIFY(TestSql::exec(db, "update nuprojects set name = 'Scullery' where uid = 'P2'"));
        std::unique_ptr<ActionModel> model(openList(db, kEverything));
        QCOMPARE(tokensOf(*model, "T2"), Tokens({ { "C5", "", "Errand" } }));
        QCOMPARE(rowOf(*model, "T2").data(ActionModel::AttachmentCountRole).toInt(), 1);
        QCOMPARE(rowOf(*model, "T2").data(ActionModel::ProjectNameRole).toString(), QStringLiteral("Scullery"));
        QCOMPARE(tokensOf(*model, "T3"), Tokens({ { "C1", "R", "Anna" }, { "C1", "A", "Anna" } }));
        if (inTransaction)
            QVERIFY(TestSql::exec(db, "rollback"));
    }

    // A list long enough to join its links to the context table in the program decorates its
    // rows exactly as SQL's join does for a short one: every role, two contexts of one uid, a
    // link to no context; and (joined by SQL then) a context table as long as the list, or
    // one holding a uid that is no text.
    void longListsJoinContextsAsSqlDoes_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("contexts");
        for (const QString& driver : TestDatabase::drivers()) {
            for (const char* contexts : { "few", "as many as the list's tasks", "a uid that is no text" }) {
                if (driver != QLatin1String("sqlite") && QByteArray(contexts) == "a uid that is no text")
                    continue;
                QTest::addRow("%s: %s", qPrintable(driver), contexts) << driver << QString::fromLatin1(contexts);
            }
        }
    }
    void longListsJoinContextsAsSqlDoes()
    {
        QFETCH(QString, contexts);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(buildFixture(db));
        QVERIFY(addContext(db, "C2", "Bank"));
        QVERIFY(link(db, "L8", "T3", "C9", ""));
        QVERIFY(link(db, "L9", "T2", "C3", "I"));
        QStringList longList { "T1", "T2", "T3" };
        while (longList.size() < 300)
            longList << QStringLiteral("absent-%1").arg(longList.size());
        if (contexts == QLatin1String("as many as the list's tasks")) {
            QVERIFY(db.transaction());
            for (int i = 0; i < longList.size(); ++i)
                QVERIFY(addContext(db, QStringLiteral("more-%1").arg(i), QStringLiteral("More %1").arg(i)));
            QVERIFY(db.commit());
        } else if (contexts == QLatin1String("a uid that is no text")) {
            QVERIFY(TestSql::exec(db, "insert into nucontexts (uid, subject) values (cast('C4' as blob), 'Blob')"));
        }
        TaskRowDecorations shortRead(db);
        QVERIFY(shortRead.load({ "T1", "T2", "T3" }, { "P1", "P2" }));
        TaskRowDecorations longRead(db);
        QVERIFY(longRead.load(longList, { "P1", "P2" }));
        QVERIFY(longRead.failureText().isEmpty());
        QCOMPARE(shortRead.contextTokens("T1").size(), 5);
        for (const QString& uid : { "T1", "T2", "T3" })
            QCOMPARE(longRead.contextTokens(uid), shortRead.contextTokens(uid));
        QCOMPARE(longRead.contextTokens("T2"), Tokens({ { "C3", "I", "Car" } }));
    }

    // A list long enough to be read from whole tables decorates its rows exactly as a short one.
    void longAndShortListsReadTheSame_data() { TestDatabase::addDriverColumn(); }
    void longAndShortListsReadTheSame()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(buildFixture(tdb.db()));
        // An attachment and a link whose task is not in the list, and a link of no task.
        QVERIFY(addTask(tdb.db(), "T8", "P2", "Elsewhere"));
        QVERIFY(attach(tdb.db(), "A8", "T8"));
        QVERIFY(link(tdb.db(), "L8", "T8", "C3", "R"));
        QVERIFY(link(tdb.db(), "L9", "", "C3", "R"));
        const QStringList shown { "T1", "T2", "T3" };
        QStringList longList = shown;
        QStringList longProjects { "P1", "P2" };
        for (int i = 0; longList.size() < 5000; ++i) {
            longList << QStringLiteral("absent-%1").arg(i);
            longProjects << QStringLiteral("absent-project-%1").arg(i);
        }
        TaskRowDecorations shortRead(tdb.db());
        QVERIFY(shortRead.load(shown, { "P1", "P2", "INTERNAL REVIEW TODAY" }));
        TaskRowDecorations longRead(tdb.db());
        const quint64 before = KySqlRunner::statementCount();
        QVERIFY(longRead.load(longList, longProjects << "INTERNAL REVIEW TODAY"));
        QCOMPARE(KySqlRunner::statementCount() - before, quint64(3));
        for (const QString& uid : shown) {
            QCOMPARE(longRead.contextTokens(uid), shortRead.contextTokens(uid));
            QCOMPARE(longRead.attachmentCount(uid), shortRead.attachmentCount(uid));
        }
        QCOMPARE(longRead.contextTokens("T1").size(), 4);
        QCOMPARE(longRead.attachmentCount("T1"), 2);
        QCOMPARE(longRead.contextTokens("absent-7"), Tokens());
        for (const QString& project : { "P1", "P2", "INTERNAL REVIEW TODAY" }) {
            QVERIFY(longRead.projects().hasProject(project));
            QCOMPARE(longRead.projects().projectName(project), shortRead.projects().projectName(project));
        }
        // A list's id stored as a project (by an earlier version) reads as the Inbox.
        QCOMPARE(longRead.projects().projectName("INTERNAL REVIEW TODAY"), QStringLiteral("Inbox"));
        QCOMPARE(longRead.projects().projectName("absent-project-3"), QString());
    }

    // The tokens of one role follow each other in the order the database sorts their
    // names (code points on SQLite, beyond the 16-bit ones too), read for a short list or
    // from whole tables for a long one, whatever order the links were stored in.
    void tokensOfARoleInTheDatabasesOrder_data() { TestDatabase::addDriverColumn(); }
    void tokensOfARoleInTheDatabasesOrder()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(addProject(db, "P1", "Garden"));
        QVERIFY(addTask(db, "T1", "P1", "Cut the hedge"));
        const QStringList names { QStringLiteral("Zebra"), QStringLiteral("apple"), QStringLiteral("\u00c4pfel"),
                                  QStringLiteral("\U0001d4b3 math"), QStringLiteral("\uff46ull"),
                                  QStringLiteral("Apple"), QStringLiteral("\u00c9mile"), QStringLiteral("\u03a9") };
        for (int i = 0; i < names.size(); ++i) {
            const QString context = QStringLiteral("C%1").arg(i);
            QVERIFY(addContext(db, context, names.at(i)));
            QVERIFY(link(db, QStringLiteral("L%1").arg(i), "T1", context, i % 3 == 0 ? "R" : "C"));
        }
        QStringList expected;
        KySqlRows sorted = KySqlRunner(db).select(
            QStringLiteral("select cs.uid from nuitemcontext ic join nucontexts cs on cs.uid = ic.contextuid "
                           "order by ic.type desc, cs.subject"));
        while (sorted.next())
            expected << sorted.value(0).toString();
        QCOMPARE(expected.size(), names.size());

        QStringList longList { "T1" };
        for (int i = 0; longList.size() < 5000; ++i)
            longList << QStringLiteral("absent-%1").arg(i);
        for (const QStringList& tasks : { QStringList { "T1" }, longList }) {
            TaskRowDecorations read(db);
            QVERIFY(read.load(tasks, { "P1" }));
            QStringList shown;
            for (const QStringList& token : read.contextTokens("T1"))
                shown << token.at(0);
            QCOMPARE(shown, expected);
        }
    }

    // Uids travel inside a JSON text: quotes, backslashes, control and non-Latin characters
    // arrive as they are; a repeated uid is decorated once like any other.
    void uidsOfAnyTextAreFound_data() { TestDatabase::addDriverColumn(); }
    void uidsOfAnyTextAreFound()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(buildFixture(tdb.db()));
        const QStringList odd { QStringLiteral("say \"hi\""), QStringLiteral("back\\slash"),
                                QStringLiteral("tab\tand\nline"), QString::fromUtf8("Stra\u00dfe \u65e5\u672c") };
        int n = 0;
        for (const QString& uid : odd) {
            ++n;
            QVERIFY(addTask(tdb.db(), uid, "P1", uid));
            QVERIFY(link(tdb.db(), QStringLiteral("LO%1").arg(n), uid, "C2", ""));
            QVERIFY(attach(tdb.db(), QStringLiteral("AO%1").arg(n), uid));
        }
        TaskRowDecorations decorations(tdb.db());
        QVERIFY(decorations.load(QStringList(odd) << "T1" << odd.first() << QString(), { "P1" }));
        for (const QString& uid : odd) {
            QCOMPARE(decorations.contextTokens(uid), Tokens({ { "C2", "", "Bench" } }));
            QCOMPARE(decorations.attachmentCount(uid), 1);
        }
        QCOMPARE(decorations.attachmentCount("T1"), 2);
        QCOMPARE(decorations.contextTokens(QString()), Tokens());
    }

    // A list's project names read the same whether the list names a few projects (each
    // looked up), many rows of few projects, or most of the file's projects (the table
    // read whole, which also knows the projects no row holds).
    void projectNamesOfManyRows_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("projects");
        QTest::addColumn<bool>("knowsUnlisted");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("%s: a few projects", qPrintable(driver)) << driver << 60 << 6 << false;
            QTest::addRow("%s: many rows of few projects", qPrintable(driver)) << driver << 3000 << 6 << false;
            QTest::addRow("%s: most of the projects", qPrintable(driver)) << driver << 600 << 300 << true;
        }
    }
    void projectNamesOfManyRows()
    {
        QFETCH(int, rows);
        QFETCH(int, projects);
        QFETCH(bool, knowsUnlisted);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(buildFixture(db));
        QVERIFY(db.transaction());
        for (int i = 0; i < 300; ++i)
            QVERIFY(addProject(db, QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Many %1").arg(i)));
        QVERIFY(db.commit());
        // A context's uid and a list's id where a project's belongs, a project that is
        // not there, the Inbox and a stored project among the rows' projects.
        const QStringList odd { "C3", "INTERNAL REVIEW TODAY", "P404", "GLOBAL INBOX", "P2" };
        QStringList listed;
        for (int row = 0; row < rows; ++row) {
            listed << (row % 10 == 9 ? odd.at((row / 10) % odd.size())
                                     : QStringLiteral("M%1").arg(row % projects, 3, 10, QLatin1Char('0')));
        }
        TaskRowDecorations read(db);
        QVERIFY(read.load(QStringList(), listed));
        for (const QString& uid : odd + QStringList { "M000", QStringLiteral("M%1").arg(projects - 1, 3, 10, QLatin1Char('0')) }) {
            TaskRowDecorations alone(db);
            QVERIFY(alone.load(QStringList(), { uid }));
            QCOMPARE(read.projects().projectName(uid), alone.projects().projectName(uid));
            QCOMPARE(read.projects().shownProjectUID(uid), alone.projects().shownProjectUID(uid));
            QCOMPARE(read.projects().isStrayProject(uid), alone.projects().isStrayProject(uid));
        }
        QCOMPARE(read.projects().projectName("M000"), QStringLiteral("Many 0"));
        QVERIFY(read.projects().isStrayProject("C3"));
        QCOMPARE(read.projects().hasProject("P1"), knowsUnlisted);
        QCOMPARE(read.projects().projectName("P1"), knowsUnlisted ? QStringLiteral("Garden") : QString());
    }

    void projectNames_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("name");
        QTest::newRow("project") << "P1" << "Garden";
        // A list's id stored as a project (by an earlier version) reads as the Inbox.
        QTest::newRow("review list") << "INTERNAL REVIEW TODAY" << "Inbox";
        QTest::newRow("review list without a fixed name") << "INTERNAL REVIEW NEXT STEPS" << "Inbox";
        QTest::newRow("no such project") << "P404" << "";
        QTest::newRow("inbox") << "GLOBAL INBOX" << "*inbox*";
    }
    void projectNames()
    {
        QFETCH(QString, uid);
        QFETCH(QString, name);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QVERIFY(buildFixture(tdb.db()));
        TaskRowDecorations decorations(tdb.db());
        QVERIFY(decorations.load(QStringList(), { uid }));
        QVERIFY(decorations.projects().hasProject(uid));
        if (name == QLatin1String("*inbox*"))
            name = TestSql::value(tdb.db(), "select name from nuprojects where uid=?", { uid }).toString();
        QCOMPARE(decorations.projects().projectName(uid), name);
    }

    // A context's later links read what its first one read, for every role and for uids
    // and names past ASCII, in a short list and in one read through the whole tables.
    void repeatedContextsReadAlike_data() { TestDatabase::addDriverColumn(); }
    void repeatedContextsReadAlike()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(buildFixture(db));
        const QString cafeUid = QString::fromUtf8("C\xC3\xA9");
        const QString cafe = QString::fromUtf8("Caf\xC3\xA9");
        QVERIFY(addContext(db, cafeUid, cafe));
        const QStringList tasks { "T1", "T2", "T3" };
        int n = 0;
        for (const QString& task : tasks) {
            QVERIFY(TestSql::exec(db, "delete from nuitemcontext where itemuid=?", { task }));
            for (const auto& [context, type] : { std::pair<QString, QVariant> { "C1", "R" }, { "C2", "I" },
                                                 { cafeUid, "C" }, { "C3", "A" }, { "C1", "" },
                                                 { cafeUid, TestSql::nullText() } })
                QVERIFY(link(db, QStringLiteral("LR%1").arg(++n), task, context, type));
        }
        const Tokens expected { { "C1", "R", "Anna" }, { "C2", "I", "Bench" }, { cafeUid, "C", cafe },
                                { "C3", "A", "Car" }, { "C1", "", "Anna" }, { cafeUid, "", cafe } };
        QStringList longList = tasks;
        for (int i = 0; longList.size() < 5000; ++i)
            longList << QStringLiteral("absent-%1").arg(i);
        for (const QStringList& listed : { tasks, longList }) {
            TaskRowDecorations read(db);
            ListedAmong among(tasks);
            QVERIFY(read.load(listed, { "P1" }, &among));
            if (listed.size() == longList.size())
                QVERIFY(among.lookups() > 0);
            for (const QString& task : tasks)
                QCOMPARE(read.contextTokens(task), expected);
        }
    }

    // A list about as long as the link table finds its tasks' links and attachments in one
    // pass over the tables, through its row index: each task gets what a look-up of each
    // task gives, its own and not those of a task whose uid is alike (past ASCII, another
    // case, a longer or shorter uid, beyond what is compared as stored).
    void wholeTablesReadWhatEachTaskReads_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("alike");
        const QString x70(70, QLatin1Char('x'));
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toUtf8();
            QTest::newRow(d + ": uids past ASCII")
                << driver
                << QStringList { QString::fromUtf8("t\xC3\xA2" "che-1"), QString::fromUtf8("\xE4\xBB\xBB\xE5\x8A\xA1-7"),
                                 QString::fromUtf8("t\xF0\x9F\x98\x80") }
                << QStringList { "tache-1", QString::fromUtf8("\xE4\xBB\xBB\xE5\x8A\xA1-8"),
                                 QString::fromUtf8("t\xF0\x9F\x98\x81"), QString::fromUtf8("t\xC3\x82" "che-1") };
            QTest::newRow(d + ": uids that differ only in case")
                << driver << QStringList { "Task-A", "ab" } << QStringList { "task-a", "TASK-A", "AB", "aB" };
            QTest::newRow(d + ": uids that start others")
                << driver << QStringList { "p", "p12", "q-1" } << QStringList { "p1", "p123", "q", "q-10", "" };
            QTest::newRow(d + ": uids longer than a short read")
                << driver << QStringList { x70 + "1", x70 + QString::fromUtf8("\xC3\xA9") }
                << QStringList { x70 + "2", x70, x70 + "1x", x70 + "e" };
        }
    }
    void wholeTablesReadWhatEachTaskReads()
    {
        QFETCH(QStringList, listed);
        QFETCH(QStringList, alike);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(addProject(db, "P1", "Garden") && addProject(db, "P2", "Kitchen"));
        const QStringList names { "Anna", "Bench", "Car", "Desk", "Errand" };
        for (int c = 0; c < names.size(); ++c)
            QVERIFY(addContext(db, QStringLiteral("C%1").arg(c + 1), names.at(c)));
        // Two contexts of one uid: a link to it is a token of each.
        QVERIFY(addContext(db, "C6", "Grape") && addContext(db, "C6", "Fig"));
        // Enough rows that the list reads the whole tables; a link on every fifth.
        QStringList tasks;
        QVERIFY(db.transaction());
        for (int i = 0; i < 2100; ++i) {
            const QString uid = QStringLiteral("filler-%1").arg(i, 4, 10, QLatin1Char('0'));
            QVERIFY(addTask(db, uid, "P1", uid));
            if (i % 5 == 0)
                QVERIFY(link(db, QStringLiteral("LF%1").arg(i), uid, "C2", ""));
            tasks << uid;
        }
        // The tasks alike are not in the list; their links come first, the list's last,
        // so that the read's last rows are the list's.
        int n = 0;
        for (const QString& uid : alike) {
            QVERIFY(addTask(db, uid, "P2", uid));
            for (const auto& [context, type] : { std::pair<QString, QString> { "C4", "A" }, { "C5", "C" }, { "C1", "I" } })
                QVERIFY(link(db, QStringLiteral("LA%1").arg(++n), uid, context, type));
            QVERIFY(attach(db, QStringLiteral("AA%1").arg(n), uid));
        }
        QList<Tokens> expected;
        for (int i = 0; i < listed.size(); ++i) {
            const QString& uid = listed.at(i);
            QVERIFY(addTask(db, uid, "P1", uid));
            Tokens tokens { { "C1", "R", "Anna" }, { "C6", "C", "Fig" }, { "C6", "C", "Grape" }, { "C2", "", "Bench" } };
            QVERIFY(link(db, QStringLiteral("LL%1a").arg(i), uid, "C2", ""));
            QVERIFY(link(db, QStringLiteral("LL%1d").arg(i), uid, "C6", "C"));
            // A link to no context shows nothing.
            QVERIFY(link(db, QStringLiteral("LL%1e").arg(i), uid, "C9", "R"));
            if (i % 2 == 0) {
                QVERIFY(link(db, QStringLiteral("LL%1b").arg(i), uid, "C3", TestSql::nullText()));
                tokens << QStringList { "C3", "", "Car" };
            }
            QVERIFY(link(db, QStringLiteral("LL%1c").arg(i), uid, "C1", "R"));
            for (int a = 0; a <= i; ++a)
                QVERIFY(attach(db, QStringLiteral("AL%1-%2").arg(i).arg(a), uid));
            expected << tokens;
            tasks << uid;
        }
        QVERIFY(db.commit());

        const std::unique_ptr<ActionModel> model(openList(db, "P1"));
        QCOMPARE(model->rowCount(), tasks.size());
        Taskling* root = model->nodeForIndex(QModelIndex());
        // Owned by the model, as the model's own.
        auto* rows = new TaskRowIndex(model.get(), &root,
                                      [&model](const QModelIndex& index) { return model->nodeForIndex(index); });
        CountedRows counted(rows);
        TaskRowDecorations whole(db);
        QVERIFY(whole.load(tasks, { "P1" }, &counted));
        // The whole tables were read: each link of a context once (or once per context
        // row it joins) and each task with attachments once.
        const auto count = [&db](const QString& sql) {
            bool ok = false;
            const int n = KySqlRunner(db).value(sql, {}, &ok).toInt();
            return ok ? n : -1;
        };
        const int links = count("select count(*) from nuitemcontext ic where exists "
                                "(select 1 from nucontexts cs where cs.uid = ic.contextuid)");
        const int joined = count("select count(*) from nuitemcontext ic join nucontexts cs on cs.uid = ic.contextuid");
        const int owners = count("select count(distinct itemuid) from nuattachments");
        QVERIFY(links > 0 && joined > links && owners > 0);
        QVERIFY2(counted.lookups() >= links + owners && counted.lookups() <= joined + owners,
                 qPrintable(QStringLiteral("%1 look-ups").arg(counted.lookups())));

        TaskRowDecorations each(db);
        QVERIFY(each.load(tasks, { "P1" }));
        for (const QString& uid : std::as_const(tasks)) {
            QCOMPARE(whole.contextTokens(uid), each.contextTokens(uid));
            QCOMPARE(whole.attachmentCount(uid), each.attachmentCount(uid));
        }
        for (int i = 0; i < listed.size(); ++i) {
            QCOMPARE(whole.contextTokens(listed.at(i)), expected.at(i));
            QCOMPARE(whole.attachmentCount(listed.at(i)), i + 1);
            // The model's own load reads the same way.
            QCOMPARE(tokensOf(*model, listed.at(i)), expected.at(i));
            QCOMPARE(rowOf(*model, listed.at(i)).data(ActionModel::AttachmentCountRole).toInt(), i + 1);
        }
        for (const QString& uid : alike) {
            QCOMPARE(whole.contextTokens(uid), Tokens());
            QCOMPARE(whole.attachmentCount(uid), 0);
        }
    }

    // The tasks are looked up in text order, each once, without empties, whatever
    // start the uids share and wherever they differ; every one finds its links.
    void lookupsInTextOrder_data()
    {
        QTest::addColumn<QStringList>("uids");
        QTest::addColumn<QStringList>("bound");
        QTest::addColumn<QString>("driver");
        for (const QString driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toUtf8();
            QTest::newRow(d + ": a long shared start, repeats and an empty uid")
                << QStringList({"task-0000102", "task-0000012", "", "task-0000002", "task-0000012"})
                << QStringList({"task-0000002", "task-0000012", "task-0000102"}) << driver;
            QTest::newRow(d + ": equal for eight units past the shared start")
                << QStringList({"x12345678b", "x", "x12345678a", "x12345678"})
                << QStringList({"x", "x12345678", "x12345678a", "x12345678b"}) << driver;
            QTest::newRow(d + ": a uid before the longer ones it starts")
                << QStringList({"ab", "b", "abc", "a"}) << QStringList({"a", "ab", "abc", "b"}) << driver;
            QTest::newRow(d + ": units past Latin-1, surrogates among them")
                << QStringList({QString::fromUtf8("t\xEF\xBC\xA1"), QString::fromUtf8("t\xF0\x9F\x98\x80"),
                                QString::fromUtf8("t\xC3\xA9"), "tz"})
                << QStringList({"tz", QString::fromUtf8("t\xC3\xA9"), QString::fromUtf8("t\xF0\x9F\x98\x80"),
                                QString::fromUtf8("t\xEF\xBC\xA1")})
                << driver;
        }
    }
    void lookupsInTextOrder()
    {
        QFETCH(QStringList, uids);
        QFETCH(QStringList, bound);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(buildFixture(tdb.db()));
        const QList<TaskListStatement> reads = TaskRowDecorations::statements(tdb.db(), uids, {});
        QVERIFY(!reads.isEmpty());
        QCOMPARE(reads.first().values.size(), 1);
        QStringList read;
        for (const QJsonValue value : QJsonDocument::fromJson(reads.first().values.first().toString().toUtf8()).array())
            read << value.toString();
        QCOMPARE(read, bound);
        for (int i = 0; i < bound.size(); ++i) {
            QVERIFY(addTask(tdb.db(), bound.at(i), "P1", bound.at(i)));
            QVERIFY(link(tdb.db(), QStringLiteral("L-%1").arg(i), bound.at(i), "C3", "R"));
        }
        TaskRowDecorations decorations(tdb.db());
        QVERIFY(decorations.load(uids, {}));
        for (const QString& uid : bound)
            QCOMPARE(decorations.contextTokens(uid).size(), 1);
    }
};

MERIVON_TEST_MAIN(TestTaskRowRoles)
#include "tst_taskrowroles.moc"
