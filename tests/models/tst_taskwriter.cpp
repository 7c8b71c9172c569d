/*
 * Drives the task writer, the context links and the attachment store straight against a database,
 * with no model in between. Each test writes the same small tree, builds the three objects on one
 * connection, calls them and then reads the tables back with plain SQL. Failures inside a command
 * are provoked by triggers, which must be created after the tree is written because the tree
 * itself contains rows they refuse. What is checked is the order of a walk, the refusal of unknown
 * fields, and that a command of several writes leaves either its full result or nothing.
 */
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/taskattachmentstore.h"
#include "models/taskcontextlinks.h"
#include "models/taskwriter.h"
#include "storage/kyclock.h"
#include "storage/kydberrornotifier.h"
#include "storage/kysqlrunner.h"
#include "storage/kywritebatch.h"

#include <QSignalSpy>

namespace {

// The select has to yield a single number; a value that cannot be read as one comes out as 0.
int count(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    return TestSql::value(db, sql, values).toInt();
}

// A trigger that refuses the rows of one table that match a condition on the new row.
bool refuseRows(QSqlDatabase db, const QString& driver, const QString& event, const QString& table,
                const QString& condition)
{
    // SQLite trigger names are unique in the whole database, so the event is part of the name: one
    // test creates refuse_insert and refuse_update side by side. The condition is pasted in as SQL
    // and refers to the row as new.
    if (driver == QLatin1String("sqlite"))
        return TestSql::exec(db, QStringLiteral("create trigger refuse_%1 before %1 on %2 when %3 "
                                                "begin select raise(abort, 'refused by test'); end")
                                     .arg(event, table, condition));
    // PostgreSQL needs a function for the trigger to call. "Or replace" lets this run twice in one
    // database, and the fixed trigger name may repeat because such names are unique per table.
    // Both drivers raise the same text, which the test looks for.
    return TestSql::exec(db, QStringLiteral("create or replace function refuse_rows() returns trigger "
                                            "language plpgsql as $$ begin raise exception 'refused by test'; "
                                            "end $$"))
        && TestSql::exec(db, QStringLiteral("create trigger refuse_rows before %1 on %2 for each row when (%3) "
                                            "execute function refuse_rows()")
                                 .arg(event, table, condition));
}

} // namespace

// The task writer and the context links on their own, below the model.
class TestTaskWriter : public QObject
{
    Q_OBJECT

private:
    // The order matters. Zinc stands before Ash although Z sorts after A, and C2 stands between C1
    // and C3, so that a refusal of C2 comes when another link has already been written.
    const QString kTree = QStringLiteral(
        "project Garden  uid=P\n"
        "  task Tools  uid=T\n"
        "    task Zinc  uid=Z\n"
        "      task Zinc one  uid=Z1\n"
        "    task Ash  uid=A\n"
        "  task Template  uid=X\n"
        "    link C1\n"
        "    link C2  role=R\n"
        "    link C3\n"
        "  link C1\n"
        "  link C2  role=R\n"
        "context One  uid=C1\n"
        "context Two  uid=C2\n"
        "context Three  uid=C3\n");

private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 3, 10), QTime(14, 30), Qt::UTC));
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    // Depth first in stored order, not in uid order: Zinc and its sub-task before Ash.
    void descendantsKeepStoredOrder_data() { TestDatabase::addDriverColumn(); }
    void descendantsKeepStoredOrder()
    {
        MERIVON_TEST_DATABASE(tdb);
        QString error;
        QVERIFY2(FixtureTree::write(tdb.db(), kTree, &error), qPrintable(error));
        // The writer is given the links and the attachment store, so these are declared first and
        // are destroyed after it.
        TaskContextLinks links(tdb.db());
        TaskAttachmentStore attachments(tdb.db());
        TaskWriter writer(tdb.db(), links, attachments);
        // From T the walk goes to Z, down to Z1 and then back up to A; sorted by uid, A would come
        // first. The start is not part of the result, and an empty or unknown uid gives an empty
        // list.
        QCOMPARE(writer.descendants(QStringLiteral("T")), QStringList({ "Z", "Z1", "A" }));
        QCOMPARE(writer.descendants(QStringLiteral("Z")), QStringList({ "Z1" }));
        QCOMPARE(writer.descendants(QString()), QStringList());
        QCOMPARE(writer.descendants(QStringLiteral("nobody")), QStringList());
    }

    // A field that is no column of the task table never reaches the database.
    void unknownFieldIsRefused_data() { TestDatabase::addDriverColumn(); }
    void unknownFieldIsRefused()
    {
        MERIVON_TEST_DATABASE(tdb);
        QString error;
        QVERIFY2(FixtureTree::write(tdb.db(), kTree, &error), qPrintable(error));
        TaskContextLinks links(tdb.db());
        TaskAttachmentStore attachments(tdb.db());
        TaskWriter writer(tdb.db(), links, attachments);
        // Comparing the statement count shows that the names were turned down before any SQL ran,
        // not by an error from the database.
        const quint64 before = KySqlRunner::statementCount();
        // Pasted into an update, this text would set two columns. The next call differs from a
        // real column just by its capital letter, which SQL would accept, so names must match
        // exactly.
        QVERIFY(!writer.writeField(QStringLiteral("T"), KySeenRow::Live, QStringLiteral("name = 'x', comment"),
                                   QStringLiteral("y")));
        QVERIFY(!writer.writeField(QStringLiteral("T"), KySeenRow::Live, QStringLiteral("Name"), QStringLiteral("y")));
        QCOMPARE(KySqlRunner::statementCount(), before);
        // The apostrophe in the value must arrive as an ordinary character, without ending the SQL
        // text early.
        QVERIFY(writer.writeField(QStringLiteral("T"), KySeenRow::Live, QStringLiteral("name"), QStringLiteral("Tools'")));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select name from nuitems where uid='T'")).toString(),
                 QStringLiteral("Tools'"));
    }

    // Commands that write several rows: one refused row and none of them stays, nor any log row.
    void severalRowsAllOrNothing_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("command");
        for (const QString& driver : TestDatabase::drivers()) {
            for (const char* command : { "delete three", "copy template", "template contexts", "project defaults",
                                         "new task" })
                QTest::newRow(qPrintable(driver + QLatin1Char(' ') + QLatin1String(command)))
                    << driver << QString::fromLatin1(command);
        }
    }
    void severalRowsAllOrNothing()
    {
        QFETCH(QString, driver);
        QFETCH(QString, command);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QString error;
        // N is added without links of its own, as the target for the commands that copy links.
        QVERIFY2(FixtureTree::write(db, kTree + QStringLiteral("task New  uid=N  project=P\n"), &error),
                 qPrintable(error));
        // The second link (context C2) and the update of task Z are refused.
        QVERIFY(refuseRows(db, driver, QStringLiteral("insert"), QStringLiteral("nuitemcontext"),
                           QStringLiteral("new.contextuid = 'C2'")));
        // Z is the second of the three tasks deleted below, so T has already been marked when the
        // refusal comes.
        QVERIFY(refuseRows(db, driver, QStringLiteral("update"), QStringLiteral("nuitems"),
                           QStringLiteral("new.uid = 'Z'")));
        TaskContextLinks links(db);
        TaskAttachmentStore attachments(db);
        TaskWriter writer(db, links, attachments);
        // The counts are taken after the setup and before the command, so any row the command
        // leaves behind makes a difference.
        const int tasks = count(db, QStringLiteral("select count(*) from nuitems"));
        const int linkRows = count(db, QStringLiteral("select count(*) from nuitemcontext"));
        QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);

        if (command == QLatin1String("delete three")) {
            // As the list deletes its rows: in one batch.
            KyWriteBatch batch(db);
            bool deleted = batch.isOpen();
            // The && stops at the first failure: T is marked, Z is refused and A is not tried. The
            // writer's last error is therefore still the one about Z.
            for (const char* uid : { "T", "Z", "A" })
                deleted = deleted && writer.markDeleted(QString::fromLatin1(uid), KySeenRow::Live);
            QVERIFY(!deleted);
            QVERIFY(!batch.commit());
            QVERIFY2(writer.lastErrorText().contains(QStringLiteral("refused by test")),
                     qPrintable(writer.lastErrorText()));
        } else if (command == QLatin1String("copy template")) {
            QVariantList copied;
            // An empty uid means that no copy was made. The list of copied values must stay empty
            // too, so that a caller does not show a task that was undone.
            QCOMPARE(writer.copy(QStringLiteral("X"), &copied), QString());
            QVERIFY(copied.isEmpty());
        } else if (command == QLatin1String("template contexts")) {
            // Both ways of copying the template's links come to C2, and each must fail as a whole.
            QVERIFY(!links.addFromTemplate(QStringLiteral("X"), QStringLiteral("N"), QStringLiteral("R")));
            QVERIFY(!links.copyOnePerContext(QStringLiteral("X"), QStringLiteral("N")));
        } else if (command == QLatin1String("project defaults")) {
            QVERIFY(!links.addProjectDefaults(QStringLiteral("P"), QStringLiteral("N")));
        } else {
            TaskWriter::NewTask task;
            // P has C2 among its default contexts, so the new task fails at its links. The task
            // row and the attachment for its web link must then go as well.
            task.projectUID = QStringLiteral("P");
            task.name = QStringLiteral("Fresh");
            task.type = task.priority = task.level = QStringLiteral("0");
            task.link = QStringLiteral("https://example.org");
            QCOMPARE(writer.insert(task), QString());
            QCOMPARE(count(db, QStringLiteral("select count(*) from nuattachments")), 0);
        }
        // At least one, not exactly one, because the "template contexts" case makes two refused
        // calls.
        QVERIFY(failed.count() >= 1);
        QVERIFY(failed.first().first().toString().contains(QStringLiteral("refused by test")));
        QCOMPARE(count(db, QStringLiteral("select count(*) from nuitems")), tasks);
        // In the "delete three" case this shows that the mark already set on T was undone.
        QCOMPARE(count(db, QStringLiteral("select count(*) from nuitems where deleted_flag=1")), 0);
        QCOMPARE(count(db, QStringLiteral("select count(*) from nuitemcontext")), linkRows);
        QCOMPARE(count(db, QStringLiteral("select count(*) from nusynclog")), 0);
    }
};

MERIVON_TEST_MAIN(TestTaskWriter)
#include "tst_taskwriter.moc"
