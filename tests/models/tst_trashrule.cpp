// A task's deleted flag as other programs and sync partners write it: NULL, 0 and
// empty text are live, any other value is in the Trash. Every list, count and command
// follows that one rule, so each task is reachable in the live lists or in the Trash,
// and the stored value stays as it was.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/projectcounts.h"
#include "models/projectmodel.h"
#include "models/projecttrash.h"
#include "models/tasklistloader.h"
#include "models/tasklistparams.h"
#include "storage/kyclock.h"
#include "storage/kydaybounds.h"
#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"
#include "storage/kytrashrule.h"

namespace {

const QDateTime kNow(QDate(2026, 3, 25), QTime(10, 0));

TaskListParams list(const QString& uid, TaskListParams::Kind kind = TaskListParams::Kind::ProjectList)
{
    TaskListParams params;
    params.listUID = uid;
    params.kind = kind;
    return params;
}

// Review Next Steps over today.
TaskListParams today()
{
    TaskListParams params = list(QString(KyListIds::ReviewNextSteps));
    params.windowStart = KyDayBounds::start(kNow.date());
    params.windowEnd = KyDayBounds::end(kNow.date());
    params.windowEndExclusive = true;
    return params;
}

// The row of the task anywhere in the model's tree; invalid when it shows nowhere.
QModelIndex rowOf(const QAbstractItemModel& model, const QString& uid, const QModelIndex& parent = QModelIndex())
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.siblingAtColumn(KyTaskColumns::ColUid).data().toString() == uid)
            return index;
        const QModelIndex below = rowOf(model, uid, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

bool lists(QSqlDatabase db, const TaskListParams& params, const QString& uid)
{
    ActionModel model(db, params);
    return rowOf(model, uid).isValid();
}

// The stored flag as text, "<null>" for NULL.
QString storedFlag(QSqlDatabase db, const QString& uid)
{
    return TestSql::column(db, QStringLiteral("select deleted_flag from nuitems where uid=?"), { uid }).value(0);
}

} // namespace

class TestTrashRule : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        KyClock::setFixedDateTime(kNow);
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void flags_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("flag");   // the fixture's value
        QTest::addColumn<bool>("trashed");
        for (const QString& driver : TestDatabase::drivers()) {
            const auto row = [&](const char* name, const char* flag, bool trashed) {
                QTest::addRow("%s: %s", qPrintable(driver), name) << driver << QString::fromLatin1(flag) << trashed;
            };
            row("NULL", "null", false);
            row("0", "0", false);
            row("1", "1", true);
            row("2, as a sync partner sends it", "2", true);
            row("-1", "-1", true);
        }
        // Only SQLite keeps text in the integer column.
        QTest::newRow("sqlite: empty text") << "sqlite" << "''" << false;
        QTest::newRow("sqlite: other text") << "sqlite" << "'gone'" << true;
    }

    // The lists that show live tasks, the Trash, and the C++ rule on the value as read.
    void everyTaskShowsOnce_data() { flags_data(); }
    void everyTaskShowsOnce()
    {
        QFETCH(QString, flag);
        QFETCH(bool, trashed);
        MERIVON_TEST_DATABASE(tdb);
        const QString before = writeFixture(tdb.db(), flag);

        TaskListParams search = list(QString(KyListIds::ReviewEverything));
        search.searchText = QStringLiteral("probe");
        TaskListParams subtasks = list(QStringLiteral("pH"));
        subtasks.parentUID = QStringLiteral("tParent");
        const QList<QPair<QString, TaskListParams>> liveLists = {
            { QStringLiteral("tProbe"), list(QStringLiteral("pH")) },
            { QStringLiteral("tChild"), list(QStringLiteral("pH")) },
            { QStringLiteral("tChild"), subtasks },
            { QStringLiteral("tProbe"), list(QString(KyListIds::ReviewEverything)) },
            { QStringLiteral("tChild"), list(QString(KyListIds::ReviewEverything)) },
            { QStringLiteral("tProbe"), today() },
            { QStringLiteral("tProbe"), list(QStringLiteral("cP"), TaskListParams::Kind::ContextList) },
            { QStringLiteral("tProbe"), search },
            { QStringLiteral("tChild"), search },
        };
        for (const auto& [uid, params] : liveLists) {
            QVERIFY2(lists(tdb.db(), params, uid) == !trashed,
                     qPrintable(QStringLiteral("%1 in %2 (parent %3, search %4)")
                                    .arg(uid, params.listUID, params.parentUID, params.searchText)));
        }
        ActionModel trash(tdb.db(), list(QString(KyListIds::Deleted)));
        QCOMPARE(rowOf(trash, QStringLiteral("tProbe")).isValid(), trashed);
        QCOMPARE(rowOf(trash, QStringLiteral("tChild")).isValid(), trashed);

        // The value as a row holds it and as the database hands it back.
        ActionModel shown(tdb.db(), list(trashed ? QString(KyListIds::Deleted) : QStringLiteral("pH")));
        const QModelIndex row = rowOf(shown, QStringLiteral("tProbe"));
        QVERIFY(row.isValid());
        QCOMPARE(KyTrashRule::isTrashed(row.siblingAtColumn(KyTaskColumns::ColDeletedFlag).data(Qt::EditRole)),
                 trashed);
        QCOMPARE(KyTrashRule::isTrashed(
                     TestSql::value(tdb.db(), QStringLiteral("select deleted_flag from nuitems where uid='tProbe'"))),
                 trashed);
        QCOMPARE(storedFlag(tdb.db(), QStringLiteral("tProbe")), before);
    }

    // The library's counts, the badge's Inbox count and the date bar's counts take the
    // live tasks the lists show.
    void countsAgreeWithTheLists_data() { flags_data(); }
    void countsAgreeWithTheLists()
    {
        QFETCH(QString, flag);
        QFETCH(bool, trashed);
        MERIVON_TEST_DATABASE(tdb);
        writeFixture(tdb.db(), flag);
        MERIVON_FIXTURE(tdb.db(),
                        QStringLiteral("task Inbox probe  uid=tInbox  project='GLOBAL INBOX'  deleted_flag=%1\n").arg(flag));
        const int probe = trashed ? 0 : 1;

        const ProjectCounts counts { KySqlRunner(tdb.db()) };
        // tParent, and tProbe and tChild while they are live.
        QCOMPARE(counts.projectCount(QStringLiteral("pH"), 0), QString::number(1 + 2 * probe));
        QCOMPARE(counts.projectCount(QString(KyListIds::Inbox), 0), QString::number(probe));
        bool ok = false;
        QCOMPARE(counts.perProject(0, &ok).value(QStringLiteral("pH")), 1 + 2 * probe);
        QVERIFY(ok);
        QCOMPARE(counts.contextCount(QStringLiteral("cP"), 0), QString::number(probe));
        QCOMPARE(counts.perContext(0, {}, QString(), &ok).value(QStringLiteral("cP")), probe);
        QVERIFY(ok);
        QCOMPARE(TaskListLoader(tdb.db()).count(today()), probe);
    }

    // Delete takes a live task into the Trash, Restore brings a trashed one back, and
    // Empty Trash removes what the Trash shows and nothing else.
    void commandsReachTheTask_data() { flags_data(); }
    void commandsReachTheTask()
    {
        QFETCH(QString, flag);
        QFETCH(bool, trashed);
        MERIVON_TEST_DATABASE(tdb);
        writeFixture(tdb.db(), flag);
        const QString uid = QStringLiteral("tProbe");
        {
            ActionModel model(tdb.db(), list(trashed ? QString(KyListIds::Deleted) : QStringLiteral("pH")));
            bool changed = false;
            QVERIFY(trashed ? model.undeleteItem(uid) : model.checkAndMarkAsDeleted(uid, &changed));
            QVERIFY(trashed || changed);
        }
        QCOMPARE(lists(tdb.db(), list(QStringLiteral("pH")), uid), trashed);
        QCOMPARE(lists(tdb.db(), list(QString(KyListIds::Deleted)), uid), !trashed);

        // Back as it came, then the Trash emptied.
        MERIVON_FIXTURE(tdb.db(), QStringLiteral("row nuitems  uid=tAgain  name=Again  nuprojects_uid=pH  "
                                                 "deleted_flag=%1\n").arg(flag));
        QVERIFY(ProjectTrash(KySqlRunner(tdb.db()), 0).emptyTrash());
        const QStringList kept = TestSql::column(tdb.db(), QStringLiteral("select uid from nuitems order by uid"));
        QCOMPARE(kept.contains(QStringLiteral("tAgain")), !trashed);
        QCOMPARE(kept.contains(uid), trashed);
        QVERIFY(kept.contains(QStringLiteral("tParent")));
    }

private:
    // Project Home with an open parent task, the probe (reviewed today, linked to a
    // context) and the probe's live sub-task, both probes with the flag given. Answers
    // the probe's stored flag.
    static QString writeFixture(QSqlDatabase db, const QString& flag)
    {
        const QString fixture = QStringLiteral("context Phone  uid=cP\n"
                                               "project Home  uid=pH\n"
                                               "  task Parent  uid=tParent\n"
                                               "    task Child probe  uid=tChild  deleted_flag=%1\n"
                                               "  task The probe  uid=tProbe  review=2026-03-25T12:00  deleted_flag=%1\n"
                                               "    link cP\n")
                                    .arg(flag);
        QString error;
        if (!FixtureTree::write(db, fixture, &error))
            qWarning() << error;
        return storedFlag(db, QStringLiteral("tProbe"));
    }
};

MERIVON_TEST_MAIN(TestTrashRule)
#include "tst_trashrule.moc"
