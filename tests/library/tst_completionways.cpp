// Every way of completing a task follows one rule: the check box, a drop on the
// library's Completed row, Auto-Complete and Redo. A task completed by another program
// meanwhile keeps the time it was given there, a sub-task completed earlier keeps its
// time, a sub-task in the Trash stays open (a later restore brings it back open), and
// none of them gets a change-log row. A drop of a task with sub-tasks is one write: all
// or nothing, one undo step.
#include "fixturetree.h"
#include "otherconnection.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/kyundohistory.h"
#include "models/projectmodel.h"
#include "storage/kyclock.h"
#include "storage/undoredoobject.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kydragpayload.h"

#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>

#include <memory>

namespace {

const QDateTime kNow(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC);
const QString kNowStored = QStringLiteral("2026-12-16 09:00:00 +0000");
// What the other program stored.
const QString kElsewhere = QStringLiteral("2026-12-10 08:00:00 +0000");

const char* const kFixture = R"(
project Home  uid=pH
  task Parent  uid=tParent
    task Open part  uid=tOpen
      task Earlier part  uid=tEarlier  completed=2026-01-02T08:00
      task Trashed part  uid=tTrashed  deleted
project Garden  uid=pG
)";

QString field(QSqlDatabase db, const QString& column, const QString& uid)
{
    const QVariant value = TestSql::value(db, QStringLiteral("select %1 from nuitems where uid=?").arg(column), { uid });
    return value.isNull() ? QStringLiteral("<null>") : value.toString();
}

// The library beside the task pane, as the main window has them.
struct Library
{
    explicit Library(QSqlDatabase db)
        : dock(db)
        , pane(db)
    {
        dock.resize(300, 900);
        dock.show();
        pane.resize(600, 500);
        pane.show();
        dock.setActionTreeWidget(pane.actionTreeWidget());
        pane.reloadItemsBySelection(QStringLiteral("pH"), true, TaskListParams::Kind::ProjectList, 0, 0);
    }
    NuProjectTreeWidget* tree() { return dock.projectTreeWidget(); }
    NuActionTreeWidget* tasks() { return pane.actionTreeWidget(); }
    QModelIndex taskRow(const QString& uid) { return pane.actionModel()->indexForUID(uid); }

    // A task dragged onto a library row and dropped there, as the platform delivers it.
    bool dropTask(const QString& uid, const QString& rowUID)
    {
        std::unique_ptr<QMimeData> mime(KyDragPayload::forTask(uid, QStringLiteral("pH"), uid));
        const QPoint at = tree()->visualRect(dock.projectModel()->indexForUID(rowUID)).center();
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(at, offered, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &enter);
        QDragMoveEvent move(at, offered, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &move);
        if (!move.isAccepted())
            return false;
        QDropEvent drop(at, offered, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &drop);
        return drop.isAccepted() && drop.dropAction() == Qt::MoveAction;
    }

    NuProjectDockWidget dock;
    NuActionDockWidget pane;
};

QList<KyUndoRecord> records(const QSignalSpy& spy)
{
    QList<KyUndoRecord> result;
    for (const QList<QVariant>& arguments : spy)
        result << arguments.first().value<UndoRedoObject*>()->record();
    return result;
}

// Another program completes the task at its own time.
bool completeElsewhere(const TestDatabase& tdb, const QString& uid)
{
    OtherConnection other(tdb, QStringLiteral("elsewhere"));
    return other.isOpen()
        && TestSql::exec(other.db(), QStringLiteral("update nuitems set completed_dt=? where uid=?"), { kElsewhere, uid });
}

} // namespace

class TestCompletionWays : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<UndoRedoObject*>(); }
    void init()
    {
        TestEnvironment::clearSettings();
        KyClock::setFixedDateTime(kNow.toLocalTime());
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void oneRuleForEveryWay_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("situation");
        for (const QString& driver : TestDatabase::drivers()) {
            for (const char* way : { "check box", "drop on Completed", "Auto-Complete", "Redo" }) {
                for (const char* situation :
                     { "completed meanwhile", "sub-task in the Trash", "sub-task completed earlier" })
                    QTest::addRow("%s %s, %s", qPrintable(driver), way, situation)
                        << driver << QString::fromLatin1(way) << QString::fromLatin1(situation);
            }
        }
    }

    void oneRuleForEveryWay()
    {
        QFETCH(QString, way);
        QFETCH(QString, situation);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Library library(tdb.db());
        QSignalSpy dropped(&library.dock, &NuProjectDockWidget::undoableActionTriggered);
        QSignalSpy checked(library.tasks(), &NuActionTreeWidget::undoableActionTriggered);
        QVERIFY(library.taskRow(QStringLiteral("tOpen")).isValid());

        // The task whose completion must stay as it is, and the task the action completes.
        const bool meanwhile = situation == QLatin1String("completed meanwhile");
        const QString subject = meanwhile                                          ? QStringLiteral("tOpen")
            : situation == QLatin1String("sub-task in the Trash") ? QStringLiteral("tTrashed")
                                                                  : QStringLiteral("tEarlier");
        const QString acted = way == QLatin1String("check box") ? QStringLiteral("tOpen") : QStringLiteral("tParent");

        KyUndoHistory history;
        if (way == QLatin1String("Redo")) {
            // The drop, taken back: what is redone is the drop on Completed.
            QVERIFY(library.dropTask(QStringLiteral("tParent"), QStringLiteral("GLOBAL COMPLETED")));
            QCOMPARE(dropped.count(), 1);
            QVERIFY(history.push(records(dropped).constFirst()));
            QCOMPARE(history.undo().outcome, KyUndoHistory::Outcome::Replayed);
            QCOMPARE(field(tdb.db(), "completed_dt", QStringLiteral("tParent")), QStringLiteral("<null>"));
        }
        if (meanwhile)
            QVERIFY(completeElsewhere(tdb, subject));
        const QString kept = field(tdb.db(), "completed_dt", subject);
        QCOMPARE(kept, meanwhile ? kElsewhere
                                 : subject == QLatin1String("tTrashed") ? QStringLiteral("<null>")
                                                                        : QStringLiteral("2026-01-02 08:00:00 +0000"));
        QVERIFY(TestSql::clearChangeLog(tdb.db()));

        if (way == QLatin1String("check box")) {
            library.tasks()->toggleCompletedForIndex(library.taskRow(acted));
        } else if (way == QLatin1String("Auto-Complete")) {
            library.tasks()->completeItemAtIndex(library.taskRow(acted), true);
        } else if (way == QLatin1String("drop on Completed")) {
            QVERIFY(library.dropTask(acted, QStringLiteral("GLOBAL COMPLETED")));
            QCOMPARE(dropped.count(), 1);
        } else {
            QCOMPARE(history.redo().outcome, KyUndoHistory::Outcome::Replayed);
        }

        // The rule kept what was stored, and wrote nothing for it.
        QCOMPARE(field(tdb.db(), "completed_dt", subject), kept);
        QVERIFY2(!TestSql::changeLog(tdb.db()).contains(TestSql::logEntry("UPDATE", "nuitems", subject)),
                 qPrintable(TestSql::changeLog(tdb.db()).join(QLatin1Char(','))));
        // The action itself took effect.
        if (acted != subject)
            QCOMPARE(field(tdb.db(), "completed_dt", acted), kNowStored);
        QCOMPARE(field(tdb.db(), "deleted_flag", QStringLiteral("tTrashed")), QStringLiteral("1"));
        // No undo step the action made names what was kept.
        const QList<KyUndoRecord> made = way == QLatin1String("Redo") ? history.undoStack()
                                                                       : records(checked) + records(dropped);
        QVERIFY(!made.isEmpty() || acted == subject);
        for (const KyUndoRecord& step : made) {
            QVERIFY(step.itemUID() != subject || step.type() != KyUndoRecord::Type::CompletionChanged);
            for (const KyUndoRecord::MovedTask& moved : step.movedTasks())
                QVERIFY(moved.taskUid != subject);
        }

        if (way == QLatin1String("Redo")) {
            // Taken back once more: the drop's own completions go, what was kept stays.
            QCOMPARE(history.undo().outcome, KyUndoHistory::Outcome::Replayed);
            QCOMPARE(field(tdb.db(), "completed_dt", QStringLiteral("tParent")), QStringLiteral("<null>"));
            QCOMPARE(field(tdb.db(), "completed_dt", subject), kept);
        }
    }

    // The task and its sub-tasks move in one write: refused half-way, nothing moved and
    // no undo step; taken, one undo step takes the whole branch back.
    void aDropWithSubtasksIsOneWrite_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("target");
        for (const QString& driver : TestDatabase::drivers()) {
            for (const char* target : { "pG", "GLOBAL COMPLETED", "GLOBAL DELETED" })
                QTest::addRow("%s %s", qPrintable(driver), target) << driver << QString::fromLatin1(target);
        }
    }

    void aDropWithSubtasksIsOneWrite()
    {
        QFETCH(QString, driver);
        QFETCH(QString, target);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Library library(tdb.db());
        QSignalSpy dropped(&library.dock, &NuProjectDockWidget::undoableActionTriggered);
        const QString branch = QStringLiteral("select uid, nuprojects_uid, super_uid, deleted_flag, completed_dt "
                                              "from nuitems where uid in ('tParent','tOpen','tEarlier','tTrashed') "
                                              "order by uid");
        const QList<QVariantList> before = TestSql::rows(tdb.db(), branch);
        QVERIFY(TestSql::clearChangeLog(tdb.db()));

        // A task below the dragged one refuses its write.
        const bool sqlite = driver == QLatin1String("sqlite");
        if (sqlite) {
            QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("create trigger refuse_one before update on nuitems "
                                                           "when old.uid='tOpen' begin select raise(abort, 'refused'); "
                                                           "end")));
        } else {
            QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("create or replace function refuse_one() returns trigger as "
                                                           "$$ begin if old.uid = 'tOpen' then raise exception "
                                                           "'refused'; end if; return new; end $$ language plpgsql")));
            QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("create trigger refuse_one before update on nuitems for "
                                                           "each row execute function refuse_one()")));
        }
        QVERIFY(!library.dropTask(QStringLiteral("tParent"), target));
        QCOMPARE(TestSql::rows(tdb.db(), branch), before);
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
        QCOMPARE(dropped.count(), 0);

        QVERIFY(TestSql::exec(tdb.db(), sqlite ? QStringLiteral("drop trigger refuse_one")
                                               : QStringLiteral("drop trigger refuse_one on nuitems")));
        QVERIFY(library.dropTask(QStringLiteral("tParent"), target));
        QCOMPARE(dropped.count(), 1);
        QVERIFY(TestSql::rows(tdb.db(), branch) != before);
        KyUndoHistory history;
        QVERIFY(history.push(records(dropped).constFirst()));
        QCOMPARE(history.undo().outcome, KyUndoHistory::Outcome::Replayed);
        QCOMPARE(TestSql::rows(tdb.db(), branch), before);
    }
};

MERIVON_TEST_MAIN(TestCompletionWays)
#include "tst_completionways.moc"
