/*
 * Plays presses and moves on the library tree and checks the drag that comes out: its payload, hot
 * spot and image, which rows can start one, and how the tree carries on afterwards. Each test
 * fills a database from kFixture and builds a Library on it; where drags are watched, a
 * DragSimulator is set up before that. Rows are named by uid and turned into pointer positions
 * through indexForUID() and visualRect().
 */
#include "dragsimulator.h"
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "widgets/kydragpayload.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

namespace {

// Kitchen is indented below Home, so there is a parent row to move up into. Home has no runstatus
// and serves as the active project; the values 1, 2 and 3 are the rows tested as on hold,
// cancelled and completed.
const char* const kFixture = R"(
project Home  uid=pH
  project Kitchen  uid=pK
project Garden  uid=pG  runstatus=1
project Attic  uid=pA  runstatus=2
project Cellar  uid=pC  runstatus=3
context Anna  uid=cAnna
context Desk  uid=cDesk
)";

struct Library
{
    // The dock has to be sized and shown first: the tests press at positions taken from
    // visualRect(), which are of use only once the rows are laid out inside the viewport.
    explicit Library(QSqlDatabase db)
        : dock(db)
    {
        dock.resize(300, 900);
        dock.show();
    }
    NuProjectTreeWidget* tree() { return dock.projectTreeWidget(); }
    QModelIndex row(const QString& uid) { return dock.projectModel()->indexForUID(uid); }
    QPoint centreOf(const QString& uid) { return tree()->visualRect(row(uid)).center(); }
    void press(const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(tree()->viewport(), button, Qt::NoModifier, at);
    }
    // A move has no button of its own, so the event carries NoButton and the held buttons
    // separately. sendEvent() delivers at once, so the tree has handled the move when this
    // returns.
    void move(const QPoint& to, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        QMouseEvent event(QEvent::MouseMove, to, tree()->viewport()->mapToGlobal(to), Qt::NoButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &event);
    }
    // One press and one move of exactly the start distance, the shortest that counts as a drag.
    // With a distance of 10 and a press at (150, 50) the move goes to (160, 50). No release is
    // sent.
    void drag(const QString& uid, const QPoint& offset = QPoint(0, 0))
    {
        const QPoint at = centreOf(uid) + offset;
        press(at);
        move(at + QPoint(QApplication::startDragDistance(), 0));
    }
    NuProjectDockWidget dock;
};

// Cuts out the 10 by 10 pixels from (14, 11), where the badge is painted. Both sides of a
// comparison pass through here and so have the same pixel format.
QImage badgeArea(const QPixmap& picture)
{
    return picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied).copy(QRect(14, 11, 10, 10));
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with _data has filled in,
// and calls init() before each of these runs.
class TestLibraryDrag : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }

    void projectsAndContextsCarryTheirUid_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("project") << "pK" << KyDragPayload::ProjectFormat << "Kitchen";
        QTest::newRow("context") << "cAnna" << KyDragPayload::ContextFormat << "Anna";
    }

    void projectsAndContextsCarryTheirUid()
    {
        QFETCH(QString, uid);
        QFETCH(QString, format);
        QFETCH(QString, name);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        DragSimulator drags;
        Library library(tdb.db());
        // Pressed off the centre on purpose, so that the hot spot below can only match if it
        // follows the pointer and not the middle of the row.
        library.drag(uid, QPoint(-20, 2));
        QCOMPARE(drags.dragCount(), 1);
        QCOMPARE(drags.data(format), uid.toLatin1());
        QCOMPARE(drags.text(), name);
        // Two formats are the row's own and the plain text, both read above; there is no room for
        // a third.
        QCOMPARE(drags.formats().size(), 2);
        QVERIFY(!drags.formats().contains(KyDragPayload::TaskFormat));
        QCOMPARE(drags.supportedActions(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
        QCOMPARE(drags.proposedAction(), Qt::MoveAction);
        QCOMPARE(drags.pixmap().size(), QSize(library.tree()->width(), 22));
        // The image lies over the row, 4 px right of its left edge.
        const QRect rect = library.tree()->visualRect(library.row(uid));
        // The pointer is where the drag starts, not where the press was. With a start distance of
        // 10, a row at left 20, top 40 and centre (160, 50) has the pointer at (150, 52), so the
        // hot spot is (126, 12).
        const QPoint pointer = library.centreOf(uid) + QPoint(-20 + QApplication::startDragDistance(), 2);
        QCOMPARE(drags.hotSpot(), QPoint(pointer.x() - rect.left() - 4, pointer.y() - rect.top()));
    }

    // A first movement up or down reaches the next row before the drag starts: the
    // drag still carries the row pressed.
    void theRowPressedIsDragged_data()
    {
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("direction");   // -1 up, 1 down
        QTest::newRow("project, moving up into its parent") << "pK" << KyDragPayload::ProjectFormat << -1;
        QTest::newRow("project, moving down into the next") << "pH" << KyDragPayload::ProjectFormat << 1;
        QTest::newRow("context, moving up") << "cDesk" << KyDragPayload::ContextFormat << -1;
    }

    void theRowPressedIsDragged()
    {
        QFETCH(QString, pressed);
        QFETCH(QString, format);
        QFETCH(int, direction);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        DragSimulator drags;
        Library library(tdb.db());
        const QRect rect = library.tree()->visualRect(library.row(pressed));
        // Pressed near the edge the pointer then leaves by the start distance.
        const QPoint at(rect.center().x(), direction < 0 ? rect.top() + 2 : rect.bottom() - 2);
        // For a row with top 40 and a start distance of 10, moving up goes from y 42 to y 32, into
        // the row above.
        const QPoint moved = at + QPoint(0, direction * QApplication::startDragDistance());
        // Both checks guard the test itself: if the move ended on the pressed row or on empty
        // space, the result would not tell which of two rows is dragged.
        QVERIFY(library.tree()->indexAt(moved) != library.row(pressed));
        QVERIFY(library.tree()->indexAt(moved).isValid());
        library.press(at);
        library.move(moved);
        QCOMPARE(drags.dragCount(), 1);
        QCOMPARE(drags.data(format), pressed.toLatin1());
        QCOMPARE(drags.text(), library.row(pressed).data().toString());
        // The image lies over the row pressed.
        QCOMPARE(drags.hotSpot(), QPoint(moved.x() - rect.left() - 4, moved.y() - rect.top()));
    }

    void otherRowsAreNotDragged_data()
    {
        QTest::addColumn<QString>("uid");
        for (const char* uid : { "GLOBAL INBOX", "INTERNAL REVIEW NEXT STEPS", "INTERNAL PROJECT DASHBOARD",
                                 "GLOBAL COMPLETED", "GLOBAL DELETED", "INTERNAL PROJECTS", "INTERNAL FOCUS" })
            QTest::newRow(uid) << QString::fromLatin1(uid);
    }

    void otherRowsAreNotDragged()
    {
        QFETCH(QString, uid);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        DragSimulator drags;
        Library library(tdb.db());
        // A uid missing from the model would also give no drag, so the row must be there for the
        // count of 0 to mean anything.
        QVERIFY(library.row(uid).isValid());
        library.drag(uid);
        QCOMPARE(drags.dragCount(), 0);
    }

    // All three moves are measured from the same press. The first is one pixel short, the second
    // has the distance but the wrong button; neither may use up the press, since the third must
    // still start the drag.
    void theDragNeedsTheLeftButtonAndTheDistance()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        DragSimulator drags;
        Library library(tdb.db());
        const QPoint at = library.centreOf(QStringLiteral("pH"));
        const int distance = QApplication::startDragDistance();
        library.press(at);
        library.move(at + QPoint(distance - 1, 0));
        QCOMPARE(drags.dragCount(), 0);
        library.move(at + QPoint(distance, 0), Qt::RightButton);
        QCOMPARE(drags.dragCount(), 0);
        library.move(at + QPoint(distance, 0));
        QCOMPARE(drags.dragCount(), 1);
    }

    void theImageShowsTheRunStatus_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("badge");
        QTest::newRow("active") << "pH" << "";
        QTest::newRow("on hold") << "pG" << ":icons2/RunStatusPause10px.png";
        QTest::newRow("cancelled") << "pA" << ":icons2/RunStatusStop10px.png";
        QTest::newRow("completed") << "pC" << ":icons2/RunStatusCompleted10px.png";
    }

    void theImageShowsTheRunStatus()
    {
        QFETCH(QString, uid);
        QFETCH(QString, badge);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Library library(tdb.db());
        // The picture is composed directly, without a drag, so no DragSimulator is needed here.
        const QPixmap picture = library.tree()->composeDragIconForIndex(library.row(uid));
        QCOMPARE(picture.height(), 22);
        // The badge over the icon's lower right part, drawn half opaque; an active project has none.
        QImage expected(QSize(library.tree()->width(), 22), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels; without the fill the comparison would depend on what
        // was in memory.
        expected.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is read. Hints and opacity have to
            // match those of the tree's own painting, because the comparison is pixel by pixel.
            QPainter painter(&expected);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
            painter.setOpacity(0.5);
            const QVariant decoration = library.row(uid).data(Qt::DecorationRole);
            painter.drawPixmap(0, 0, decoration.value<QIcon>().pixmap(22, 22));
            if (!badge.isEmpty())
                painter.drawPixmap(QRect(14, 11, 10, 10), QPixmap(badge));
        }
        // Only the badge's area is compared, since the expected image leaves out the project's
        // name.
        QCOMPARE(badgeArea(picture), badgeArea(QPixmap::fromImage(expected)));
        const QImage active = badgeArea(library.tree()->composeDragIconForIndex(library.row(QStringLiteral("pH"))));
        // A badge picture that failed to load would be missing on both sides above and go
        // unnoticed. Here a row with a badge must differ from Home, and Home must equal itself.
        QCOMPARE(badgeArea(picture) == active, badge.isEmpty());
    }

    // Dropped on the same tree, a project is moved and the model reloaded while the drag
    // runs; the tree goes on with the new rows.
    void aProjectDroppedOnItsOwnTree()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        DragSimulator drags;
        Library library(tdb.db());
        const QPoint garden = library.centreOf(QStringLiteral("pG"));
        // The target is set before the drag, because the drop happens while library.drag() is
        // still running.
        drags.aimAt(library.tree()->viewport(), { garden });
        TestSql::clearChangeLog(tdb.db());
        library.drag(QStringLiteral("pK"));
        QCOMPARE(drags.result(), Qt::MoveAction);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select super_uid from nuprojects where uid='pK'")).toString(),
                 QStringLiteral("pG"));
        // Exactly one write: the moved project's own row, with none for its old or new parent.
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList({ TestSql::logEntry("UPDATE", "nuprojects", "pK") }));
        const QModelIndex moved = library.row(QStringLiteral("pK"));
        QCOMPARE(moved.parent().siblingAtColumn(ProjectItem::UidColumn).data().toString(), QStringLiteral("pG"));
        // The moves after the drag reach the new rows.
        library.move(garden + QPoint(5, 5));
        QVERIFY(!library.tree()->isInDragOperation());
    }

    // The drag swallows the button's release; the next click on another row
    // still selects it and shows its list.
    void theClickAfterADragSelectsItsRow()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        DragSimulator drags;
        Library library(tdb.db());
        library.drag(QStringLiteral("pK"));
        QCOMPARE(drags.dragCount(), 1);
        // The press that began the drag has already made Kitchen current, so the click below has a
        // row to move away from.
        QCOMPARE(library.tree()->currentIndex(), library.row(QStringLiteral("pK")));

        QSignalSpy clicked(library.tree(), &QAbstractItemView::clicked);
        QTest::mouseClick(library.tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          library.centreOf(QStringLiteral("cDesk")));
        QCOMPARE(library.tree()->currentIndex(), library.row(QStringLiteral("cDesk")));
        QCOMPARE(clicked.size(), 1);
        // The click's own press starts afresh; it must not be measured against the earlier press
        // and taken for another drag.
        QCOMPARE(drags.dragCount(), 1);
    }
};

// The class is declared in a source file, so the output of moc has to be included below, after the
// class.
MERIVON_TEST_MAIN(TestLibraryDrag)
#include "tst_librarydrag.moc"
