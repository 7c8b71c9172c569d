// TEST_ZONES: Europe/Berlin
// TEST_TIMEOUT: 300
#include "datebarbadges.h"
#include "fixturetree.h"
#include "librarybeside.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "storage/kyclock.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nutaskdatebar.h"
#include "tasklist/nutaskdrophandler.h"
#include "tasklist/nutaskscoperow.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kydragpayload.h"
#include "widgets/kyscopebar.h"
#include "widgets/kymessagebox.h"

#include <QDropEvent>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <memory>

// Lets the modifier flags be stored in a test column and fetched again with their own type.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// Wednesday 16 December 2026, 10:00 in Berlin (09:00 UTC).
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));

// Home has task_type 2 so that tests can tell a project's default type from the Inbox's 0. cGone
// is a context marked as deleted, and Garden starts without tasks, so whatever turns up there came
// from the test.
const char* const kFixture = R"(
project Home  uid=pH  task_type=2
  task Top  uid=tTop
    task Middle  uid=tMiddle
      task Deep  uid=tDeep
  task Other  uid=tOther
project Garden  uid=pG
context Anna  uid=cA
context Gone  uid=cGone  deleted
)";

// Closes every message box that opens and keeps its body text.
class BoxCloser : public QObject
{
public:
    // Polls instead of waiting for a signal, because a modal box runs its own event loop inside
    // the code under test; timers still fire there, so the box closes and the test goes on.
    BoxCloser()
    {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            // The cast leaves any other modal window open. Only a KyMessageBox is read and closed.
            if (auto* box = qobject_cast<KyMessageBox*>(QApplication::activeModalWidget())) {
                // The text is taken before done() closes the box.
                texts << box->informativeText();
                box->done(KyMessageBox::Confirmed);
            }
        });
        m_poll.start();
    }
    QStringList texts;

private:
    QTimer m_poll;
};

// A shown pane on one list, with helpers that turn task uids into points and play a complete drag.
// The result of the last drag stays in action until the next one starts.
class PaneDrops
{
public:
    // Sizes and shows the pane before loading the list, so that rows have rectangles and room is
    // left below them for emptySpace().
    PaneDrops(QSqlDatabase db, const QString& list, TaskListParams::Kind kind = TaskListParams::Kind::ProjectList)
        : pane(db)
    {
        pane.resize(700, 500);
        pane.show();
        pane.reloadItemsBySelection(list, true, kind, 0, 0);
    }

    NuActionTreeWidget* tree() { return pane.actionTreeWidget(); }
    // Gives an invalid index for a uid that is not in the shown list, which tests also use to
    // check that a task is absent.
    QModelIndex row(const QString& uid) { return pane.actionModel()->indexForUID(uid); }
    // A point on the row, x pixels right of where its indentation ends (14 px a level).
    QPoint on(const QString& uid, int x = 40)
    {
        // Walks up the parents to find the depth: tDeep has tMiddle and tTop above it, so its
        // depth is 2 and the default x of 40 becomes 2 * 14 + 40 = 68.
        const QModelIndex index = row(uid);
        int depth = 0;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            ++depth;
        return QPoint(depth * 14 + x, tree()->visualRect(index).center().y());
    }
    // Four pixels above the bottom edge. This is empty only while the list is short enough to end
    // above it.
    QPoint emptySpace() { return QPoint(60, tree()->viewport()->height() - 4); }

    // Drags over the tree and drops there, as the platform does: a drag the tree refuses is not
    // dropped. Answers whether the drop was accepted.
    bool drop(const QMimeData* mime, const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        // Reset first, so that a drag refused on the way reads as IgnoreAction and not as the
        // result of an earlier drop.
        action = Qt::IgnoreAction;
        QDragEnterEvent enter(at, offered, mime, Qt::LeftButton, modifiers);
        QApplication::sendEvent(tree()->viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, offered, mime, Qt::LeftButton, modifiers);
        QApplication::sendEvent(tree()->viewport(), &move);
        // A tree that took the enter but refuses the move still has its drag state, so it gets a
        // leave before the helper gives up.
        if (!move.isAccepted()) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(tree()->viewport(), &leave);
            return false;
        }
        QDropEvent event(at, offered, mime, Qt::LeftButton, modifiers);
        QApplication::sendEvent(tree()->viewport(), &event);
        // Read after delivery, because the handler may report another action than the one proposed
        // while hovering: a moved task ends as a link, an assigned context as a copy.
        action = event.dropAction();
        return event.isAccepted();
    }

    NuActionDockWidget pane;
    Qt::DropAction action = Qt::IgnoreAction;
};

// The payload names pH as the project for any uid, also for one that doesn't exist, and uses the
// uid as the title.
std::unique_ptr<QMimeData> task(const QString& uid)
{
    return std::unique_ptr<QMimeData>(KyDragPayload::forTask(uid, QStringLiteral("pH"), uid));
}

// The first argument C marks the library row as a context. The uid is passed on unchecked, so
// deleted, unknown and empty ones can be tried.
std::unique_ptr<QMimeData> context(const QString& uid)
{
    return std::unique_ptr<QMimeData>(KyDragPayload::forLibraryRow(QStringLiteral("C"), uid, uid));
}

// Web addresses and file URLs go in the same way, as strings in the given order. Tests rely on
// that order when they compare the rows written.
std::unique_ptr<QMimeData> links(const QStringList& urls, const QString& text = QString())
{
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> list;
    for (const QString& url : urls)
        list << QUrl(url);
    mime->setUrls(list);
    // Null, not empty, means no text: the default argument leaves the text format out, while an
    // empty string would still set it.
    if (!text.isNull())
        mime->setText(text);
    return mime;
}

// Answers "<null>" for a top-level task and also for a uid without a row, so the tables can expect
// the same word for an unknown task.
QString superOf(QSqlDatabase db, const QString& uid)
{
    const QVariant value = TestSql::value(db, QStringLiteral("select super_uid from nuitems where uid=?"), { uid });
    return value.isNull() ? QStringLiteral("<null>") : value.toString();
}

// Everything besides the four fixture tasks, in the order of insertion. A test that adds a further
// task to its fixture has to take that one out itself.
QStringList newTaskUIDs(QSqlDatabase db)
{
    return TestSql::column(db, QStringLiteral("select uid from nuitems where uid not in ('tTop','tMiddle','tDeep','tOther') "
                                              "order by id"));
}

} // namespace

class TestTaskDrops : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before each data row. With cleared settings the date bar starts in its default
        // layout, on which some segment numbers below depend.
        TestEnvironment::clearSettings();
        // A fixed clock makes the expected dates exact. It also gives all tasks of one drop the
        // same time, so their uids can't owe their difference to it.
        KyClock::setFixedDateTime(kNow);
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    // Shift alone gives the role R. With Control added the role is empty again, so the modifiers
    // have to match exactly.
    void aContextDroppedOnARowIsAssigned_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("role");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("%s plain", qPrintable(driver)) << driver << Qt::KeyboardModifiers() << "";
            QTest::addRow("%s shift", qPrintable(driver)) << driver << Qt::KeyboardModifiers(Qt::ShiftModifier) << "R";
            QTest::addRow("%s shift and control", qPrintable(driver))
                << driver << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier) << "";
        }
    }

    // Assigns cA to tMiddle and then drops it a second time. The database, the change log and the
    // library's count are checked after each step that could alter them.
    void aContextDroppedOnARowIsAssigned()
    {
        QFETCH(QString, driver);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, role);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        PaneDrops drops(tdb.db(), QStringLiteral("INTERNAL REVIEW EVERYTHING"));
        // Clears what the fixture and the opening of the pane may have logged, so that the later
        // comparison can be exact.
        TestSql::clearChangeLog(tdb.db());
        LibraryBeside library(tdb.db());
        QCOMPARE(library.count("cA"), 0);
        const auto mime = context(QStringLiteral("cA"));
        QVERIFY(drops.drop(mime.get(), drops.on(QStringLiteral("tMiddle")), modifiers));
        // While hovering the tree proposes a link for contexts; the finished drop reports a copy.
        QCOMPARE(drops.action, Qt::CopyAction);
        // coalesce makes a missing role and an empty one equal, so the table needs only one
        // spelling of "no role".
        const QList<QVariantList> links = TestSql::rows(
            tdb.db(), QStringLiteral("select itemuid, contextuid, coalesce(type, '') , uid from nuitemcontext"));
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.first().mid(0, 3), QVariantList({ "tMiddle", "cA", role }));
        // The new link's uid isn't known in advance, so it is read from the row and then expected
        // in the one log entry.
        QCOMPARE(TestSql::changeLog(tdb.db()),
                 QStringList({ TestSql::logEntry("INSERT", "nuitemcontext", links.first().at(3).toString()) }));
        QCOMPARE(library.count("cA"), 1);

        // Again, in any role: nothing new, yet the drop counts as done.
        QVERIFY(drops.drop(mime.get(), drops.on(QStringLiteral("tMiddle")), Qt::ShiftModifier));
        QCOMPARE(drops.action, Qt::CopyAction);
        // One link per task and context, whatever the role: the second drop with Shift neither
        // adds a row nor counts again.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitemcontext")).toInt(), 1);
        QCOMPARE(library.count("cA"), 1);
    }

    // Four drops that must leave no trace: a good context without a row, then a deleted, an
    // unknown and an empty one on a row.
    void aContextDropChangesNothingElsewhere_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("contextUID");
        QTest::addColumn<bool>("onRow");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("%s over no row", qPrintable(driver)) << driver << "cA" << false;
            QTest::addRow("%s deleted context", qPrintable(driver)) << driver << "cGone" << true;
            QTest::addRow("%s unknown context", qPrintable(driver)) << driver << "cNobody" << true;
            QTest::addRow("%s empty uid", qPrintable(driver)) << driver << "" << true;
        }
    }

    void aContextDropChangesNothingElsewhere()
    {
        QFETCH(QString, driver);
        QFETCH(QString, contextUID);
        QFETCH(bool, onRow);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        PaneDrops drops(tdb.db(), QStringLiteral("pH"));
        TestSql::clearChangeLog(tdb.db());
        const auto mime = context(contextUID);
        // False can come from a refused drag or from a refused drop. The table and the log are
        // therefore checked too.
        QVERIFY(!drops.drop(mime.get(), onRow ? drops.on(QStringLiteral("tTop")) : drops.emptySpace()));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitemcontext")).toInt(), 0);
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
    }

    void aTaskDroppedWithAltIsCopied_data()
    {
        QTest::addColumn<QString>("driver");
        for (const QString& driver : TestDatabase::drivers())
            QTest::newRow(qPrintable(driver)) << driver;
    }

    // Copies tDeep, a task two levels down with a context role, and checks the copy's data, its
    // place in the list and the library's counts.
    void aTaskDroppedWithAltIsCopied()
    {
        QFETCH(QString, driver);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        // A second fixture on top of the first: the role R on this link has to turn up on the
        // copy.
        MERIVON_FIXTURE(tdb.db(), "row nuitemcontext  uid=l1 itemuid=tDeep contextuid=cA type=R");
        PaneDrops drops(tdb.db(), QStringLiteral("INTERNAL REVIEW EVERYTHING"));
        // Sets a current row on purpose, since the check that none is left at the end would
        // otherwise prove nothing.
        drops.tree()->setCurrentIndex(drops.row(QStringLiteral("tOther")));
        TestSql::clearChangeLog(tdb.db());
        LibraryBeside library(tdb.db());
        QMap<QString, int> counts = library.counts();
        // Taken before the drop. The copy is expected at exactly this index, which is one past the
        // last top-level row.
        const int topLevel = drops.pane.actionModel()->rowCount(QModelIndex());
        const auto mime = task(QStringLiteral("tDeep"));
        // The pointer is well inside tOther, where a plain move would make a sub-task. With Alt
        // the row under the pointer doesn't matter.
        QVERIFY(drops.drop(mime.get(), drops.on(QStringLiteral("tOther")), Qt::AltModifier));
        QCOMPARE(drops.action, Qt::CopyAction);
        const QStringList made = newTaskUIDs(tdb.db());
        QCOMPARE(made.size(), 1);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select name from nuitems where uid=?"), { made.first() })
                     .toString(),
                 QStringLiteral("Deep"));
        // The copy keeps the context links with their roles; the original is unchanged.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select type from nuitemcontext where itemuid=?"),
                                { made.first() })
                     .toString(),
                 QStringLiteral("R"));
        // Only looks for the task's entry, because the copied context link is a write of its own.
        QVERIFY(TestSql::changeLog(tdb.db()).contains(TestSql::logEntry("INSERT", "nuitems", made.first())));
        // Listed at the top level, with no current row.
        ActionModel* model = drops.pane.actionModel();
        QCOMPARE(model->rowCount(QModelIndex()), topLevel + 1);
        QCOMPARE(model->index(topLevel, KyTaskColumns::ColUid, QModelIndex()).data().toString(), made.first());
        QVERIFY(!drops.tree()->currentIndex().isValid());
        // The copy counts in its project and in the context it is linked to.
        counts[QStringLiteral("pH")] += 1;
        // The copy has its own link to cA, so the context gains one although the dragged task was
        // counted there already.
        counts[QStringLiteral("cA")] += 1;
        QCOMPARE(library.counts(), counts);
    }

    // Covers the border between row and list, empty space, and the targets that would make a task
    // its own ancestor.
    void aTaskDroppedOnTheTreeFindsItsParent_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("over");  // a row, or empty space
        QTest::addColumn<int>("x");         // right of the row's indentation
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("parent"); // the dragged task's super_uid afterwards
        QTest::addColumn<int>("action");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray name = driver.toLatin1();
            const char* d = name.constData();
            // tTop is at depth 0, so x 6 is the first pixel that counts as the row. One pixel
            // less, in the next case, means the list.
            QTest::addRow("%s at x 6 a sub-task", d) << driver << "tOther" << "tTop" << 6 << true << "tTop" << int(Qt::LinkAction);
            QTest::addRow("%s at x 5 a top-level task", d) << driver << "tOther" << "tTop" << 5 << true << "<null>" << int(Qt::LinkAction);
            QTest::addRow("%s on a sub-task", d) << driver << "tOther" << "tDeep" << 30 << true << "tDeep" << int(Qt::LinkAction);
            // The one case where a nested task loses its parent: tDeep goes from tMiddle to the
            // top level.
            QTest::addRow("%s on empty space", d) << driver << "tDeep" << "" << 0 << true << "<null>" << int(Qt::LinkAction);
            // tTop under tDeep would close a loop by way of tMiddle. The drop is refused, but its
            // action is still a link, unlike the unknown task's.
            QTest::addRow("%s onto its grandchild", d) << driver << "tTop" << "tDeep" << 30 << false << "<null>" << int(Qt::LinkAction);
            QTest::addRow("%s onto its child", d) << driver << "tTop" << "tMiddle" << 30 << false << "<null>" << int(Qt::LinkAction);
            // tMiddle keeps its parent tTop; a refused drop must not lift it to the top level.
            QTest::addRow("%s onto itself", d) << driver << "tMiddle" << "tMiddle" << 30 << false << "tTop" << int(Qt::LinkAction);
            QTest::addRow("%s unknown task", d) << driver << "tNobody" << "tTop" << 30 << false << "<null>" << int(Qt::IgnoreAction);
        }
    }

    // Runs one drop and checks it three times over: in the database, in the change log and in the
    // model on show.
    void aTaskDroppedOnTheTreeFindsItsParent()
    {
        QFETCH(QString, driver);
        QFETCH(QString, dragged);
        QFETCH(QString, over);
        QFETCH(int, x);
        QFETCH(bool, accepted);
        QFETCH(QString, parent);
        QFETCH(int, action);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        PaneDrops drops(tdb.db(), QStringLiteral("pH"));
        TestSql::clearChangeLog(tdb.db());
        // Needed later to tell a real move from one that changes nothing, such as tOther dropped
        // at x 5 while it is at the top level already.
        const QString parentBefore = superOf(tdb.db(), dragged);
        // The dropped row moves within the list on show; the list is not read again.
        ActionModel* shownList = drops.pane.actionModel();
        // Together with the comparison of the model pointers this catches both ways of reloading:
        // a reset of the same model and a new model in its place.
        QSignalSpy reset(shownList, &QAbstractItemModel::modelReset);
        const auto mime = task(dragged);
        QCOMPARE(drops.drop(mime.get(), over.isEmpty() ? drops.emptySpace() : drops.on(over, x)), accepted);
        QCOMPARE(drops.pane.actionModel(), shownList);
        QCOMPARE(reset.count(), 0);
        // Link, whether taken or refused: the task stays in this list, so the dragging tree keeps its row.
        QCOMPARE(drops.action, Qt::DropAction(action));
        QCOMPARE(superOf(tdb.db(), dragged), parent);
        // The task keeps its project; the other parents stay as they were.
        QCOMPARE(superOf(tdb.db(), QStringLiteral("tDeep")) == QLatin1String("tMiddle"), dragged != "tDeep");
        // Holds for every row of the table: tMiddle is dragged only onto itself, and that is
        // refused.
        QCOMPARE(superOf(tdb.db(), QStringLiteral("tMiddle")), QStringLiteral("tTop"));
        if (accepted) {
            // A drop that leaves the parent as it was writes nothing.
            const QStringList written = parent == parentBefore
                ? QStringList()
                : QStringList({ TestSql::logEntry("UPDATE", "nuitems", dragged) });
            // A move is one UPDATE of the dragged task, with no write for the old or the new
            // parent.
            QCOMPARE(TestSql::changeLog(tdb.db()), written);
            QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select nuprojects_uid from nuitems where uid=?"),
                                    { dragged })
                         .toString(),
                     QStringLiteral("pH"));
            // The view has to agree with the database: the row is still listed, and its parent
            // there is the one just stored.
            const QModelIndex shown = drops.row(dragged);
            QVERIFY(shown.isValid());
            QCOMPARE(shown.parent().siblingAtColumn(KyTaskColumns::ColUid).data().toString(),
                     parent == QLatin1String("<null>") ? QString() : parent);
            // A top row that takes a sub-task shows it.
            if (parent == QLatin1String("tTop"))
                QVERIFY(drops.tree()->isExpanded(shown.parent()));
        } else {
            QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
        }
    }

    // Link and ignore are never the tree's proposal for a task; it offers move or copy.
    void aTaskIsFiledOnlyInProjectLists_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("action");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("%s link", qPrintable(driver)) << driver << int(Qt::LinkAction);
            QTest::addRow("%s none", qPrintable(driver)) << driver << int(Qt::IgnoreAction);
        }
    }

    // A drop that reaches the pane with an action the tree never proposes changes nothing.
    void aTaskIsFiledOnlyInProjectLists()
    {
        QFETCH(QString, driver);
        QFETCH(int, action);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        PaneDrops drops(tdb.db(), QStringLiteral("pH"));
        TestSql::clearChangeLog(tdb.db());
        const auto mime = task(QStringLiteral("tOther"));
        // Built by hand and given to the pane directly. Through the tree the action would be
        // replaced by move.
        QDropEvent event(drops.on(QStringLiteral("tTop")), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                         mime.get(), Qt::LeftButton, Qt::NoModifier);
        // Has to be set after construction, since the event picks its first action from the
        // buttons and modifiers.
        event.setDropAction(Qt::DropAction(action));
        drops.pane.addNewDropItem(&event);
        QVERIFY(!event.isAccepted());
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
        QCOMPARE(superOf(tdb.db(), QStringLiteral("tOther")), QStringLiteral("<null>"));
    }

    void linksDroppedOnARowBecomeItsAttachments_data()
    {
        QTest::addColumn<QString>("driver");
        for (const QString& driver : TestDatabase::drivers())
            QTest::newRow(qPrintable(driver)) << driver;
    }

    // Drops three links in one go: a real file, a web address and a file that doesn't exist. The
    // good ones must be attached although the last one fails.
    void linksDroppedOnARowBecomeItsAttachments()
    {
        QFETCH(QString, driver);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("meeting notes");
        file.close();
        // The name lies in the temporary directory but is never created, so reading it has to
        // fail.
        const QString missing = QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.txt"))).toString();
        // Created before the drop, so that the box about the missing file gets closed whenever it
        // opens.
        BoxCloser boxes;
        PaneDrops drops(tdb.db(), QStringLiteral("pH"));
        TestSql::clearChangeLog(tdb.db());
        QSignalSpy selections(&drops.pane, &NuActionDockWidget::itemSelectionChanged);
        LibraryBeside library(tdb.db());
        const QMap<QString, int> counts = library.counts();
        // The quote and the SQL words must arrive as plain data: the link is compared as a whole
        // below, and the table is still there to be read.
        const QString web = QStringLiteral("https://example.org/?q=';drop table nuattachments;--");
        const auto mime = links({ QUrl::fromLocalFile(file.fileName()).toString(), web, missing });
        drops.drop(mime.get(), drops.on(QStringLiteral("tMiddle")));
        const QList<QVariantList> rows =
            TestSql::rows(tdb.db(), QStringLiteral("select att_type, link, uid from nuattachments where itemuid=? "
                                                   "order by id"),
                          { QStringLiteral("tMiddle") });
        // Two rows for three links; the missing file leaves none.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).at(0).toString(), QStringLiteral("FILE"));
        // The content comes back as base64, so it is decoded before the comparison with the bytes
        // written above.
        const QVariant content = drops.pane.actionModel()->getAttachmentForUID(rows.at(0).at(2).toString());
        QCOMPARE(QByteArray::fromBase64(content.toByteArray()), QByteArray("meeting notes"));
        QCOMPARE(rows.at(1).at(0).toString(), QStringLiteral("URL"));
        // Compared in the form QUrl gives the address, which may differ in its escapes from the
        // string that was dropped.
        QCOMPARE(rows.at(1).at(1).toString(), QUrl(web).toString());
        // Both were attached under the same fixed time and must still differ.
        QVERIFY(rows.at(0).at(2) != rows.at(1).at(2));
        QCOMPARE(TestSql::changeLog(tdb.db()),
                 QStringList({ TestSql::logEntry("INSERT", "nuattachments", rows.at(0).at(2).toString()),
                               TestSql::logEntry("INSERT", "nuattachments", rows.at(1).at(2).toString()) }));
        // No new task; one selection signal per link, so that a preview shows them.
        QVERIFY(newTaskUIDs(tdb.db()).isEmpty());
        // The missing file counts as well: three links give three signals, though only two
        // attachments.
        QCOMPARE(selections.size(), 3);
        // The row shows its two attachments; attachments move no count.
        QCOMPARE(drops.row(QStringLiteral("tMiddle")).data(ActionModel::AttachmentCountRole).toInt(), 2);
        QCOMPARE(library.counts(), counts);
        // The missing file is named to the user once the drop is over.
        QTRY_COMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts.first().contains(QStringLiteral("gone.txt")));
    }

    // Files over the size cap dropped on a task: each is named once in one readable
    // sentence, as the sheet shows it ("&" and "<" in a name as they are), and the
    // drag source hears of a copy only when something was attached.
    void filesTooLargeAreRefusedInOneSentenceEach_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("attached");
        // A name ending in ".bin" stands for a file above the cap, ".txt" for a small one.
        QTest::newRow("one large file") << QStringList{ "big & <old>.bin" } << false << 0;
        QTest::newRow("a large file beside a small one") << QStringList{ "notes.txt", "big.bin" } << true << 1;
        QTest::newRow("two large files") << QStringList{ "first.bin", "second.bin" } << false << 0;
    }
    // Creates the files, drops them all on one task, and compares the text of a single box with
    // the expected sentences.
    void filesTooLargeAreRefusedInOneSentenceEach()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, accepted);
        QFETCH(int, attached);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        QTemporaryDir dir;
        QStringList urls;
        QStringList expected;
        for (const QString& name : files) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The cap is 64 * 1024 * 1024 = 67108864 bytes. These files are one byte longer, the
            // smallest size that has to be refused.
            if (name.endsWith(QLatin1String(".bin"))) {
                // Sparse: the size without the disk space.
                QVERIFY(file.resize(64 * 1024 * 1024 + 1));
                // The sentence names the file with its full path, as it was opened here.
                expected << QStringLiteral("\"%1\" is larger than 64 MB and cannot be attached.").arg(file.fileName());
            } else {
                file.write("meeting notes");
            }
            file.close();
            urls << QUrl::fromLocalFile(file.fileName()).toString();
        }
        BoxCloser boxes;
        PaneDrops drops(tdb.db(), QStringLiteral("pH"));
        const auto mime = links(urls);
        QCOMPARE(drops.drop(mime.get(), drops.on(QStringLiteral("tMiddle"))), accepted);
        // A mixed drop still counts as a copy: one attached file is enough, however many were
        // refused.
        QCOMPARE(drops.action, accepted ? Qt::CopyAction : Qt::IgnoreAction);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuattachments")).toInt(), attached);
        QTRY_COMPARE(boxes.texts.size(), 1);
        // What the sheet's label shows of its text.
        QString shown = boxes.texts.first();
        // The label would treat such a text as HTML, so it is converted first. An escaped "<" or
        // "&" then reads as the user sees it, and a plain text is compared as it is.
        if (Qt::mightBeRichText(shown)) {
            QTextDocument document;
            document.setHtml(shown);
            shown = document.toPlainText();
        }
        // One sentence per line, in the order of the files, and all in the one box counted above.
        QCOMPARE(shown, expected.join(QLatin1Char('\n')));
    }

    // For each list: the project the new tasks go to, whether they are flagged and which context
    // they get. Lists that are no project file into the Inbox.
    void linksDroppedOnEmptySpaceBecomeTasks_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("list");
        QTest::addColumn<TaskListParams::Kind>("kind");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("flagged");
        QTest::addColumn<QString>("context");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray name = driver.toLatin1();
            const char* d = name.constData();
            QTest::addRow("%s project", d) << driver << "pH" << TaskListParams::Kind::ProjectList << "pH" << "" << "";
            QTest::addRow("%s inbox", d) << driver << "GLOBAL INBOX" << TaskListParams::Kind::ProjectList << "GLOBAL INBOX" << "" << "";
            QTest::addRow("%s review flagged", d) << driver << "INTERNAL REVIEW FLAGGED" << TaskListParams::Kind::ProjectList << "GLOBAL INBOX"
                                                  << "1" << "";
            QTest::addRow("%s review everything", d) << driver << "INTERNAL REVIEW EVERYTHING" << TaskListParams::Kind::ProjectList << "GLOBAL INBOX"
                                                     << "" << "";
            QTest::addRow("%s context", d) << driver << "cA" << TaskListParams::Kind::ContextList << "GLOBAL INBOX" << "" << "cA";
        }
    }

    // Drops three links with a text below the rows and checks each new task, then the log as a
    // whole, the counts and the selection.
    void linksDroppedOnEmptySpaceBecomeTasks()
    {
        QFETCH(QString, driver);
        QFETCH(QString, list);
        QFETCH(TaskListParams::Kind, kind);
        QFETCH(QString, project);
        QFETCH(QString, flagged);
        QFETCH(QString, context);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        PaneDrops drops(tdb.db(), list, kind);
        TestSql::clearChangeLog(tdb.db());
        LibraryBeside library(tdb.db());
        QMap<QString, int> counts = library.counts();
        // Counts the signal for the whole drop: one is expected, not one per link.
        QSignalSpy firstRun(&drops.pane, &NuActionDockWidget::deactivateFirstRun);
        // Texts reach the database as they are, quotes and all.
        const QString title = QStringLiteral("Robert'); drop table nuitems;--");
        const QStringList urls = { QStringLiteral("https://example.org/one"), QStringLiteral("https://example.org/two"),
                                   QStringLiteral("https://example.org/three") };
        // Only the first line becomes the title, and all three tasks share it; the second line
        // must not show up in any name.
        const auto mime = links(urls, title + QStringLiteral("\nsecond line"));
        QVERIFY(drops.drop(mime.get(), drops.emptySpace()));
        QCOMPARE(drops.action, Qt::CopyAction);

        // One task per link, made in the same millisecond and still each with its own uid.
        const QStringList made = newTaskUIDs(tdb.db());
        QCOMPARE(made.size(), 3);
        // A set drops duplicates, so a size of 3 proves that the uids differ.
        QCOMPARE(QSet<QString>(made.begin(), made.end()).size(), 3);
        QStringList expectedLog;
        for (int i = 0; i < made.size(); ++i) {
            const QVariantList row = TestSql::row(
                tdb.db(), QStringLiteral("select name, url, nuprojects_uid, coalesce(flagged, 0), review_dt, task_type "
                                         "from nuitems where uid=?"),
                { made.at(i) });
            QCOMPARE(row.at(0).toString(), title);
            QCOMPARE(row.at(1).toString(), urls.at(i));
            QCOMPARE(row.at(2).toString(), project);
            QCOMPARE(row.at(3).toString(), flagged.isEmpty() ? QStringLiteral("0") : flagged);
            QVERIFY(row.at(4).isNull());
            // The project's default type (Home: decision; the Inbox: action).
            QCOMPARE(row.at(5).toInt(), project == QLatin1String("pH") ? 2 : 0);
            const QString attachment = TestSql::value(tdb.db(), QStringLiteral("select uid from nuattachments where "
                                                                               "itemuid=? and att_type='URL'"),
                                                      { made.at(i) })
                                           .toString();
            QVERIFY(!attachment.isEmpty());
            // The order matters, because the log is compared entry by entry: first the task, then
            // its URL attachment, then the flag or the context link.
            expectedLog << TestSql::logEntry("INSERT", "nuitems", made.at(i))
                        << TestSql::logEntry("INSERT", "nuattachments", attachment);
            // The flag is a separate UPDATE after the insert, not part of it.
            if (!flagged.isEmpty())
                expectedLog << TestSql::logEntry("UPDATE", "nuitems", made.at(i));
            if (!context.isEmpty()) {
                // A link made this way has no role; a role would make this query find nothing.
                const QString link = TestSql::value(tdb.db(), QStringLiteral("select uid from nuitemcontext where "
                                                                             "itemuid=? and contextuid=? and "
                                                                             "coalesce(type,'')=''"),
                                                    { made.at(i), context })
                                         .toString();
                QVERIFY(!link.isEmpty());
                expectedLog << TestSql::logEntry("INSERT", "nuitemcontext", link);
            }
        }
        // Each task's writes are complete before those of the next begin.
        QCOMPARE(TestSql::changeLog(tdb.db()), expectedLog);
        // The four fixture tasks plus the three new ones. The table is still there, though the
        // title holds a drop statement.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitems")).toInt(), 4 + 3);
        // The library counts the three new tasks where they were filed and linked.
        counts[project] += 3;
        // In a context list each task counts twice in the library: once in the Inbox and once
        // under the context.
        if (!context.isEmpty())
            counts[context] += 3;
        QCOMPARE(library.counts(), counts);
        QCOMPARE(firstRun.size(), 1);
        // The last new task is the current row.
        QCOMPARE(drops.tree()->currentIndex().siblingAtColumn(KyTaskColumns::ColUid).data().toString(), made.last());
    }

    // Segment numbers belong to a layout: 6 is tomorrow in the short bar. Upcoming is 4 and means
    // seven days on, so 16 December becomes the 23rd. An empty date stands for null.
    void linksOnReviewNextStepsAreDueOnTheSegment_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("segment");
        QTest::addColumn<QString>("review");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray name = driver.toLatin1();
            const char* d = name.constData();
            QTest::addRow("%s tomorrow, short bar", d) << driver << 1 << 6 << "2026-12-17 09:00:00 +0000";
            QTest::addRow("%s someday, short bar", d) << driver << 1 << 7 << "";
            QTest::addRow("%s upcoming, long bar", d) << driver << 2 << 4 << "2026-12-23 09:00:00 +0000";
            QTest::addRow("%s everything", d) << driver << 2 << 0 << "";
        }
    }

    // Follows the date from the selected segment through the drop into the database.
    void linksOnReviewNextStepsAreDueOnTheSegment()
    {
        QFETCH(QString, driver);
        QFETCH(int, setting);
        QFETCH(int, segment);
        QFETCH(QString, review);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        // Written before the pane is built, so that the bar has the layout the segment number is
        // meant for.
        QSettings().setValue(QStringLiteral("reviewTimeSelection"), setting);
        PaneDrops drops(tdb.db(), QStringLiteral("INTERNAL REVIEW NEXT STEPS"));
        drops.pane.dateSegmentControl()->setSegmentSelected(segment, true, true);
        const auto mime = links({ QStringLiteral("https://example.org/") });
        QVERIFY(drops.drop(mime.get(), drops.emptySpace()));
        const QStringList made = newTaskUIDs(tdb.db());
        QCOMPARE(made.size(), 1);
        const QVariantList row = TestSql::row(tdb.db(), QStringLiteral("select review_dt, nuprojects_uid from nuitems "
                                                                       "where uid=?"),
                                              { made.first() });
        // Stored in UTC: 10:00 in Berlin in December is 09:00 +0000.
        QCOMPARE(row.at(0).isNull() ? QString() : row.at(0).toString(), review);
        QCOMPARE(row.at(1).toString(), QStringLiteral("GLOBAL INBOX"));
    }

    // The rule behind the dates as a table of day offsets, for each layout and also for segments
    // outside the bar.
    void reviewDatesOfLinkDrops_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("segment");
        QTest::addColumn<int>("days"); // -99: no date
        // A marker outside the real offsets, which run from -1 to 7. The test slot compares with
        // the same number.
        const int none = -99;
        // Without a bar a segment number can still be passed: 5 gives today, while 0 gives no
        // date.
        QTest::newRow("no bar") << 0 << 5 << 0;
        QTest::newRow("no bar, no segment") << 0 << 0 << none;
        // Segments 1 to 4 mean the same in both layouts, and so does -1 for no selection.
        for (int setting : { 1, 2 }) {
            QTest::addRow("month %d", setting) << setting << 1 << 0;
            QTest::addRow("week %d", setting) << setting << 2 << 0;
            QTest::addRow("overdue %d", setting) << setting << 3 << -1;
            QTest::addRow("upcoming %d", setting) << setting << 4 << 7;
            QTest::addRow("nothing selected %d", setting) << setting << -1 << none;
        }
        // From 5 on the layouts part. The short bar has today, tomorrow and someday at 5, 6 and 7,
        // and nothing after that.
        QTest::newRow("short today") << 1 << 5 << 0;
        QTest::newRow("short tomorrow") << 1 << 6 << 1;
        QTest::newRow("short someday") << 1 << 7 << none;
        QTest::newRow("short has no segment 8") << 1 << 8 << none;
        // The long bar puts yesterday at 5, so today moves to 6 and the offset is the segment
        // minus 6: segment 10 is 10 - 6 = 4 days on. Someday follows at 11.
        QTest::newRow("long yesterday") << 2 << 5 << -1;
        QTest::newRow("long today") << 2 << 6 << 0;
        QTest::newRow("long tomorrow") << 2 << 7 << 1;
        QTest::newRow("long in four days") << 2 << 10 << 4;
        QTest::newRow("long someday") << 2 << 11 << none;
        QTest::newRow("past the bar") << 2 << 12 << none;
    }

    // Passes the time in, so this needs neither a pane nor a database.
    void reviewDatesOfLinkDrops()
    {
        QFETCH(int, setting);
        QFETCH(int, segment);
        QFETCH(int, days);
        const auto layout = KyReviewDateBarSetting::Layout(setting);
        const QDateTime date = NuTaskDropHandler::linkReviewDate(layout, segment, kNow);
        if (days == -99)
            QVERIFY(date.isNull());
        else
            QCOMPARE(date, kNow.addDays(days));
    }

    void plainTextBecomesAnInformationTask_data()
    {
        QTest::addColumn<QString>("driver");
        for (const QString& driver : TestDatabase::drivers())
            QTest::newRow(qPrintable(driver)) << driver;
    }

    // Drops text of several lines with quotes and checks where the task goes and what stays
    // selected.
    void plainTextBecomesAnInformationTask()
    {
        QFETCH(QString, driver);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        PaneDrops drops(tdb.db(), QStringLiteral("pH"));
        const QModelIndex current = drops.row(QStringLiteral("tMiddle"));
        // The current row decides the place. tMiddle lies under tTop, so the new task gets tTop as
        // its parent.
        drops.tree()->setCurrentIndex(current);
        TestSql::clearChangeLog(tdb.db());
        QMimeData mime;
        const QString text = QStringLiteral("Buy 'milk'\n- bread\n\"cheese\"");
        mime.setText(text);
        // Dropped over tOther, at the top level. If the pointer's row counted, the parent would be
        // null instead of tTop.
        QVERIFY(drops.drop(&mime, drops.on(QStringLiteral("tOther"))));
        QCOMPARE(drops.action, Qt::CopyAction);
        const QStringList made = newTaskUIDs(tdb.db());
        QCOMPARE(made.size(), 1);
        // The expected type is 1 although Home's default is 2: for dropped text the information
        // type wins over the project's.
        const QVariantList row = TestSql::row(
            tdb.db(), QStringLiteral("select name, task_type, nuprojects_uid, super_uid from nuitems where uid=?"),
            { made.first() });
        // The whole text, not split; beside the current row, under its parent.
        QCOMPARE(row, QVariantList({ text, 1, "pH", "tTop" }));
        // Text is one insert; unlike a link it brings no attachment.
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList({ TestSql::logEntry("INSERT", "nuitems", made.first()) }));
        // The selection stays where it was, whereas links dropped on empty space move it to the
        // last new task.
        QCOMPARE(drops.tree()->currentIndex().siblingAtColumn(KyTaskColumns::ColUid).data().toString(),
                 QStringLiteral("tMiddle"));
    }

    // Plain text and a handed-over web link on a list that is no project file their task as
    // Add Task does: in the Inbox, flagged on Review Flagged, linked to the context of a
    // context list, dated on a dated segment; a list's id is never stored as its project.
    void newTasksOnListsThatAreNoProjectGoToTheInbox_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("list");
        QTest::addColumn<TaskListParams::Kind>("kind");
        QTest::addColumn<bool>("webLink");
        QTest::addColumn<int>("flagged");
        QTest::addColumn<QString>("context");
        QTest::addColumn<bool>("dated");
        QTest::addColumn<bool>("shown"); // the row joins the shown list
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray name = driver.toLatin1();
            const char* d = name.constData();
            // The same six lists are run for dropped text and for a web link handed over.
            for (bool webLink : { false, true }) {
                const char* how = webLink ? "web link" : "text";
                QTest::addRow("%s %s, review flagged", d, how)
                    << driver << "INTERNAL REVIEW FLAGGED" << TaskListParams::Kind::ProjectList << webLink << 1 << "" << false << true;
                QTest::addRow("%s %s, review everything", d, how)
                    << driver << "INTERNAL REVIEW EVERYTHING" << TaskListParams::Kind::ProjectList << webLink << 0 << "" << false << true;
                QTest::addRow("%s %s, context", d, how) << driver << "cA" << TaskListParams::Kind::ContextList << webLink << 0 << "cA" << false << true;
                QTest::addRow("%s %s, completed", d, how)
                    << driver << "GLOBAL COMPLETED" << TaskListParams::Kind::ProjectList << webLink << 0 << "" << false << false;
                QTest::addRow("%s %s, trash", d, how)
                    << driver << "GLOBAL DELETED" << TaskListParams::Kind::ProjectList << webLink << 0 << "" << false << false;
                QTest::addRow("%s %s, next steps tomorrow", d, how)
                    << driver << "INTERNAL REVIEW NEXT STEPS" << TaskListParams::Kind::ProjectList << webLink << 0 << "" << true << true;
            }
            // The tag itself selects a third way in the test: " links," with its space and comma.
            // Renaming this row would turn it into a text drop.
            QTest::addRow("%s links, completed", d)
                << driver << "GLOBAL COMPLETED" << TaskListParams::Kind::ProjectList << false << 0 << "" << false << false;
        }
    }

    // Creates one task in one of three ways and checks that the result depends on the list and not
    // on the way.
    void newTasksOnListsThatAreNoProjectGoToTheInbox()
    {
        QFETCH(QString, list);
        QFETCH(TaskListParams::Kind, kind);
        QFETCH(bool, webLink);
        QFETCH(int, flagged);
        QFETCH(QString, context);
        QFETCH(bool, dated);
        QFETCH(bool, shown);
        // The web link tags hold " link," without the s, so they don't match.
        const bool linkDrop = QByteArray(QTest::currentDataTag()).contains(" links,");
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        // The short layout, in which segment 6 is tomorrow. It has to be stored before the pane is
        // created.
        QSettings().setValue(QStringLiteral("reviewTimeSelection"), 1);
        PaneDrops drops(tdb.db(), list, kind);
        QString review;
        if (dated) {
            // Tomorrow on the bar of eight segments.
            drops.pane.dateSegmentControl()->setSegmentSelected(6, true, true);
            // The expected date comes from the bar itself; the next line makes sure that it really
            // is tomorrow by the fixed clock.
            const QDateTime when = NuTaskDateBar::segmentDate(6);
            QCOMPARE(when.date(), kNow.date().addDays(1));
            // Rebuilds the stored form by hand: the time in UTC, followed by a constant offset.
            review = when.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
        }
        // Taken after the list is set up and before the task is made, so the difference is due to
        // the new task alone.
        LibraryBeside library(tdb.db());
        QMap<QString, int> counts = library.counts();
        if (linkDrop) {
            const auto mime = links({ QStringLiteral("https://example.org/a") });
            QVERIFY(drops.drop(mime.get(), drops.emptySpace()));
        } else if (webLink) {
            // Goes to the handler directly, without a drag, so there is no drop position involved.
            drops.pane.dropHandler()->addLink(QUrl(QStringLiteral("https://example.org/x")), QStringLiteral("Example"));
        } else {
            QMimeData mime;
            mime.setText(QStringLiteral("Call the plumber"));
            QVERIFY(drops.drop(&mime, drops.emptySpace()));
        }

        const QStringList made = newTaskUIDs(tdb.db());
        QCOMPARE(made.size(), 1);
        // The last two columns check that a task made on Completed or in the Trash is neither
        // completed nor deleted itself.
        const QVariantList row = TestSql::row(
            tdb.db(), QStringLiteral("select nuprojects_uid, coalesce(flagged, 0), review_dt, super_uid, "
                                     "coalesce(deleted_flag, 0), completed_dt from nuitems where uid=?"),
            { made.first() });
        QCOMPARE(row.at(0).toString(), QStringLiteral("GLOBAL INBOX"));
        QCOMPARE(row.at(1).toInt(), flagged);
        QCOMPARE(row.at(2).isNull() ? QString() : row.at(2).toString(), linkDrop ? QString() : review);
        QVERIFY(row.at(3).isNull());
        QCOMPARE(row.at(4).toInt(), 0);
        QVERIFY(row.at(5).isNull());
        const QStringList linked = TestSql::column(
            tdb.db(), QStringLiteral("select contextuid from nuitemcontext where itemuid=?"), { made.first() });
        // One link to the shown context, or none at all; a comparison of whole lists also catches
        // a surplus one.
        QCOMPARE(linked, context.isEmpty() ? QStringList() : QStringList { context });
        // No task anywhere is filed under a list's id.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitems where nuprojects_uid like "
                                                         "'INTERNAL%' or nuprojects_uid in ('GLOBAL COMPLETED', "
                                                         "'GLOBAL DELETED', 'cA')"))
                     .toInt(),
                 0);
        // On Completed and in the Trash the new task must stay out of the list, since it belongs
        // to neither.
        QCOMPARE(drops.row(made.first()).isValid(), shown);
        // Filed outside the shown list: the Inbox counts it, and the context it was linked to.
        counts[QStringLiteral("GLOBAL INBOX")] += 1;
        // The context gains a task in addition to the Inbox, not instead of it.
        if (!context.isEmpty())
            counts[context] += 1;
        QCOMPARE(library.counts(), counts);
    }

    // Rows a drop adds bring their projects into the scope bar's choices at once, as
    // a reload of the list would; a narrowed list keeps its choice.
    void aDropOffersTheScopeOfTheRowsItAdds_data()
    {
        // The offered column lists the bar's titles after the drop, with a star on the chosen one.
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("list");
        QTest::addColumn<TaskListParams::Kind>("kind");
        QTest::addColumn<QString>("narrowTo");  // the choice made before the drop, or none
        QTest::addColumn<QString>("dropped");   // text, links or a copy of tOther
        QTest::addColumn<QStringList>("offered");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray name = driver.toLatin1();
            const char* d = name.constData();
            QTest::addRow("%s text on Review Flagged", d) << driver << "INTERNAL REVIEW FLAGGED" << TaskListParams::Kind::ProjectList << ""
                                                          << "text" << QStringList({ "All*", "Inbox" });
            QTest::addRow("%s links on a context", d)
                << driver << "cA" << TaskListParams::Kind::ContextList << "" << "links" << QStringList({ "All*", "Inbox" });
            // Garden is there before the drop through its completed task; Home comes in with the
            // copy of tOther.
            QTest::addRow("%s a copy on Completed", d)
                << driver << "GLOBAL COMPLETED" << TaskListParams::Kind::ProjectList << "" << "copy" << QStringList({ "All*", "Garden", "Home" });
            // The copy belongs to Home, yet the choice must stay on Garden and not jump to the new
            // project or back to All.
            QTest::addRow("%s a copy on Completed narrowed", d)
                << driver << "GLOBAL COMPLETED" << TaskListParams::Kind::ProjectList << "Garden" << "copy" << QStringList({ "All", "Garden*", "Home" });
        }
    }

    void aDropOffersTheScopeOfTheRowsItAdds()
    {
        QFETCH(QString, list);
        QFETCH(TaskListParams::Kind, kind);
        QFETCH(QString, narrowTo);
        QFETCH(QString, dropped);
        QFETCH(QStringList, offered);
        MERIVON_TEST_DATABASE(tdb);
        // Adds a completed task to Garden, so that Completed has a row and a project to narrow to.
        MERIVON_FIXTURE(tdb.db(), QString::fromLatin1(kFixture) + QStringLiteral("task Harvest  uid=tHarvest  project=pG  completed\n"));
        PaneDrops drops(tdb.db(), list, kind);
        KyScopeBar* bar = drops.pane.scopeRow()->scopeBar();
        // Reads the titles and marks the selected one, so that one comparison covers both. A
        // selection outside the titles gets no star and makes the comparison fail.
        const auto shown = [bar] {
            QStringList titles = bar->filterSegmentTitles();
            const int chosen = bar->selectedFilterSegment();
            if (chosen >= 0 && chosen < titles.size())
                titles[chosen] += QLatin1Char('*');
            return titles;
        };
        if (!narrowTo.isEmpty()) {
            // Chosen by a click on the bar, as the user narrows the list.
            const int segment = bar->filterSegmentTitles().indexOf(narrowTo);
            // indexOf gives -1 for a missing title, and 0 is All, which narrows nothing; both are
            // ruled out.
            QVERIFY(segment > 0);
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->filterSegmentRect(segment).center());
            // The state before the drop, without Home, which shows that the drop is what brings it
            // in.
            QCOMPARE(shown(), QStringList({ "All", narrowTo + QLatin1Char('*') }));
        }

        if (dropped == QLatin1String("text")) {
            QMimeData mime;
            mime.setText(QStringLiteral("Call the plumber"));
            QVERIFY(drops.drop(&mime, drops.emptySpace()));
        } else if (dropped == QLatin1String("links")) {
            const auto mime = links({ QStringLiteral("https://example.org/a") });
            QVERIFY(drops.drop(mime.get(), drops.emptySpace()));
        } else {
            // Copied with Alt, because Completed refuses a plain task.
            const auto mime = task(QStringLiteral("tOther"));
            QVERIFY(drops.drop(mime.get(), drops.emptySpace(), Qt::AltModifier));
        }
        QStringList made = newTaskUIDs(tdb.db());
        // tHarvest comes from this test's own fixture, and newTaskUIDs leaves out only the four
        // shared tasks.
        made.removeAll(QStringLiteral("tHarvest"));
        QCOMPARE(made.size(), 1);
        // The row has to be in the model even when the list is narrowed to another project.
        QVERIFY(drops.row(made.first()).isValid());
        // Waits for the bar, so the titles may also be updated a little after the drop returns.
        QTRY_COMPARE(shown(), offered);
    }

    void aTaskDroppedOnADateSegmentIsRescheduled_data()
    {
        QTest::addColumn<QString>("driver");
        for (const QString& driver : TestDatabase::drivers())
            QTest::newRow(qPrintable(driver)) << driver;
    }

    // Moves tDeep to tomorrow by a drop on the date bar, then drops it on someday to clear the
    // date again.
    void aTaskDroppedOnADateSegmentIsRescheduled()
    {
        QFETCH(QString, driver);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        PaneDrops drops(tdb.db(), QStringLiteral("INTERNAL REVIEW NEXT STEPS"));
        KyDateSegmentControl* bar = drops.pane.dateSegmentControl();
        TestSql::clearChangeLog(tdb.db());
        // Kept only to compare addresses later; the list may have replaced this model by then, so
        // it must not be used.
        ActionModel* before = drops.pane.actionModel();
        const auto mime = task(QStringLiteral("tDeep"));
        // No setting is stored here. The bar shows its long layout, where tomorrow is segment 7
        // and not 6.
        const int tomorrow = 7;
        const int tomorrowCount = DateBarBadges::number(bar, tomorrow);
        // Enters at the drop's own position, checks that this point belongs to the segment meant,
        // and then delivers the drop. The checks return only from the lambda when they fail, so
        // the test slot itself goes on.
        const auto dropOnSegment = [&](int segment, QDropEvent* event) {
            QDragEnterEvent enter(event->position().toPoint(), event->possibleActions(), event->mimeData(),
                                  Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &enter);
            QVERIFY(enter.isAccepted());
            QCOMPARE(bar->segmentAt(event->position().toPoint()), segment);
            QApplication::sendEvent(bar, event);
        };
        QDropEvent event(bar->segmentRect(tomorrow).center(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                         mime.get(), Qt::LeftButton, Qt::NoModifier);
        dropOnSegment(tomorrow, &event);
        QVERIFY(event.isAccepted());
        // A move here, while a task dropped on the tree ends as a link.
        QCOMPARE(event.dropAction(), Qt::MoveAction);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select review_dt from nuitems where uid='tDeep'")).toString(),
                 QStringLiteral("2026-12-17 09:00:00 +0000"));
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList({ TestSql::logEntry("UPDATE", "nuitems", "tDeep") }));
        // A new date can change which rows belong in the list, so it is read anew into another
        // model; a drop on the tree keeps its model.
        QVERIFY(drops.pane.actionModel() != before);
        // The date bar counts the task on its new day.
        QCOMPARE(DateBarBadges::number(bar, tomorrow), tomorrowCount + 1);

        // Someday clears the date.
        QDropEvent someday(bar->segmentRect(11).center(), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        // Segment 11 is someday in the long layout. The same mime data serves both drops.
        dropOnSegment(11, &someday);
        QVERIFY(someday.isAccepted());
        QVERIFY(TestSql::value(tdb.db(), QStringLiteral("select review_dt from nuitems where uid='tDeep'")).isNull());
    }

    // Each row breaks one condition: no segment, a task that doesn't exist, or a drag without a
    // task.
    void aDateSegmentDropWithoutATaskChangesNothing_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("segment");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("%s no segment", qPrintable(driver)) << driver << "tDeep" << -1;
            QTest::addRow("%s unknown task", qPrintable(driver)) << driver << "tNobody" << 7;
            QTest::addRow("%s no task", qPrintable(driver)) << driver << "" << 7;
        }
    }

    void aDateSegmentDropWithoutATaskChangesNothing()
    {
        QFETCH(QString, driver);
        QFETCH(QString, payload);
        QFETCH(int, segment);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        PaneDrops drops(tdb.db(), QStringLiteral("INTERNAL REVIEW NEXT STEPS"));
        TestSql::clearChangeLog(tdb.db());
        // An empty payload stands for a drag of links, which is valid elsewhere but holds no task
        // to reschedule.
        std::unique_ptr<QMimeData> mime = payload.isEmpty() ? links({ QStringLiteral("https://example.org") })
                                                            : task(payload);
        ActionModel* before = drops.pane.actionModel();
        // The position has no meaning in this test, as the segment is passed in next to the event;
        // that also allows -1.
        QDropEvent event(QPointF(1, 1), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        drops.pane.dropHandler()->dropOnDateSegment(&event, segment);
        QVERIFY(!event.isAccepted());
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
        // The same model as before: a drop that changes nothing must not reload the list.
        QCOMPARE(drops.pane.actionModel(), before);
    }

    void linksFiledIntoAProject_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("shown");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("%s shown list", qPrintable(driver)) << driver << true;
            QTest::addRow("%s other project", qPrintable(driver)) << driver << false;
        }
    }

    // Files two links into Garden by way of the pane, once while Garden is on show and once while
    // Home is.
    void linksFiledIntoAProject()
    {
        QFETCH(QString, driver);
        QFETCH(bool, shown);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        PaneDrops drops(tdb.db(), shown ? QStringLiteral("pG") : QStringLiteral("pH"));
        // The new tasks may raise this number only if their project is the one shown.
        const int rowsBefore = drops.pane.actionModel()->rowCount(QModelIndex());
        TestSql::clearChangeLog(tdb.db());
        const auto mime = links({ QStringLiteral("https://example.org/a"), QStringLiteral("https://example.org/b") });
        QDropEvent event(QPointF(1, 1), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        // Project, date and context are handed over ready made. The date has to be stored exactly
        // as given, and an empty context makes no link.
        drops.pane.addURLsDroppedOnProject(&event, QStringLiteral("pG"), QStringLiteral("2026-12-20 08:00:00 +0000"),
                                           shown ? QString() : QStringLiteral("cA"));
        QVERIFY(event.isAccepted());
        QCOMPARE(event.dropAction(), Qt::CopyAction);
        // Garden has no tasks in the fixture, so the rows found are just the new ones.
        const QList<QVariantList> rows = TestSql::rows(
            tdb.db(), QStringLiteral("select uid, name, nuprojects_uid, review_dt from nuitems where nuprojects_uid='pG' "
                                     "order by id"));
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.at(0).at(0) != rows.at(1).at(0));
        for (const QVariantList& row : rows) {
            QCOMPARE(row.at(3).toString(), QStringLiteral("2026-12-20 08:00:00 +0000"));
            // One context link per task when a context was passed, otherwise none.
            QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitemcontext where itemuid=?"),
                                    { row.at(0) })
                         .toInt(),
                     shown ? 0 : 1);
        }
        // The drag had no text, so the address serves as the name.
        QCOMPARE(rows.at(0).at(1).toString(), QStringLiteral("https://example.org/a"));
        // Two rows more in Garden; in Home the list stays as it was, though the tasks were stored.
        QCOMPARE(drops.pane.actionModel()->rowCount(QModelIndex()), rowsBefore + (shown ? 2 : 0));

        // Without links nothing happens.
        QMimeData empty;
        // Mime data without any format. The event stays unaccepted, and Garden still has the two
        // tasks from before.
        QDropEvent nothing(QPointF(1, 1), Qt::CopyAction, &empty, Qt::LeftButton, Qt::NoModifier);
        drops.pane.addURLsDroppedOnProject(&nothing, QStringLiteral("pG"), QString(), QString());
        QVERIFY(!nothing.isAccepted());
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitems where nuprojects_uid='pG'")).toInt(),
                 2);
    }

    void aWebLinkHandedOverBecomesATask_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("%s titled", qPrintable(driver)) << driver << "Example" << "Example";
            QTest::addRow("%s untitled", qPrintable(driver)) << driver << "" << "https://example.org/x";
        }
    }

    // Hands a link to the drop handler without a drag event. The task goes into the shown project,
    // and an empty title is replaced by the address.
    void aWebLinkHandedOverBecomesATask()
    {
        QFETCH(QString, driver);
        QFETCH(QString, title);
        QFETCH(QString, name);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        PaneDrops drops(tdb.db(), QStringLiteral("pG"));
        // Watches for the selection the new task has to receive.
        QSignalSpy selections(&drops.pane, &NuActionDockWidget::itemSelectionChanged);
        drops.pane.dropHandler()->addLink(QUrl(QStringLiteral("https://example.org/x")), title);
        const QStringList made = newTaskUIDs(tdb.db());
        QCOMPARE(made.size(), 1);
        QCOMPARE(TestSql::row(tdb.db(), QStringLiteral("select name, url, nuprojects_uid from nuitems where uid=?"),
                              { made.first() }),
                 QVariantList({ name, "https://example.org/x", "pG" }));
        QVERIFY(!selections.isEmpty());
        // Earlier signals may concern other rows, so only the last one is checked: its first
        // argument is the index of the new task.
        QCOMPARE(selections.last().first().toModelIndex().siblingAtColumn(KyTaskColumns::ColUid).data().toString(),
                 made.first());
    }
};

// Makes the test program's entry point. The moc output has to follow because the class is defined
// in this source file.
MERIVON_TEST_MAIN(TestTaskDrops)
#include "tst_taskdrops.moc"
