/*
 * Checks which drags a task tree takes, with what action and onto which row, at two levels. The
 * decision table fills a Situation from payload data, modifiers and list, then compares the
 * Decision that comes back; it needs no widget and no database. The tree tests build a pane over a
 * fixture database, send enter, move and leave events to the tree's viewport, and read the answer
 * from the event and from the tree's own drag state. Both levels take their mime data from the
 * same helper, so a drag kind means the same thing in either table.
 */
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "models/actionmodel.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nutaskdropacceptance.h"
#include "widgets/kydragpayload.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QUrl>

#include <memory>

// Test columns hold their values as QVariant, so each enum and flag type used in addColumn and
// QFETCH below needs a meta type.
Q_DECLARE_METATYPE(NuTaskDropAcceptance::Outcome)
Q_DECLARE_METATYPE(NuTaskDropAcceptance::Target)
Q_DECLARE_METATYPE(Qt::DropAction)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// Builds the mime data that a table's drag column names. The caller owns the result and has to
// keep it until the events or the Situation that hold its bare pointer are done with. A kind
// matching no branch ends up as unknown binary data, which is how "other" works, so a misspelt
// kind changes the case without any error.
std::unique_ptr<QMimeData> payload(const QString& kind)
{
    // No fixture has a task t1, yet the tree tests expect this drag to be accepted: hovering
    // doesn't depend on the dragged task being in the database.
    if (kind == QLatin1String("task"))
        return std::unique_ptr<QMimeData>(KyDragPayload::forTask(QStringLiteral("t1"), QStringLiteral("pH"),
                                                                 QStringLiteral("Task")));
    // The first argument tells the library rows apart, P for a project and C for a context; the
    // rest of the payload has the same shape.
    if (kind == QLatin1String("project"))
        return std::unique_ptr<QMimeData>(KyDragPayload::forLibraryRow(QStringLiteral("P"), QStringLiteral("pH"),
                                                                       QStringLiteral("Home")));
    if (kind == QLatin1String("context"))
        return std::unique_ptr<QMimeData>(KyDragPayload::forLibraryRow(QStringLiteral("C"), QStringLiteral("cA"),
                                                                       QStringLiteral("Anna")));
    auto mime = std::make_unique<QMimeData>();
    // The link cases set a URL list in both variants. In the unreadable one its single entry is an
    // empty QUrl, so there is a list but no address to use.
    if (kind == QLatin1String("links"))
        mime->setUrls({ QUrl(QStringLiteral("https://example.org")) });
    else if (kind == QLatin1String("no readable link"))
        mime->setUrls({ QUrl() });
    else if (kind == QLatin1String("text"))
        mime->setText(QStringLiteral("some words"));
    else if (kind == QLatin1String("no readable link, text")) {
        // Two formats in one drag: the link part is useless and the text part is good, so a
        // decision that stops at the first format would refuse it.
        mime->setUrls({ QUrl() });
        mime->setText(QStringLiteral("some words"));
    } else
        mime->setData(QStringLiteral("application/octet-stream"), "x");
    return mime;
}

// Indentation gives the nesting: tTop and tOther are at depth 0, tMiddle at 1 and tDeep at 2. The
// pixel positions in the tree test are worked out from these depths.
const char* const kFixture = R"(
project Home  uid=pH
  task Top  uid=tTop
    task Middle  uid=tMiddle
      task Deep  uid=tDeep
  task Other  uid=tOther
)";

} // namespace

// Qt Test pairs each slot with the _data slot of the same name and runs it once per row.
class TestTaskDropAcceptance : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row, not just once per slot, so settings written in one row don't
    // reach the next.
    void init() { TestEnvironment::clearSettings(); }

    // Each row gives the Situation first (drag to dashboard) and then the expected Decision
    // (outcome to endsDrag). The order of the values has to follow the order of the columns.
    void decisions_data()
    {
        QTest::addColumn<QString>("drag");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("list");
        QTest::addColumn<TaskListParams::Kind>("kind");
        QTest::addColumn<bool>("dashboard");
        QTest::addColumn<NuTaskDropAcceptance::Outcome>("outcome");
        QTest::addColumn<Qt::DropAction>("action");
        // Only compared for accepted drags; the NoRow in the other rows just fills the column.
        QTest::addColumn<NuTaskDropAcceptance::Target>("target");
        // True just for refused task drags. Other refused payloads, such as a project or unknown
        // data, leave the drag operation as it is.
        QTest::addColumn<bool>("endsDrag");

        using A = NuTaskDropAcceptance;
        constexpr auto project = TaskListParams::Kind::ProjectList;
        constexpr auto context = TaskListParams::Kind::ContextList;
        // Held as flags, not as single enumerators, because a streamed value must have exactly the
        // type its column was declared with.
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers alt = Qt::AltModifier;
        const Qt::KeyboardModifiers altShift = Qt::AltModifier | Qt::ShiftModifier;
        const Qt::KeyboardModifiers control = Qt::ControlModifier;

        // The dashboard style outranks the payload: the same task on the same list is accepted two
        // rows further down, where the flag is false.
        QTest::newRow("dashboard leaves every drag alone") << "task" << none << "pH" << project << true << A::LeaveAlone
                                                           << Qt::IgnoreAction << A::NoRow << false;
        QTest::newRow("dashboard, links") << "links" << none << "pH" << project << true << A::LeaveAlone << Qt::IgnoreAction
                                          << A::NoRow << false;
        QTest::newRow("task in a project") << "task" << none << "pH" << project << false << A::Accept << Qt::MoveAction
                                           << A::SubtaskHitTest << false;
        // The Inbox takes tasks as a project does, although the other GLOBAL lists below refuse
        // them.
        QTest::newRow("task in the Inbox") << "task" << none << "GLOBAL INBOX" << project << false << A::Accept
                                           << Qt::MoveAction << A::SubtaskHitTest << false;
        // Control leaves the result of a plain task drag unchanged: still a move with the sub-task
        // hit test.
        QTest::newRow("control proposes nothing") << "task" << control << "pH" << project << false << A::Accept
                                                  << Qt::MoveAction << A::SubtaskHitTest << false;
        // Lists that can't take a task as a move. Each is tried twice: plain, where the task is
        // refused and the drag ends, and with Alt, where a copy is accepted without a target row.
        for (const char* list : { "INTERNAL REVIEW NEXT STEPS", "INTERNAL REVIEW FLAGGED", "INTERNAL REVIEW EVERYTHING",
                                  "GLOBAL COMPLETED", "GLOBAL DELETED" }) {
            QTest::addRow("task refused in %s", list) << "task" << none << list << project << false << A::Refuse
                                                      << Qt::IgnoreAction << A::NoRow << true;
            QTest::addRow("task copied in %s", list) << "task" << alt << list << project << false << A::Accept
                                                     << Qt::CopyAction << A::NoRow << false;
        }
        // Here the list kind decides, since a context's uid has no fixed name as the built-in
        // lists have. The results are those of the loop above.
        QTest::newRow("task refused in a context list") << "task" << none << "cA" << context << false << A::Refuse
                                                        << Qt::IgnoreAction << A::NoRow << true;
        QTest::newRow("task copied in a context list") << "task" << alt << "cA" << context << false << A::Accept
                                                       << Qt::CopyAction << A::NoRow << false;
        // Alt turns the move into a copy even where a move is allowed, and the copy drops the hit
        // test because it goes under no row.
        QTest::newRow("alt copies in a project") << "task" << alt << "pH" << project << false << A::Accept << Qt::CopyAction
                                                 << A::NoRow << false;
        // Alt has to be the only modifier to mean copy. With Shift added the drag counts as a
        // plain move again, which a project accepts.
        QTest::newRow("alt with shift is no copy") << "task" << altShift << "pH" << project << false << A::Accept
                                                   << Qt::MoveAction << A::SubtaskHitTest << false;
        // The other half of that rule: no copy means a plain move, and a review list refuses it.
        QTest::newRow("alt with shift refused in a review list")
            << "task" << altShift << "INTERNAL REVIEW FLAGGED" << project << false << A::Refuse << Qt::IgnoreAction
            << A::NoRow << true;
        QTest::newRow("project refused, drag goes on") << "project" << none << "pH" << project << false << A::Refuse
                                                       << Qt::IgnoreAction << A::NoRow << false;
        // A context needs the row itself, wherever the pointer is along it, so the target is
        // RowUnderPointer and not the indentation test that tasks use.
        QTest::newRow("context links in a project") << "context" << none << "pH" << project << false << A::Accept
                                                    << Qt::LinkAction << A::RowUnderPointer << false;
        QTest::newRow("context links in a review list") << "context" << none << "INTERNAL REVIEW NEXT STEPS" << project
                                                        << false << A::Accept << Qt::LinkAction << A::RowUnderPointer
                                                        << false;
        // Alt has no effect on a context drag; it remains a link in a context list too.
        QTest::newRow("context links in a context list") << "context" << alt << "cA" << context << false << A::Accept
                                                         << Qt::LinkAction << A::RowUnderPointer << false;
        // Links are taken even in the Trash, which refuses a plain task.
        QTest::newRow("links copy in the Trash") << "links" << none << "GLOBAL DELETED" << project << false << A::Accept
                                                 << Qt::CopyAction << A::RowUnderPointer << false;
        QTest::newRow("links copy in a context list") << "links" << control << "cA" << context << false << A::Accept
                                                      << Qt::CopyAction << A::RowUnderPointer << false;
        QTest::newRow("text copies") << "text" << none << "INTERNAL REVIEW EVERYTHING" << project << false << A::Accept
                                     << Qt::CopyAction << A::RowUnderPointer << false;
        // A URL list without a usable address counts as no link at all.
        QTest::newRow("unreadable links refused") << "no readable link" << none << "pH" << project << false << A::Refuse
                                                  << Qt::IgnoreAction << A::NoRow << false;
        // When the links are unusable the decision goes on to the text, so the order of the format
        // checks must not end with the URL list.
        QTest::newRow("unreadable links with text copy the text") << "no readable link, text" << none << "pH" << project
                                                                  << false << A::Accept << Qt::CopyAction
                                                                  << A::RowUnderPointer << false;
        QTest::newRow("anything else refused") << "other" << none << "pH" << project << false << A::Refuse
                                               << Qt::IgnoreAction << A::NoRow << false;
    }

    // Calls decide() directly, so a failure here lies in the rules and not in event delivery or
    // hit testing.
    void decisions()
    {
        QFETCH(QString, drag);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, list);
        QFETCH(TaskListParams::Kind, kind);
        QFETCH(bool, dashboard);
        QFETCH(NuTaskDropAcceptance::Outcome, outcome);
        QFETCH(Qt::DropAction, action);
        QFETCH(NuTaskDropAcceptance::Target, target);
        QFETCH(bool, endsDrag);

        const std::unique_ptr<QMimeData> mime = payload(drag);
        NuTaskDropAcceptance::Situation situation;
        // A borrowed pointer: mime above stays in scope until the decision has been made.
        situation.mime = mime.get();
        situation.modifiers = modifiers;
        situation.listUID = list;
        situation.listKind = kind;
        situation.dashboardStyle = dashboard;
        const NuTaskDropAcceptance::Decision decision = NuTaskDropAcceptance::decide(situation);
        QCOMPARE(decision.outcome, outcome);
        QCOMPARE(decision.action, action);
        // A refused or ignored drag makes no promise about its target, so the field is left out of
        // the comparison there.
        if (outcome == NuTaskDropAcceptance::Accept)
            QCOMPARE(decision.target, target);
        QCOMPARE(decision.endsDragOperation, endsDrag);
    }

    // Over the tree itself: the action set on the event, and the row kept for the highlight.
    void overTheTree_data()
    {
        QTest::addColumn<QString>("drag");
        QTest::addColumn<QString>("overRow"); // uid of the row under the pointer, empty for none
        QTest::addColumn<int>("xFromIndentation"); // pointer x minus the row's indentation end
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<Qt::DropAction>("action");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("inDrag");

        const Qt::KeyboardModifiers none = Qt::NoModifier;
        // At depth 0 the pointer x equals the column value. The border lies between 5 and 6: up to
        // 5 the drop is meant for the list, from 6 on for the row.
        QTest::newRow("top-level row at x 5 is the list") << "task" << "tTop" << 5 << none << true << Qt::MoveAction
                                                          << "" << true;
        QTest::newRow("top-level row at x 6 is the row") << "task" << "tTop" << 6 << none << true << Qt::MoveAction
                                                         << "tTop" << true;
        // The same border moved by two levels of 14 pixels: 2 * 14 + 5 = 33 is the list, 2 * 14 +
        // 6 = 34 the row.
        QTest::newRow("depth 2 at x 33 is the list") << "task" << "tDeep" << 5 << none << true << Qt::MoveAction << ""
                                                     << true;
        QTest::newRow("depth 2 at x 34 is the row") << "task" << "tDeep" << 6 << none << true << Qt::MoveAction
                                                    << "tDeep" << true;
        // Pixel 40 is far past the border, so the empty target comes from the copy and not from
        // the position.
        QTest::newRow("copy has no target row") << "task" << "tTop" << 40 << Qt::KeyboardModifiers(Qt::AltModifier)
                                                << true << Qt::CopyAction << "" << true;
        // One pixel past the indentation, where a task would count as dropped on the list; a
        // context still gets the row.
        QTest::newRow("context keeps its row") << "context" << "tMiddle" << 1 << none << true << Qt::LinkAction
                                               << "tMiddle" << true;
        QTest::newRow("links keep their row") << "links" << "tOther" << 1 << none << true << Qt::CopyAction << "tOther"
                                              << true;
        QTest::newRow("text over empty space") << "text" << "" << 0 << none << true << Qt::CopyAction << "" << true;
        // Refused on entering: the tree hears nothing more of the drag, so no highlight stays.
        QTest::newRow("project refused") << "project" << "tTop" << 40 << none << false << Qt::IgnoreAction << ""
                                         << false;
    }

    // Plays a whole drag against a shown pane: enter, one move if the enter was accepted, then
    // leave. Events go to the viewport, since a scroll area's view receives its drag events
    // through it.
    void overTheTree()
    {
        QFETCH(QString, drag);
        QFETCH(QString, overRow);
        QFETCH(int, xFromIndentation);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, accepted);
        QFETCH(Qt::DropAction, action);
        QFETCH(QString, target);
        QFETCH(bool, inDrag);

        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        NuActionDockWidget pane(tdb.db());
        pane.resize(600, 400);
        pane.show();
        pane.reloadItemsBySelection(QStringLiteral("pH"), true, TaskListParams::Kind::ProjectList, 0, 0);
        NuActionTreeWidget* tree = pane.actionTreeWidget();
        // visualRect and indexAt need a laid-out viewport, so no point is computed before the
        // window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&pane));

        // Starts as a point near the bottom edge, below the four rows; it is replaced when the
        // table names a row.
        QPoint point(200, tree->viewport()->height() - 5);
        if (!overRow.isEmpty()) {
            const QModelIndex row = pane.actionModel()->indexForUID(overRow);
            QVERIFY(row.isValid());
            const QRect rect = tree->visualRect(row);
            // Adds the depth back in: tDeep with 6 gives 2 * 14 + 6 = 34, at half the height of
            // its row.
            point = QPoint(NuTaskDropAcceptance::depthOf(row) * 14 + xFromIndentation, rect.center().y());
        } else {
            // Guards the empty-space case: if rows ever reached this far down, the test would
            // hover a row unnoticed.
            QVERIFY(!tree->indexAt(point).isValid());
        }
        const std::unique_ptr<QMimeData> mime = payload(drag);
        // All three actions are offered, so the action on the event is the tree's choice and not
        // the only one left.
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        // Entering decides as moving does; only an accepted enter is followed by moves.
        QDragEnterEvent enter(point, offered, mime.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(tree->viewport(), &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        QCOMPARE(enter.dropAction(), action);
        QCOMPARE(tree->isInDragOperation(), inDrag);
        // An invalid index yields an empty string here, so an empty target in the table means that
        // no row is kept.
        QCOMPARE(tree->currentDragTarget().siblingAtColumn(KyTaskColumns::ColUid).data().toString(), target);
        if (accepted) {
            QDragMoveEvent move(point, offered, mime.get(), Qt::LeftButton, modifiers);
            QApplication::sendEvent(tree->viewport(), &move);
            QVERIFY(move.isAccepted());
            QCOMPARE(move.dropAction(), action);
            QCOMPARE(tree->currentDragTarget().siblingAtColumn(KyTaskColumns::ColUid).data().toString(), target);
        }

        // Leaving ends the drag state.
        QDragLeaveEvent leave;
        // Sent after a refused enter as well, where the drag state has to stay off.
        QApplication::sendEvent(tree->viewport(), &leave);
        QVERIFY(!tree->isInDragOperation());
    }

    // Completed is a list that refuses a plain task. After the refusal neither the drag state nor
    // a highlighted row may remain.
    void aRefusedTaskEndsTheHighlight()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        NuActionDockWidget pane(tdb.db());
        pane.resize(600, 400);
        pane.reloadItemsBySelection(QStringLiteral("GLOBAL COMPLETED"), true, TaskListParams::Kind::ProjectList, 0, 0);
        NuActionTreeWidget* tree = pane.actionTreeWidget();
        const std::unique_ptr<QMimeData> mime = payload(QStringLiteral("task"));
        // Copy and move are both offered, so the refusal is due to the list and not to a missing
        // action.
        QDragEnterEvent move(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                             Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QVERIFY(!move.isAccepted());
        QCOMPARE(move.dropAction(), Qt::IgnoreAction);
        QVERIFY(!tree->isInDragOperation());
        QVERIFY(!tree->currentDragTarget().isValid());
    }
};

// The class with Q_OBJECT lives in this source file, so its moc output has to be included after
// it.
MERIVON_TEST_MAIN(TestTaskDropAcceptance)
#include "tst_taskdropacceptance.moc"
