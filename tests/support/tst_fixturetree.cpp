/*
 * Checks that indented fixture text becomes the right database rows, and that the TestSql and
 * ModelTreeText helpers report what is really there. The database tests write a text through
 * MERIVON_FIXTURE or a FixtureTree, then read the tables back with plain SQL through TestSql.
 * Columns are joined into one string per row, so a single comparison covers values, nulls and row
 * order at once. Faulty texts and inserts refused by the database must both leave nothing behind.
 * Qt Test runs a test once for each row its _data function adds.
 */
#include "fixturetree.h"
#include "modeltreetext.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include <QStandardItemModel>

class TestFixtureTree : public QObject
{
    Q_OBJECT

private:
    // Every written row of a table as "uid | col | col ...", in the order written.
    static QStringList rows(QSqlDatabase db, const QString& table, const QString& columns)
    {
        // In SQL, joining text with NULL gives NULL, so one null column turns the whole row into
        // "<null>". Columns that may be null therefore need a coalesce in the columns argument.
        return TestSql::column(db, QStringLiteral("select uid || ' | ' || %1 from %2 order by id")
                                       .arg(columns, table));
    }

private slots:
    // Qt Test calls init() before each run of a test function, once per data row and not just once
    // per function.
    void init() { TestEnvironment::clearSettings(); }

    void treeLandsWithParentsAndValues_data() { TestDatabase::addDriverColumn(); }
    void treeLandsWithParentsAndValues()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        // Indentation sets the parent, and the name doubles as the uid unless uid= gives another:
        // Home is stored as pH, Weed as Weed. Words without an equals sign, such as flagged, are
        // flags. The links name contexts that come only further down, so references to later lines
        // have to work.
        MERIVON_FIXTURE(db, R"(
            project Home  uid=pH task_priority=3 level=2
              project Garden  flagged
                task Weed
              task Buy milk  priority=3 review=2026-01-05 flagged repeat=w01
                task Find shop  completed
                  task Ask Bob's friend  review=2026-01-06T09:30 comment='' location=null
                link cPhone  role=R
                link cDesk  uid=L9 role=''
                attachment a1 type=URL link=https://example.org/a?b=c
              link cDesk
            # contexts, one of them deleted
            context Phone  uid=cPhone
              context Desk  uid=cDesk deleted
            task Loose  project='GLOBAL INBOX' deleted end=2026-02-01T08:00:15
            row nuitempredecessors uid=r1 itemuid=Weed predecessoruid='Buy milk'
        )");

        // A project's default priority goes into its integer column as a number.
        QCOMPARE(TestSql::value(db, "select task_priority + 1 from nuprojects where uid='pH'").toInt(), 4);
        // The where clause keeps any other projects in the table out of the comparison. Home has
        // no flag and Garden no level, and coalesce lets the test pass whether such a column holds
        // null or 0.
        QCOMPARE(TestSql::column(db, "select uid || '<' || coalesce(super_uid, '-') || ' ' || coalesce(flagged, 0) || ' '"
                                     " || coalesce(protectionlevel, 0) from nuprojects where uid in ('pH', 'Garden')"
                                     " order by id"),
                 QStringList({ "pH<- 0 2", "Garden<pH 1 0" }));
        // A task takes its project from the nearest project above it, however deep it lies: Ask
        // Bob's friend is three tasks down and still in pH. super_uid names the task directly
        // above and is null right below a project. Loose stands at the top, so its project comes
        // from the attribute.
        QCOMPARE(TestSql::column(db, "select uid || ' in ' || coalesce(nuprojects_uid, '-') || ' below '"
                                     " || coalesce(super_uid, '-') from nuitems order by id"),
                 QStringList({ "Weed in Garden below -", "Buy milk in pH below -", "Find shop in pH below Buy milk",
                               "Ask Bob's friend in pH below Find shop", "Loose in GLOBAL INBOX below -" }));
        // Weed sets none of these columns, so its 1 and 0 are what a task gets by default. A date
        // without a time is stored as midnight, one without seconds gets :00, and the bare word
        // completed stores a fixed time, which keeps the expected text the same on every run.
        QCOMPARE(rows(db, "nuitems", "priority || ' ' || flagged || ' ' || coalesce(review_dt, '-') || ' '"
                                     " || coalesce(repeat, '-') || ' ' || coalesce(completed_dt, '-')"
                                     " || ' ' || coalesce(deleted_flag, 0) || ' ' || coalesce(end_dt, '-')"),
                 QStringList({ "Weed | 1 0 - - - 0 -",
                               "Buy milk | 3 1 2026-01-05 00:00:00 +0000 w01 - 0 -",
                               "Find shop | 1 0 - - 2026-01-01 10:00:00 +0000 0 -",
                               "Ask Bob's friend | 1 0 2026-01-06 09:30:00 +0000 - - 0 -",
                               "Loose | 1 0 - - - 1 2026-02-01 08:00:15 +0000" }));
        // Quoted empty text and null stay apart.
        QCOMPARE(TestSql::column(db, "select coalesce(comment, '<null>') || '/' || coalesce(location, '<null>')"
                                     " from nuitems where uid=?", { "Ask Bob's friend" }),
                 QStringList({ "/<null>" }));

        // The deleted flag marks only its own line: Desk gets 1 and keeps its parent, while Phone
        // above it stays 0.
        QCOMPARE(rows(db, "nucontexts", "subject || ' ' || coalesce(super_uid, '-') || ' ' || coalesce(deleted_flag, 0)"),
                 QStringList({ "cPhone | Phone - 0", "cDesk | Desk cPhone 1" }));
        // role= lands in the type column, and role='' is stored as empty text, which is why the L9
        // line ends in a space. Links are counted through the whole text, named ones too: cPhone
        // is link-1, L9 uses up the second number and the link below Home becomes link-3.
        QCOMPARE(rows(db, "nuitemcontext", "itemuid || ' ' || contextuid || ' ' || coalesce(type, '<null>')"),
                 QStringList({ "link-1 | Buy milk cPhone R", "L9 | Buy milk cDesk " }));
        // The same kind of line goes to another table when its parent is a project. No role was
        // given here, so type is null and not empty.
        QCOMPARE(rows(db, "nuprojectcontext", "projectuid || ' ' || contextuid || ' ' || coalesce(type, '<null>')"),
                 QStringList({ "link-3 | pH cDesk <null>" }));
        // The link value has an equals sign of its own, so the attribute must be split at the
        // first one only.
        QCOMPARE(rows(db, "nuattachments", "itemuid || ' ' || att_type || ' ' || link"),
                 QStringList({ "a1 | Buy milk URL https://example.org/a?b=c" }));
        // A row line names its table outright and takes the columns as attributes. The quotes let
        // predecessoruid hold the space in Buy milk.
        QCOMPARE(rows(db, "nuitempredecessors", "itemuid || ' ' || predecessoruid"),
                 QStringList({ "r1 | Weed Buy milk" }));
        // Fixture rows are no changes of the program's own.
        QCOMPARE(TestSql::changeLog(db), QStringList());

        // A quoted name keeps its spaces and apostrophes; a quoted value is text even where it looks like a number.
        MERIVON_FIXTURE(db, "task ' it''s  \"q\" '  uid=q priority=7 comment='3'");
        // A doubled apostrophe inside quotes stands for one, and the two spaces inside the quotes
        // do not start the attributes as they would outside.
        QCOMPARE(TestSql::value(db, "select name from nuitems where uid='q'").toString(), QStringLiteral(" it's  \"q\" "));
        QCOMPARE(TestSql::value(db, "select priority from nuitems where uid='q'").toInt(), 7);
        QCOMPARE(TestSql::value(db, "select comment from nuitems where uid='q'"), QVariant(QStringLiteral("3")));
        // An apostrophe inside a word is part of it.
        MERIVON_FIXTURE(db, "project Bob's  uid=it's comment=a'b");
        // This uid contains an apostrophe, so it is bound; written between quotes in the SQL it
        // would end the text early.
        QCOMPARE(TestSql::value(db, "select name || '/' || comment from nuprojects where uid=?", { "it's" }).toString(),
                 QStringLiteral("Bob's/a'b"));
    }

    void defaultsAndLaterAdditions_data() { TestDatabase::addDriverColumn(); }
    void defaultsAndLaterAdditions()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        // One tree object takes all the texts of this test, since defaults and the uids already
        // used must carry over from one add() to the next.
        FixtureTree tree(db);
        QVERIFY2(tree.add(R"(
            defaults task  name=task deleted_flag=0
            project P
              task t1
              task t2  deleted level=3
        )"), qPrintable(tree.errorText()));
        // A second text may hang rows below uids of the first by attribute only.
        QVERIFY2(tree.add("task t3  project=P parent=t1"), qPrintable(tree.errorText()));
        // The defaults line gives every task the name "task", while the uid still comes from the
        // task's own line. The deleted flag on t2 wins over the default 0. t3 shows that the
        // defaults reach into the second text and that parent= fills super_uid.
        QCOMPARE(TestSql::column(db, "select uid || ' ' || name || ' ' || deleted_flag || ' ' || coalesce(protectionlevel, 0)"
                                     " || ' ' || coalesce(super_uid, '-') from nuitems order by id"),
                 QStringList({ "t1 task 0 0 -", "t2 task 1 3 -", "t3 task 0 0 t1" }));
        // A uid written by an earlier text is refused.
        QVERIFY(!tree.add("task t1  project=P"));
        QVERIFY2(tree.errorText().contains(QStringLiteral("used twice")), qPrintable(tree.errorText()));
    }

    void faultsWriteNothing_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Each fault is tried on each driver. The driver is part of the row name, so names stay
        // distinct and a failure shows which database it came from.
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toLatin1();
            QTest::newRow(d + " unknown column") << driver << "project P\n  task T  colour=red" << "no column \"colour\"";
            QTest::newRow(d + " unknown kind") << driver << "project P\n  item T" << "unknown kind";
            QTest::newRow(d + " unknown flag") << driver << "project P\n  task T  urgent" << "unknown flag";
            // Names may hold single spaces, as Buy milk does, so only two spaces can tell where
            // the attributes begin.
            QTest::newRow(d + " one space before attributes") << driver << "project P\n  task T priority=2" << "two spaces";
            QTest::newRow(d + " context below task") << driver << "task T\n  context C" << "link";
            QTest::newRow(d + " link at the top") << driver << "project P\nlink C" << "below a task";
            // Without uid= the name is the uid, so repeating the name T repeats the uid.
            QTest::newRow(d + " task uid twice") << driver << "project P\n  task T\n  task T" << "used twice";
            QTest::newRow(d + " open quote") << driver << "project P\n  task 'T" << "quote";
            QTest::newRow(d + " tabs") << driver << "project P\n\ttask T" << "tabs";
            QTest::newRow(d + " no table") << driver << "project P\nrow nowhere uid=x" << "table";
        }
    }
    void faultsWriteNothing()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        // Projects are counted before and after because the table need not start empty. The count
        // must not move even where a valid project line comes ahead of the faulty one.
        const int projects = TestSql::value(db, "select count(*) from nuprojects").toInt();
        FixtureTree tree(db);
        QVERIFY(!tree.add(text));
        QVERIFY2(tree.errorText().contains(message), qPrintable(tree.errorText()));
        // Besides its own wording, each message must say which line of the text is at fault.
        QVERIFY2(tree.errorText().contains(QStringLiteral("line ")), qPrintable(tree.errorText()));
        QCOMPARE(TestSql::value(db, "select count(*) from nuprojects").toInt(), projects);
        QCOMPARE(TestSql::value(db, "select count(*) from nuitems").toInt(), 0);
    }

    void refusedInsertRollsBack_data() { TestDatabase::addDriverColumn(); }
    void refusedInsertRollsBack()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(TestSql::refuseWrites(db, QStringLiteral("nucontexts")));
        QString error;
        QVERIFY(!FixtureTree::write(db, "project P\n  task T\ncontext C", &error));
        QVERIFY2(error.contains(QStringLiteral("line 3")), qPrintable(error));
        QCOMPARE(TestSql::value(db, "select count(*) from nuitems").toInt(), 0);
        QCOMPARE(TestSql::value(db, "select count(*) from nuprojects where uid='P'").toInt(), 0);
    }

    void changeLogAndColumnHelpers_data() { TestDatabase::addDriverColumn(); }
    void changeLogAndColumnHelpers()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QCOMPARE(tdb.driver(), TestDatabase::currentDriver());
        QVERIFY(TestSql::exec(db, "insert into nusynclog (uid, changetype, tablename) values (?, ?, ?), (?, ?, ?)",
                              { "a", "INSERT", "nuitems", "b'c", "DELETE", "nucontexts" }));
        // The insert lists uid first, but an entry puts the change type first: "a", "INSERT",
        // "nuitems" reads back as "INSERT nuitems a".
        QCOMPARE(TestSql::changeLog(db), QStringList({ TestSql::logEntry("INSERT", "nuitems", "a"), "DELETE nucontexts b'c" }));
        QVERIFY(TestSql::clearChangeLog(db));
        QCOMPARE(TestSql::changeLog(db), QStringList());
        QVERIFY(TestSql::insertRow(db, "nucontexts", { { "uid", "x" }, { "super_uid", TestSql::nullText() } }));
        // The schema has no such column, so insertRow() returns before any SQL runs. The next
        // check confirms it: x is the only row, and its null parent reads as "<null>".
        QVERIFY(!TestSql::insertRow(db, "nucontexts", { { "uid", "y" }, { "nothing", 1 } }));
        QCOMPARE(TestSql::column(db, "select super_uid from nucontexts order by id"), QStringList({ "<null>" }));
        // Refused writes stop updates and deletes too.
        QVERIFY(TestSql::refuseWrites(db, "nucontexts"));
        // The row x added above is needed here: the refusing triggers fire per row, so on an empty
        // table both statements would succeed.
        QVERIFY(!TestSql::exec(db, "update nucontexts set subject=?", { "s" }));
        QVERIFY(!TestSql::exec(db, "delete from nucontexts where uid=?", { "x" }));
        QCOMPARE(TestSql::value(db, "select count(*) from nucontexts").toInt(), 1);
    }

    void printsTreesAsIndentedText()
    {
        QStandardItemModel model;
        auto* alpha = new QStandardItem(QStringLiteral("Alpha"));
        alpha->appendRow({ new QStandardItem(QStringLiteral("Child")), new QStandardItem(QStringLiteral("1")) });
        // Grandchild has no second cell at all, while Beta gets an empty one. Both must print as
        // an empty column.
        alpha->child(0)->appendRow(new QStandardItem(QStringLiteral("Grandchild")));
        model.appendRow({ alpha, new QStandardItem(QStringLiteral("2")) });
        model.appendRow({ new QStandardItem(QStringLiteral("Beta")), new QStandardItem() });

        // Without a column list only the first column is printed, so the 1 and 2 do not appear.
        QCOMPARE(ModelTreeText::print(model), QStringLiteral("Alpha\n  Child\n    Grandchild\nBeta"));
        QCOMPARE(ModelTreeText::print(model, { 0, 1 }), ModelTreeText::block(R"(
            Alpha | 2
              Child | 1
                Grandchild | 
            Beta | 
        )"));
        // Columns print in the order given, and printing starts at the children of the given
        // index, here Alpha. The indentation goes before the first printed column, so the empty
        // cell of Grandchild leaves two spaces and then the separator.
        QCOMPARE(ModelTreeText::print(model, { 1, 0 }, model.index(0, 0)), QStringLiteral("1 | Child\n   | Grandchild"));
        QCOMPARE(ModelTreeText::print(QStandardItemModel()), QString());
        // Common indentation goes, deeper lines keep their extra spaces.
        QCOMPARE(ModelTreeText::block("\n    a\n      b\n\n    c\n  "), QStringLiteral("a\n  b\n\nc"));
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included here for
// Q_OBJECT to link.
MERIVON_TEST_MAIN(TestFixtureTree)
#include "tst_fixturetree.moc"
