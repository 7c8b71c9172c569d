// The library and the open task lists follow every committed write through the
// change feed: the rows of the projects and contexts a changed task left or
// joined are counted again, and no other; a task's list rows are read again, and
// a task now above the list's level leaves it.
#include "fixturetree.h"
#include "modelundertest.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "models/taskcontextlinks.h"
#include "storage/kysqlrunner.h"
#include "storage/kyundorecord.h"
#include "storage/kywritebatch.h"

#include <QSignalSpy>

Q_DECLARE_METATYPE(KyUndoRecord)

namespace {

const char* const kFixture = R"(
project Kitchen  uid=pK
  task Dishes  uid=K1
    link cPhone
  task Oven  uid=K2
  task Fridge  uid=K3
project Garden  uid=pG
  task Hedge  uid=G1
project Attic  uid=pA
  task Boxes  uid=A1
context Phone  uid=cPhone
context Desk  uid=cDesk
task Note  uid=I1  project='GLOBAL INBOX'
  link cDesk
)";

int count(ProjectModel& library, const QString& uid)
{
    return library.indexForUID(uid).siblingAtColumn(ProjectItem::CountColumn).data().toInt();
}

QStringList shownUids(ActionModel* model)
{
    QStringList uids;
    for (int row = 0; row < model->rowCount(); ++row)
        uids << model->index(row, KyTaskColumns::ColUid).data().toString();
    return uids;
}

bool writeTask(const QString& sql, const QVariantList& values, const QString& uid)
{
    return KySqlRunner().write(sql, values, QStringLiteral("UPDATE"), QStringLiteral("nuitems"), uid);
}

} // namespace

class TestModelsFollowChanges : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }

    // Each write recounts the rows its task left and joined; a row no task of
    // the write touches keeps what it showed (a change behind the statement path).
    void libraryCountsFollowTheTouchedRows_data() { TestDatabase::addDriverColumn(); }
    void libraryCountsFollowTheTouchedRows()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        ProjectModel library(tdb.db(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&library, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(count(library, "pK"), 3);
        QCOMPARE(count(library, "GLOBAL INBOX"), 1);
        // Stale on purpose: only a touched row may change it.
        QVERIFY(TestSql::exec(tdb.db(), "update nuitems set completed_dt='2026-01-01 10:00:00 +0000' where uid='A1'"));

        // Moved out of a project into the Inbox, with its context.
        QVERIFY(writeTask("update nuitems set nuprojects_uid=? where uid=?", { "GLOBAL INBOX", "K1" }, "K1"));
        QCOMPARE(count(library, "pK"), 2);
        QCOMPARE(count(library, "GLOBAL INBOX"), 2);
        QCOMPARE(count(library, "cPhone"), 1);
        QCOMPARE(count(library, "pA"), 1);

        // Linked to another context: that context, not the task's project alone.
        QVERIFY(TaskContextLinks(tdb.db()).add(QStringLiteral("cDesk"), QStringLiteral("K2"), QString(), KySeenRow::Live));
        QCOMPARE(count(library, "cDesk"), 2);

        // Raised above the unlocked level: counted nowhere.
        QVERIFY(writeTask("update nuitems set protectionlevel=? where uid=?", { 3, "K1" }, "K1"));
        QCOMPARE(count(library, "GLOBAL INBOX"), 1);
        QCOMPARE(count(library, "cPhone"), 0);
        QVERIFY(writeTask("update nuitems set protectionlevel=? where uid=?", { 2, "K2" }, "K2"));
        QCOMPARE(count(library, "pK"), 1);
        QCOMPARE(count(library, "cDesk"), 1);

        // A rolled-back write leaves every count as it was.
        KySqlRunner runner;
        QVERIFY(!runner.transaction([&] {
            return writeTask("update nuitems set nuprojects_uid=? where uid=?", { "pG", "K3" }, "K3") && false;
        }));
        QCOMPARE(count(library, "pK"), 1);
        QCOMPARE(count(library, "pG"), 1);
        // The untouched row is still as it was read.
        QCOMPARE(count(library, "pA"), 1);
    }

    // Many rows in one transaction: counted once, after the commit, all of them right.
    void aBatchRecountsEveryRowItTouched_data() { TestDatabase::addDriverColumn(); }
    void aBatchRecountsEveryRowItTouched()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        QString more = QStringLiteral("project Many  uid=pM\n");
        for (int i = 0; i < 30; ++i)
            more += QStringLiteral("context C%1  uid=c%1\n").arg(i);
        MERIVON_FIXTURE(tdb.db(), more);
        ProjectModel library(tdb.db(), QString(), QString(), 0);
        QSignalSpy changed(&library, &QAbstractItemModel::dataChanged);
        KySqlRunner runner;
        TaskContextLinks links(tdb.db());
        QVERIFY(runner.transaction([&] {
            for (int i = 0; i < 30; ++i) {
                if (!links.add(QStringLiteral("c%1").arg(i), QStringLiteral("G1"), QString(), KySeenRow::Live))
                    return false;
            }
            return writeTask("update nuitems set nuprojects_uid=? where uid=?", { "pM", "G1" }, "G1")
                && changed.isEmpty();
        }));
        QVERIFY(!changed.isEmpty());
        QCOMPARE(count(library, "pG"), 0);
        QCOMPARE(count(library, "pM"), 1);
        for (int i = 0; i < 30; ++i)
            QCOMPARE(count(library, QStringLiteral("c%1").arg(i)), 1);
        QCOMPARE(count(library, "pK"), 3);
    }

    // A touched row may be counted only when its count is next read; whatever writes
    // came first, and whether or not it was read between them, it then shows what a
    // fresh count gives, and each write tells the views which rows to paint again.
    void touchedRowsShowAFreshCount_data()
    {
        QTest::addColumn<QString>("driver");
        // Each write: task uid, column, value ("null" for none).
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<bool>("readBetween");
        const QList<QPair<const char*, QStringList>> cases = {
            { "a completion", { "K1 completed_dt 2026-03-25 10:00:00 +0000" } },
            { "completed and open again",
              { "K1 completed_dt 2026-03-25 10:00:00 +0000", "K1 completed_dt null" } },
            { "two completions in a project and a context",
              { "K1 completed_dt 2026-03-25 10:00:00 +0000", "I1 completed_dt 2026-03-25 10:00:00 +0000",
                "K2 completed_dt 2026-03-25 10:01:00 +0000" } },
            { "moved, then completed",
              { "K1 nuprojects_uid pG", "K1 completed_dt 2026-03-25 10:00:00 +0000" } },
            { "raised above the level, then lowered", { "I1 protectionlevel 3", "I1 protectionlevel null" } },
        };
        for (const QString& driver : TestDatabase::drivers()) {
            for (const auto& [name, writes] : cases) {
                QTest::addRow("%s, %s, read at the end", qPrintable(driver), name) << driver << writes << false;
                QTest::addRow("%s, %s, read after each", qPrintable(driver), name) << driver << writes << true;
            }
        }
    }
    void touchedRowsShowAFreshCount()
    {
        QFETCH(QStringList, writes);
        QFETCH(bool, readBetween);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        ProjectModel library(tdb.db(), QString(), QString(), 0);
        const QStringList rows = { "pK", "pG", "pA", "GLOBAL INBOX", "cPhone", "cDesk" };
        const auto shownAndFresh = [&] {
            QStringList shown;
            QStringList fresh;
            for (const QString& uid : rows) {
                const QModelIndex row = library.indexForUID(uid);
                shown << uid + QLatin1Char('=') + row.siblingAtColumn(ProjectItem::CountColumn).data().toString();
                const bool context = row.siblingAtColumn(ProjectItem::TypeColumn).data().toString() == QLatin1String("C");
                fresh << uid + QLatin1Char('=')
                        + (context ? ProjectModel::countItemsForContext(uid, 0) : ProjectModel::countItemsForProject(uid, 0));
            }
            return qMakePair(shown, fresh);
        };
        QSignalSpy changed(&library, &QAbstractItemModel::dataChanged);
        QSet<QString> touched;
        for (const QString& write : std::as_const(writes)) {
            const QStringList parts = write.split(QLatin1Char(' '));
            const QString uid = parts.at(0);
            const QString value = parts.mid(2).join(QLatin1Char(' '));
            const QString project = TestSql::value(tdb.db(), "select nuprojects_uid from nuitems where uid=?", { uid }).toString();
            touched << project << TestSql::value(tdb.db(), "select contextuid from nuitemcontext where itemuid=?", { uid }).toString();
            QVERIFY(writeTask(QStringLiteral("update nuitems set %1=? where uid=?").arg(parts.at(1)),
                              { value == QLatin1String("null") ? QVariant(QMetaType::fromType<QString>()) : QVariant(value), uid },
                              uid));
            touched << TestSql::value(tdb.db(), "select nuprojects_uid from nuitems where uid=?", { uid }).toString();
            if (readBetween) {
                const auto [shown, fresh] = shownAndFresh();
                QCOMPARE(shown, fresh);
            }
        }
        // Every row the writes touched was announced, none other.
        QSet<QString> announced;
        for (const QList<QVariant>& signal : std::as_const(changed)) {
            const QModelIndex first = signal.at(0).toModelIndex();
            QCOMPARE(first, signal.at(1).toModelIndex().siblingAtColumn(first.column()));
            announced << first.siblingAtColumn(ProjectItem::UidColumn).data().toString();
        }
        touched.remove(QString());
        QCOMPARE(announced, touched);
        const auto [shown, fresh] = shownAndFresh();
        QCOMPARE(shown, fresh);
    }

    // The open list: a changed task is read again in place; set above the
    // list's level, its row leaves at once (when the event loop turns).
    void openListsFollowTheirTasks_data() { TestDatabase::addDriverColumn(); }
    void openListsFollowTheirTasks()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        // ModelUnderTest shows levels up to 5.
        ModelUnderTest m(tdb.db(), QStringLiteral("pK"));
        QCOMPARE(shownUids(m.model.get()), QStringList({ "K1", "K2", "K3" }));

        QVERIFY(writeTask("update nuitems set name=?, protectionlevel=? where uid=?", { "Dishes soon", 5, "K1" }, "K1"));
        QCOMPARE(m->indexForUID(QStringLiteral("K1")).data().toString(), QStringLiteral("Dishes soon"));

        // Through the model's own field write, as the in-place editor commits it.
        const QModelIndex level = m->indexForUID(QStringLiteral("K2")).siblingAtColumn(KyTaskColumns::ColProtectionLevel);
        QVERIFY(m->setData(level, 6));
        QTRY_COMPARE(shownUids(m.model.get()), QStringList({ "K1", "K3" }));
        QVERIFY(writeTask("update nuitems set protectionlevel=? where uid=?", { 7, "K3" }, "K3"));
        QTRY_COMPARE(shownUids(m.model.get()), QStringList{ "K1" });
        QCOMPARE(m->indexForUID(QStringLiteral("K1")).data().toString(), QStringLiteral("Dishes soon"));

        // A task lowered again before the loop turned stays.
        QVERIFY(writeTask("update nuitems set protectionlevel=? where uid=?", { 9, "K1" }, "K1"));
        QVERIFY(writeTask("update nuitems set protectionlevel=null where uid=?", { "K1" }, "K1"));
        QCoreApplication::processEvents();
        QCOMPARE(shownUids(m.model.get()), QStringList{ "K1" });
        // Rows stay in the database as they were written.
        QCOMPARE(TestSql::value(tdb.db(), "select protectionlevel from nuitems where uid='K2'").toInt(), 6);
    }

    // The model's own field write shows in its row only as stored: a write that the
    // caller's batch takes back leaves the row as it was, and a write the batch keeps
    // shows once it is committed, in every list that holds the task.
    void ownWritesShowWhenStored_data() { TestDatabase::addDriverColumn(); }
    void ownWritesShowWhenStored()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        ModelUnderTest m(tdb.db(), QStringLiteral("pK"));
        ModelUnderTest other(tdb.db(), QStringLiteral("pK"));
        const QModelIndex name = m->indexForUID(QStringLiteral("K2"));
        {
            KyWriteBatch batch(tdb.db());
            QVERIFY(batch.isOpen());
            QVERIFY(m->setData(name, QStringLiteral("Oven, taken back")));
            batch.rollback();
        }
        QCOMPARE(name.data().toString(), QStringLiteral("Oven"));
        QCOMPARE(TestSql::value(tdb.db(), "select name from nuitems where uid='K2'").toString(), QStringLiteral("Oven"));

        QSignalSpy changed(m.model.get(), &QAbstractItemModel::dataChanged);
        {
            KyWriteBatch batch(tdb.db());
            QVERIFY(batch.isOpen());
            QVERIFY(m->setData(name, QStringLiteral("Oven, kept")));
            QVERIFY(batch.commit());
        }
        QCOMPARE(name.data().toString(), QStringLiteral("Oven, kept"));
        QCOMPARE(other->indexForUID(QStringLiteral("K2")).data().toString(), QStringLiteral("Oven, kept"));
        bool announced = false;
        for (const QList<QVariant>& args : changed) {
            const QModelIndex first = args.at(0).toModelIndex();
            const QModelIndex last = args.at(1).toModelIndex();
            announced = announced || (first.row() == name.row() && first.column() <= 0 && last.column() >= 0);
        }
        QVERIFY(announced);
    }

    // A review date or a completion written through a field is one undo step once it
    // is stored; inside a caller's batch (a new task's first values) it is the caller's.
    void fieldWritesOfferTheirUndoStep_data() { TestDatabase::addDriverColumn(); }
    void fieldWritesOfferTheirUndoStep()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        ModelUnderTest m(tdb.db(), QStringLiteral("pK"));
        QSignalSpy steps(m.model.get(), &ActionModel::undoableChange);
        const QModelIndex review = m->indexForUID(QStringLiteral("K3")).siblingAtColumn(KyTaskColumns::ColReviewDt);
        const QString date = QStringLiteral("2026-12-20 08:00:00 +0000");

        QVERIFY(m->setData(review, date));
        QCOMPARE(steps.count(), 1);
        const KyUndoRecord step = steps.at(0).at(0).value<KyUndoRecord>();
        QCOMPARE(step.type(), KyUndoRecord::Type::ReviewDateChanged);
        QCOMPARE(step.dateChanges().size(), 1);
        QCOMPARE(step.dateChanges().at(0).taskUid, QStringLiteral("K3"));
        QVERIFY(step.dateChanges().at(0).before.isNull());
        QCOMPARE(step.dateChanges().at(0).after.toString(), date);
        // The same date again changes nothing, and so is no step.
        QVERIFY(m->setData(review, date));
        QCOMPARE(steps.count(), 1);

        const QModelIndex completed = review.siblingAtColumn(KyTaskColumns::ColCompletedDt);
        {
            KyWriteBatch batch(tdb.db());
            QVERIFY(m->setData(review, QVariant(QMetaType::fromType<QString>())));
            QVERIFY(m->setData(completed, QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC)));
            QVERIFY(batch.commit());
        }
        QCOMPARE(steps.count(), 1);
        QVERIFY(review.data().isNull());
        QCOMPARE(completed.data().toString(), QStringLiteral("2026-12-01 09:00:00 +0000"));
    }
};

MERIVON_TEST_MAIN(TestModelsFollowChanges)
#include "tst_modelsfollowchanges.moc"
