// TEST_TIMEOUT: 300
#include <QAbstractItemModelTester>
#include <QtTest>

#include "models/contextmodel.h"
#include "models/projectmodel.h"
#include "modeltreetext.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

namespace {

// Looks the connection up by name on each call, so it has to be registered under MASTER before any
// helper here runs; for an unknown name Qt returns an invalid database.
QSqlDatabase master()
{
    return QSqlDatabase::database(QStringLiteral("MASTER"));
}

// Rows as "uid>parent" into nuprojects or nucontexts, named after their uid
// in upper case; "uid>" stores NULL, "uid>''" the empty text.
bool addRows(const QString& table, const QStringList& links)
{
    QSqlDatabase db = master();
    const QString nameColumn = table == QLatin1String("nuprojects") ? QStringLiteral("name") : QStringLiteral("subject");
    // One transaction for the whole list: a failed insert rolls back the rows before it, so a test
    // never goes on with half a tree.
    db.transaction();
    for (const QString& link : links) {
        const QString uid = link.section(QLatin1Char('>'), 0, 0);
        // Everything after the first '>' is the parent: "a>c" stores uid a below c, and "plain>"
        // gives an empty text, which becomes NULL in the next step.
        const QString parent = link.section(QLatin1Char('>'), 1);
        QVariant parentValue = parent.isEmpty() ? TestSql::nullText() : QVariant(parent);
        // The two quotes stand for a parent that is empty but not NULL. The QLatin1String("")
        // matters here, as a default-constructed QString is null and would be bound as NULL.
        if (parent == QLatin1String("''"))
            parentValue = QString(QLatin1String(""));
        // Table and column names can't be bound as values, so they are put into the text; uid,
        // name and parent are bound.
        if (!TestSql::exec(db, QStringLiteral("insert into %1 (uid, %2, super_uid) values (?, ?, ?)").arg(table, nameColumn),
                           { uid, uid.toUpper(), parentValue })) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

QModelIndex header(const QAbstractItemModel& model, int row)
{
    return model.index(row, 0);
}

// A chain n0 > n1 > ... of the given length; the uids sort in chain order.
QStringList chain(int length)
{
    QStringList links;
    for (int i = 0; i < length; ++i) {
        // Each link names the child first: chain(3) gives "n00000>", "n00001>n00000",
        // "n00002>n00001". Padding to five digits keeps text order equal to number order.
        links << QStringLiteral("n%1>").arg(i, 5, 10, QLatin1Char('0'))
                + (i == 0 ? QString() : QStringLiteral("n%1").arg(i - 1, 5, 10, QLatin1Char('0')));
    }
    return links;
}

} // namespace

// Checks how stored parent links become trees. Each test opens its own database, writes rows
// through addRows and only then builds the models, which read the same rows as a nested tree
// (ProjectModel) or as a flat list with levels (ContextModel). In the tree, top-level row 1 holds
// the projects and row 2 the contexts. Later changes made by SQL are checked after an explicit
// reload.
class TestProjectTrees : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }

    void storedCyclesShowOnce_data() { TestDatabase::addDriverColumn(); }

    // Cycles a sync can leave behind: each shows once, below its lowest uid,
    // with the rows that hang below any member.
    void storedCyclesShowOnce()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        // a, b and c form a ring: a is below c, c below b, b below a. As the lowest uid, a becomes
        // the top row and its own link to c is not followed, which leaves B below A and C below B.
        // "self" is a ring of one.
        const QStringList links = { "plain>", "c>b", "a>c", "b>a", "below>b", "self>self", "selfchild>self" };
        QVERIFY(addRows(QStringLiteral("nuprojects"), links));
        QVERIFY(addRows(QStringLiteral("nucontexts"), links));

        ProjectModel model(tdb.db(), QString(), QString(), 0);
        // Stays attached until the test ends, so the reloads further down are checked for
        // consistent model signals too.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString expected = ModelTreeText::block(R"(
            A
              B
                BELOW
                C
            PLAIN
            SELF
              SELFCHILD
        )");
        QCOMPARE(ModelTreeText::print(model, { 0 }, header(model, 1)), expected);
        QCOMPARE(ModelTreeText::print(model, { 0 }, header(model, 2)), expected);

        // Reloads and the context list follow the same rule.
        model.reloadProjects();
        model.reloadContexts();
        QCOMPARE(ModelTreeText::print(model, { 0 }, header(model, 1)), expected);
        QCOMPARE(ModelTreeText::print(model, { 0 }, header(model, 2)), expected);

        ContextModel contexts(tdb.db(), QString(), QString(), nullptr, ContextModel::ItemContexts);
        QAbstractItemModelTester contextTester(&contexts, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList rows;
        for (int row = 0; row < contexts.rowCount(); ++row) {
            const QModelIndex index = contexts.index(row, 0);
            // The context list is flat, so nesting shows only in the level: "2 C" is a row two
            // steps below its top row.
            rows << index.data(ContextModel::LevelRole).toString() + QLatin1Char(' ') + index.data().toString();
        }
        QCOMPARE(rows, QStringList({ "0 A", "1 B", "2 BELOW", "2 C", "0 PLAIN", "0 SELF", "1 SELFCHILD" }));
    }

    void contextsWithEmptyParentAreTopLevel_data() { TestDatabase::addDriverColumn(); }

    void contextsWithEmptyParentAreTopLevel()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        // Three forms of "no parent": empty text, NULL, and "0", which is no uid in the table.
        // "under>empty" refers to the row whose uid is the word empty.
        QVERIFY(addRows(QStringLiteral("nucontexts"), { "empty>''", "none>", "zero>0", "under>empty" }));
        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QCOMPARE(ModelTreeText::print(model, { 0 }, header(model, 2)), ModelTreeText::block(R"(
            EMPTY
              UNDER
            NONE
            ZERO
        )"));
        ContextModel contexts(tdb.db(), QString(), QString(), nullptr, ContextModel::ItemContexts);
        QStringList rows;
        for (int row = 0; row < contexts.rowCount(); ++row) {
            const QModelIndex index = contexts.index(row, 0);
            rows << index.data(ContextModel::LevelRole).toString() + QLatin1Char(' ') + index.data().toString();
        }
        QCOMPARE(rows, QStringList({ "0 EMPTY", "1 UNDER", "0 NONE", "0 ZERO" }));
    }

    void deepChainsLoadAndWalk_data() { TestDatabase::addDriverColumn(); }

    // Thousands of nested rows load and walk without recursion.
    void deepChainsLoadAndWalk()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        const int depth = 4000;
        QVERIFY(addRows(QStringLiteral("nuprojects"), chain(depth)));
        QVERIFY(addRows(QStringLiteral("nucontexts"), chain(depth)));

        ProjectModel model(tdb.db(), QString(), QString(), 0);
        for (int branch : { 1, 2 }) {
            QModelIndex index = header(model, branch);
            int levels = 0;
            // Goes down while there is exactly one child. The count starts at the header, so
            // n00000 is level 1 and n03999 level 4000.
            while (model.rowCount(index) == 1) {
                index = model.index(0, 0, index);
                ++levels;
            }
            QCOMPARE(levels, depth);
            // The loop would also stop at a row with several children; this makes sure it ended at
            // a leaf.
            QCOMPARE(model.rowCount(index), 0);
            QCOMPARE(index.siblingAtColumn(2).data().toString(), QStringLiteral("n%1").arg(depth - 1, 5, 10, QLatin1Char('0')));
        }
        // The uids written out from here on are those of depth 4000 and have to change with it.
        const QModelIndex tip = model.indexForUID(QStringLiteral("n03999"));
        QVERIFY(tip.isValid());
        QCOMPARE(model.parent(tip).siblingAtColumn(2).data().toString(), QStringLiteral("n03998"));

        QStringList expected;
        // Starts at 1 because the uid asked about is not part of its own list; the rest is
        // expected from the top down.
        for (int i = 1; i < depth; ++i)
            expected << QStringLiteral("n%1").arg(i, 5, 10, QLatin1Char('0'));
        QCOMPARE(model.getSubprojectUIDListForProjectUID(QStringLiteral("n00000")), expected);
        QCOMPARE(model.getSubcontextUIDListForContextUID(QStringLiteral("n00000")), expected);
        QVERIFY(model.isProjectUIDSuperOfProjectUID(QStringLiteral("n00000"), QStringLiteral("n03999")));
        // Moving the top project below its own last descendant would close a ring, so the move has
        // to be refused.
        QVERIFY(!model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("n00000"), QStringLiteral("n03999")));

        ContextModel contexts(tdb.db(), QString(), QString(), nullptr, ContextModel::ItemContexts);
        QCOMPARE(contexts.rowCount(), depth);
        // Levels count from 0 here, so the last of 4000 rows has level 3999.
        QCOMPARE(contexts.index(depth - 1, 0).data(ContextModel::LevelRole).toInt(), depth - 1);

        // Closing the chain into a cycle keeps every row, now below the lowest uid.
        QVERIFY(TestSql::exec(master(), QStringLiteral("update nuprojects set super_uid='n03999' where uid='n00000'")));
        model.reloadProjects();
        QCOMPARE(model.index(0, 2, header(model, 1)).data().toString(), QStringLiteral("n00000"));
        // The same list as before the ring was closed: the walk ends at n03999 and doesn't add
        // n00000 again.
        QCOMPARE(model.getSubprojectUIDListForProjectUID(QStringLiteral("n00000")), expected);
    }
};

MERIVON_TEST_MAIN(TestProjectTrees)
#include "tst_projecttrees.moc"
