// The task tree as a view: its set-up, its two styles, what closes the row editor's
// pickers, rows measured again at a new width, and the drop highlight's place.
#include "fixturetree.h"
#include "librarybeside.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "panels/nucalendarinspector.h"
#include "panels/nuprotectionlevelinspector.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nutaskdrophighlight.h"
#include "widgets/nuactiondetailsviewdelegate.h"

#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

const char* const kFixture = R"(
project Home  uid=pH
  task Top  uid=t1
    task Child  uid=t2
      task Grandchild  uid=t3
  task Second  uid=t4
)";

ActionModel* projectList(QSqlDatabase db, const QString& uid)
{
    TaskListParams params;
    params.listUID = uid;
    return new ActionModel(db, params);
}

} // namespace

class TestActionTreeView : public QObject
{
    Q_OBJECT

private slots:
    void setUp()
    {
        NuActionTreeWidget tree;
        QVERIFY(tree.isHeaderHidden());
        QVERIFY(!tree.rootIsDecorated());
        // Rows share one height while no editor is open (only the edited row grows),
        // so long lists need not measure every row.
        QVERIFY(tree.uniformRowHeights());
        QVERIFY(!tree.alternatingRowColors());
        QVERIFY(tree.wordWrap());
        QCOMPARE(tree.indentation(), 14);
        QCOMPARE(tree.currentStyle(), NuActionTreeListStyle);
        QCOMPARE(tree.actionDelegate()->delegateViewMode(), 0);
        QVERIFY(tree.currentProjectUID().isEmpty());
        QCOMPARE(tree.currentProjectLoadFlag(), 0);
    }

    void stylesSwitchRowsAndDragging()
    {
        NuActionTreeWidget tree;
        tree.setCurrentStyle(NuActionTreeDashboardStyle);
        QCOMPARE(tree.currentStyle(), NuActionTreeDashboardStyle);
        QCOMPARE(tree.actionDelegate()->delegateViewMode(), 3);
        QVERIFY(!tree.acceptDrops());
        QVERIFY(!tree.dragEnabled());
        QVERIFY(!tree.showDropIndicator());
        tree.setCurrentStyle(NuActionTreeListStyle);
        QCOMPARE(tree.actionDelegate()->delegateViewMode(), 0);
        QVERIFY(tree.acceptDrops());
        QVERIFY(tree.dragEnabled());
        QVERIFY(tree.showDropIndicator());
    }

    // A dashboard tile without tasks paints no notice; the pane's empty list does.
    void onlyTheListStyleHasAnEmptyListNotice_data() { TestDatabase::addDriverColumn(); }
    void onlyTheListStyleHasAnEmptyListNotice()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        std::unique_ptr<ActionModel> empty(projectList(tdb.db(), QStringLiteral("pNone")));
        NuActionTreeWidget list;
        list.setCurrentProjectUID(QStringLiteral("pNone"), 0);
        list.setModel(empty.get());
        QCOMPARE(list.emptyListTitle(), QStringLiteral("Empty List"));

        NuActionTreeWidget tile;
        tile.setCurrentStyle(NuActionTreeDashboardStyle);
        tile.setCurrentProjectUID(QString(), 0);
        tile.setModel(empty.get());
        QCOMPARE(tile.emptyListTitle(), QString());
        tile.resize(300, 200);
        const QImage painted = tile.viewport()->grab().toImage();
        // Nothing but the ground: every pixel has the colour of the first.
        bool plain = true;
        for (int y = 0; y < painted.height() && plain; y += 3)
            for (int x = 0; x < painted.width() && plain; x += 3)
                plain = painted.pixel(x, y) == painted.pixel(1, 1);
        QVERIFY(plain);
    }

    // The row editor's pickers close when the rows move under them or the tree changes size.
    void scrollingOrResizingClosesThePickers_data() { TestDatabase::addDriverColumn(); }
    void scrollingOrResizingClosesThePickers()
    {
        MERIVON_TEST_DATABASE(tdb);
        QString fixture = QStringLiteral("project Many  uid=pM\n");
        for (int i = 0; i < 60; ++i)
            fixture += QStringLiteral("  task Task %1\n").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY2(FixtureTree::write(tdb.db(), fixture, nullptr), "fixture");
        std::unique_ptr<ActionModel> model(projectList(tdb.db(), QStringLiteral("pM")));
        NuActionTreeWidget tree;
        tree.setModel(model.get());
        tree.resize(500, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QVERIFY(tree.verticalScrollBar()->maximum() > 0);

        NuActionDetailsViewDelegate* delegate = tree.actionDelegate();
        QSignalSpy contextPickers(delegate, &NuActionDetailsViewDelegate::closeContextPickers);
        delegate->protectionLevelPicker()->show();
        tree.verticalScrollBar()->setValue(tree.verticalScrollBar()->value() + 1);
        QVERIFY(!delegate->protectionLevelPicker()->isVisible());
        QCOMPARE(contextPickers.count(), 1);

        delegate->calendarPicker()->show();
        tree.resize(520, 320);
        QVERIFY(!delegate->calendarPicker()->isVisible());
        QVERIFY(contextPickers.count() >= 2);
    }

    // The row being edited shows its whole note, which wraps to more lines in a narrower
    // tree: its row grows, and shrinks again when the tree is widened.
    void rowsAreMeasuredAgainAtANewWidth_data() { TestDatabase::addDriverColumn(); }
    void rowsAreMeasuredAgainAtANewWidth()
    {
        MERIVON_TEST_DATABASE(tdb);
        QString note;
        for (int i = 0; i < 40; ++i)
            note += QStringLiteral("word%1 ").arg(i);
        QVERIFY2(FixtureTree::write(tdb.db(), QStringLiteral("project Long  uid=pL\n  task Notes  comment='%1'\n")
                                                  .arg(note.trimmed()),
                                    nullptr), "fixture");
        std::unique_ptr<ActionModel> model(projectList(tdb.db(), QStringLiteral("pL")));
        NuActionTreeWidget tree;
        tree.setModel(model.get());
        tree.resize(1200, 600);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        const QModelIndex row = model->index(0, 0);
        tree.setCurrentIndex(row);
        tree.edit(row);
        QTRY_VERIFY(tree.actionDelegate()->isExpandedRow(row));
        QTRY_VERIFY(tree.visualRect(row).height() > 42);
        const int wide = tree.visualRect(row).height();
        tree.resize(500, 600);
        QTRY_VERIFY(tree.visualRect(row).height() > wide);
        tree.resize(1200, 600);
        QTRY_COMPARE(tree.visualRect(row).height(), wide);
    }

    // The editor opened on the last row in view is shown whole: the list scrolls.
    void editorOnTheLastVisibleRowScrollsIntoView_data()
    {
        QTest::addColumn<int>("scrolledBy"); // rows scrolled down before, in pixels of the scroll bar
        QTest::newRow("top of the list") << 0;
        QTest::newRow("scrolled a little") << 30;
    }
    void editorOnTheLastVisibleRowScrollsIntoView()
    {
        QFETCH(int, scrolledBy);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QString fixture = QStringLiteral("project Many  uid=pM\n");
        for (int i = 0; i < 40; ++i)
            fixture += QStringLiteral("  task Task %1\n").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY2(FixtureTree::write(tdb.db(), fixture, nullptr), "fixture");
        std::unique_ptr<ActionModel> model(projectList(tdb.db(), QStringLiteral("pM")));
        NuActionTreeWidget tree;
        tree.setModel(model.get());
        tree.resize(700, 320);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        tree.verticalScrollBar()->setValue(scrolledBy);
        const QRect viewport = tree.viewport()->rect();
        // The lowest row whose top is in view, cut off by the bottom or not.
        const QModelIndex last = tree.indexAt(QPoint(10, viewport.bottom() - 2));
        QVERIFY(last.isValid());
        QVERIFY(tree.visualRect(last).top() > viewport.height() / 2);

        tree.setCurrentIndex(last);
        tree.edit(last);
        QPointer<QWidget> editor;
        QTRY_VERIFY((editor = tree.viewport()->findChild<QWidget*>(QStringLiteral("editorframe"))));
        QTRY_VERIFY(tree.visualRect(last).height() > 42);
        QTRY_VERIFY2(viewport.contains(tree.visualRect(last)),
                     qPrintable(QStringLiteral("row %1,%2 %3x%4 in a viewport %5 high")
                                    .arg(tree.visualRect(last).x()).arg(tree.visualRect(last).y())
                                    .arg(tree.visualRect(last).width()).arg(tree.visualRect(last).height())
                                    .arg(viewport.height())));
        QTRY_VERIFY(viewport.contains(editor->geometry()));
        QVERIFY(tree.verticalScrollBar()->value() > scrolledBy);
    }

    // Before rows change behind it, the open editor is saved and closed, its pickers with it.
    void prepareModelChangeSavesAndClosesTheEditor_data() { TestDatabase::addDriverColumn(); }
    void prepareModelChangeSavesAndClosesTheEditor()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        std::unique_ptr<ActionModel> model(projectList(tdb.db(), QStringLiteral("pH")));
        NuActionTreeWidget tree;
        tree.setModel(model.get());
        tree.resize(900, 500);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // Nothing open: nothing happens.
        QSignalSpy closed(&tree, &NuActionTreeWidget::itemEditorClosed);
        tree.prepareModelChange();
        QCOMPARE(closed.count(), 0);

        const QModelIndex row = model->indexForUID(QStringLiteral("t4"));
        tree.setCurrentIndex(row);
        tree.edit(row);
        QPointer<QLineEdit> title;
        QTRY_VERIFY((title = tree.viewport()->findChild<QLineEdit*>(QStringLiteral("titleLineEdit"))));
        title->setText(QStringLiteral("Second, renamed"));
        tree.actionDelegate()->calendarPicker()->show();

        tree.prepareModelChange();
        QTRY_VERIFY(title.isNull() || !title->isVisible());
        QVERIFY(!tree.actionDelegate()->calendarPicker()->isVisible());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(model->indexForUID(QStringLiteral("t4")).data().toString(), QStringLiteral("Second, renamed"));
    }

    // A level picked in the row editor is stored with the row; from then on the
    // library counts the task only where that level is open.
    void protectionLevelPickedRecountsTheEditedTask_data() { TestDatabase::addDriverColumn(); }
    void protectionLevelPickedRecountsTheEditedTask()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        std::unique_ptr<ActionModel> model(projectList(tdb.db(), QStringLiteral("pH")));
        LibraryBeside library(tdb.db());
        NuActionTreeWidget tree;
        tree.setModel(model.get());
        tree.resize(900, 500);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QCOMPARE(library.count("pH"), 4);
        // No row open: the pick has nothing to go to.
        tree.actionDelegate()->protectionLevelPicker()->protectionLevelSelected(3);
        QCOMPARE(library.count("pH"), 4);

        const QModelIndex row = model->indexForUID(QStringLiteral("t4"));
        tree.setCurrentIndex(row);
        tree.edit(row);
        QTRY_VERIFY(tree.viewport()->findChild<QLineEdit*>(QStringLiteral("protectionLevelEdit")));
        tree.actionDelegate()->protectionLevelPicker()->protectionLevelSelected(3);
        QCOMPARE(library.count("pH"), 4);
        tree.prepareModelChange();
        QCOMPARE(TestSql::value(tdb.db(), "select protectionlevel from nuitems where uid='t4'").toInt(), 3);
        QCOMPARE(library.count("pH"), 3);
    }

    // A task dragged over a row marks that row; leaving the tree takes the mark away at once.
    void dragOverTheTreeShowsItsMark_data() { TestDatabase::addDriverColumn(); }
    void dragOverTheTreeShowsItsMark()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        std::unique_ptr<ActionModel> model(projectList(tdb.db(), QStringLiteral("pH")));
        NuActionTreeWidget tree;
        tree.setCurrentProjectUID(QStringLiteral("pH"), 0);
        tree.setModel(model.get());
        tree.expandAll();
        tree.resize(600, 400);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));

        const QModelIndex target = model->indexForUID(QStringLiteral("t4"));
        const QRect mark = NuTaskDropHighlight::rectFor(&tree, target);
        const QPoint over = tree.visualRect(target).center();
        const auto edgeIsBlue = [&] {
            const QColor edge = tree.viewport()->grab().toImage().pixelColor(mark.center().x(), mark.top());
            return edge.blue() > 150 && edge.red() < 160;
        };
        QVERIFY(!edgeIsBlue());

        QMimeData mime;
        mime.setData(QStringLiteral("tessaflume/nuitems_id"), QByteArray("t2"));
        mime.setData(QStringLiteral("tessaflume/drag/source/nuprojects_uid"), QByteArray("pH"));
        mime.setText(QStringLiteral("Child"));
        QDragEnterEvent enter(over, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &enter);
        QDragMoveEvent move(over, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &move);
        QVERIFY(tree.isInDragOperation());
        QCOMPARE(tree.currentDragTarget(), target);
        QVERIFY(edgeIsBlue());

        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(tree.viewport(), &leave);
        QVERIFY(!tree.isInDragOperation());
        QVERIFY(!edgeIsBlue());
    }

    // Over a row the highlight starts at its indentation; over no row it covers the list.
    void dropHighlightPlace_data() { TestDatabase::addDriverColumn(); }
    void dropHighlightPlace()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        std::unique_ptr<ActionModel> model(projectList(tdb.db(), QStringLiteral("pH")));
        NuActionTreeWidget tree;
        tree.setModel(model.get());
        tree.expandAll();
        tree.resize(600, 400);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));

        const QModelIndex grandchild = model->indexForUID(QStringLiteral("t3"));
        const QRect row = tree.visualRect(grandchild);
        const QRect mark = NuTaskDropHighlight::rectFor(&tree, grandchild);
        QCOMPARE(mark.left(), 33);
        QCOMPARE(mark.top(), row.top() + 2);
        QCOMPARE(mark.height(), row.height() - 3);
        QCOMPARE(mark.right(), tree.viewport()->width() - 4);
        QCOMPARE(NuTaskDropHighlight::rectFor(&tree, model->indexForUID(QStringLiteral("t1"))).left(), 5);
        QCOMPARE(NuTaskDropHighlight::rectFor(&tree, QModelIndex()), QRect(1, 1, 596, 396));

        // The frame is drawn in the highlight's blue.
        QImage image(tree.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            NuTaskDropHighlight::paint(&painter, &tree, grandchild);
        }
        const QColor edge = image.pixelColor(mark.center().x(), mark.top());
        QVERIFY2(edge.blue() > 150 && edge.red() < 160, qPrintable(edge.name()));
        const QColor inside = image.pixelColor(mark.center());
        QVERIFY(inside.blue() > inside.red() && inside.red() > 200);
        QCOMPARE(image.pixelColor(mark.left() - 3, mark.center().y()), QColor(Qt::white));
    }
};

MERIVON_TEST_MAIN(TestActionTreeView)
#include "tst_actiontreeview.moc"
