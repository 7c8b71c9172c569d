// The task tree as a view: its set-up, its two styles, what closes the row editor's
// pickers, rows measured again at a new width, and the drop highlight's place.
#include "fixturetree.h"
#include "librarybeside.h"
#include "paintcounter.h"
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
#include <QStandardItemModel>

namespace {

const char* const kFixture = R"(
project Home  uid=pH
  task Top  uid=t1
    task Child  uid=t2
      task Grandchild  uid=t3
  task Second  uid=t4
)";

// Rows that have no sub-rows say they never have any, as a flat task list does.
class LeafRowsModel : public QStandardItemModel
{
public:
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const Qt::ItemFlags flags = QStandardItemModel::flags(index);
        return index.isValid() && !hasChildren(index) ? flags | Qt::ItemNeverHasChildren : flags;
    }
};

QList<QStandardItem*> namedRows(const QString& prefix, int count, int subRows = 0)
{
    QList<QStandardItem*> rows;
    for (int i = 0; i < count; ++i) {
        auto* row = new QStandardItem(QStringLiteral("%1 %2").arg(prefix).arg(i));
        for (int s = 0; s < subRows; ++s)
            row->appendRow(new QStandardItem(QStringLiteral("%1 %2.%3").arg(prefix).arg(i).arg(s)));
        rows << row;
    }
    return rows;
}

// The model's rows before a test changes them: a flat list, the row openRow (if any)
// holding two sub-rows.
void fillRows(LeafRowsModel& model, int before, int openRow)
{
    const QList<QStandardItem*> rows = namedRows(QStringLiteral("row"), before);
    for (QStandardItem* row : rows)
        model.appendRow(row);
    if (openRow >= 0)
        rows.at(openRow)->appendRows(namedRows(QStringLiteral("sub"), 2));
}

// Every row the view lays out, top to bottom: its text, indentation, top and height,
// then the scroll bar's range and position; once the view has settled.
QStringList laidOutRows(const QTreeView& tree)
{
    QCoreApplication::processEvents();
    QStringList rows;
    QModelIndex at = tree.model()->index(0, 0);
    while (at.isValid()) {
        const QRect place = tree.visualRect(at);
        rows << QStringLiteral("%1 @%2,%3 height %4").arg(at.data().toString()).arg(place.x()).arg(place.y())
                    .arg(place.height());
        const QModelIndex below = tree.indexBelow(at);
        at = below != at ? below : QModelIndex();
    }
    const QScrollBar* bar = tree.verticalScrollBar();
    rows << QStringLiteral("scroll %1..%2 at %3").arg(bar->minimum()).arg(bar->maximum()).arg(bar->value());
    return rows;
}

// Counts the view's layouts of every row.
class CountingTree : public NuActionTreeWidget
{
public:
    void doItemsLayout() override
    {
        ++wholeLayouts;
        NuActionTreeWidget::doItemsLayout();
    }
    int wholeLayouts = 0;
};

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
        QCOMPARE(tree.currentProjectListKind(), TaskListParams::Kind::ProjectList);
    }

    // Rows inserted into a laid-out list: the view shows them exactly as a full layout of
    // the whole list does, keeps the chosen row and the scroll position, and scrolls to
    // the new end. Rows appended to a flat list are only added to what is laid out; every
    // other insertion lays out the whole list.
    void insertedRowsLaidOutAsAWholeLayout_data()
    {
        QTest::addColumn<int>("before");      // rows of the list before
        QTest::addColumn<int>("openRow");     // a row of them with two sub-rows, shown open; -1: none
        QTest::addColumn<int>("hiddenRow");   // a row of them hidden; -1: none
        QTest::addColumn<bool>("uniform");    // every row as high as the others
        QTest::addColumn<int>("at");          // where rows are inserted; -1: at the end
        QTest::addColumn<QList<int>>("batches"); // the rows inserted at once, batch by batch
        QTest::addColumn<int>("newSubRows");  // sub-rows of each inserted row, shown open
        QTest::newRow("appended to a flat list") << 30 << -1 << -1 << true << -1 << QList<int>{ 25 } << 0;
        QTest::newRow("batches in a row") << 30 << -1 << -1 << true << -1 << QList<int>{ 1, 7, 40, 3 } << 0;
        QTest::newRow("into an empty list") << 0 << -1 << -1 << true << -1 << QList<int>{ 12, 12 } << 0;
        QTest::newRow("inserted before the end") << 30 << -1 << -1 << true << 10 << QList<int>{ 5, 5 } << 0;
        QTest::newRow("appended after an open row") << 30 << 29 << -1 << true << -1 << QList<int>{ 9, 9 } << 0;
        QTest::newRow("appended with a hidden row") << 30 << -1 << 4 << true << -1 << QList<int>{ 9, 9 } << 0;
        QTest::newRow("appended rows with sub-rows") << 30 << -1 << -1 << true << -1 << QList<int>{ 4, 4 } << 2;
        QTest::newRow("rows of their own heights") << 30 << -1 << -1 << false << -1 << QList<int>{ 9, 9 } << 0;
    }
    void insertedRowsLaidOutAsAWholeLayout()
    {
        QFETCH(int, before);
        QFETCH(int, openRow);
        QFETCH(int, hiddenRow);
        QFETCH(bool, uniform);
        QFETCH(int, at);
        QFETCH(QList<int>, batches);
        QFETCH(int, newSubRows);
        LeafRowsModel model;
        fillRows(model, before, openRow);
        NuActionTreeWidget tree;
        tree.setModel(&model);
        tree.resize(500, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        if (openRow >= 0)
            tree.expand(model.index(openRow, 0));
        if (hiddenRow >= 0)
            tree.setRowHidden(hiddenRow, QModelIndex(), true);
        QCoreApplication::processEvents();
        const int chosenRow = before / 2;
        if (before > 0) {
            tree.setCurrentIndex(model.index(chosenRow, 0));
            tree.scrollToBottom();
        }
        // (After the row is chosen: choosing a row sets the view's own heights again.)
        tree.setUniformRowHeights(uniform);
        const QStringList laidOutBefore = laidOutRows(tree);
        const int scrolledTo = tree.verticalScrollBar()->value();

        int batch = 0;
        int chosenShift = 0;
        for (int count : batches) {
            const int row = at < 0 ? model.rowCount() : at;
            model.invisibleRootItem()->insertRows(row, namedRows(QStringLiteral("batch %1 row").arg(batch++), count, newSubRows));
            // As the pane opens the sub-rows of rows just added.
            for (int i = 0; newSubRows > 0 && i < count; ++i)
                tree.expand(model.index(row + i, 0));
            if (row <= chosenRow)
                chosenShift += count;
        }
        const QStringList laidOut = laidOutRows(tree);
        int rowsShown = before + (openRow >= 0 ? 2 : 0) - (hiddenRow >= 0 ? 1 : 0);
        for (int count : batches)
            rowsShown += count * (1 + newSubRows);
        QCOMPARE(laidOut.size(), rowsShown + 1);
        // Rows appended leave the rows above where they were.
        if (at < 0 && before > 0)
            QCOMPARE(laidOut.mid(0, laidOutBefore.size() - 1), laidOutBefore.mid(0, laidOutBefore.size() - 1));
        tree.doItemsLayout();
        QCOMPARE(laidOut, laidOutRows(tree));
        if (before > 0) {
            if (at < 0)
                QCOMPARE(tree.verticalScrollBar()->value(), scrolledTo);
            const QModelIndex chosen = model.index(chosenRow + chosenShift, 0);
            QCOMPARE(tree.currentIndex(), chosen);
            QCOMPARE(tree.selectionModel()->selectedRows(), QModelIndexList{ chosen });
        }

        tree.scrollToBottom();
        QModelIndex last = model.index(model.rowCount() - 1, 0);
        if (newSubRows > 0)
            last = model.index(newSubRows - 1, 0, last);
        const QRect lastPlace = tree.visualRect(last);
        QVERIFY(tree.viewport()->rect().contains(lastPlace));
        QCOMPARE(tree.indexAt(lastPlace.center()), last);
    }

    // Rows appended where they show are painted at once; rows appended below those on show
    // change only the scroll bar, and the list is not painted again for them (a long list
    // comes in many such batches).
    void appendedRowsPaintedWhereTheyShow_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("painted");
        QTest::newRow("into the room below a short list") << 5 << true;
        QTest::newRow("into an empty list") << 0 << true;
        QTest::newRow("below the rows on show") << 100 << false;
    }
    void appendedRowsPaintedWhereTheyShow()
    {
        QFETCH(int, before);
        QFETCH(bool, painted);
        LeafRowsModel model;
        fillRows(model, before, -1);
        NuActionTreeWidget tree;
        tree.setModel(&model);
        tree.resize(500, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QCoreApplication::processEvents();
        PaintCounter paints;
        tree.viewport()->installEventFilter(&paints);
        model.invisibleRootItem()->insertRows(model.rowCount(), namedRows(QStringLiteral("new"), 10));
        QCoreApplication::processEvents();
        QCOMPARE(paints.count > 0, painted);
        // The scroll range follows the longer list either way, as a full layout sets it.
        const int range = tree.verticalScrollBar()->maximum();
        tree.doItemsLayout();
        QCOMPARE(range, tree.verticalScrollBar()->maximum());
        tree.scrollToBottom();
        const QModelIndex last = model.index(model.rowCount() - 1, 0);
        QCOMPARE(tree.indexAt(tree.visualRect(last).center()), last);
    }

    // Rows taken out of a laid-out list: the view shows the rest exactly as a full layout
    // of the shorter list does, and the current row and the selection move as a plain tree
    // view on the same model moves them. Rows of a flat list go from what is laid out;
    // every other removal lays out the whole list.
    void removedRowsLaidOutAsAWholeLayout_data()
    {
        QTest::addColumn<int>("before");      // rows of the list before
        QTest::addColumn<int>("openRow");     // a row of them with two sub-rows, shown open; -1: none
        QTest::addColumn<int>("hiddenRow");   // a row of them hidden; -1: none
        QTest::addColumn<bool>("uniform");    // every row as high as the others
        QTest::addColumn<int>("chosenRow");   // the current row
        QTest::addColumn<QList<int>>("removals"); // pairs: first row taken out, how many (0: the last row)
        QTest::addColumn<bool>("whole");      // whether the view lays out every row again
        QTest::newRow("the current row, mid-list") << 60 << -1 << -1 << true << 30 << QList<int>{ 30, 1 } << false;
        QTest::newRow("rows above the current one") << 60 << -1 << -1 << true << 40 << QList<int>{ 5, 3 } << false;
        QTest::newRow("rows below the current one") << 60 << -1 << -1 << true << 10 << QList<int>{ 20, 4 } << false;
        QTest::newRow("the first row") << 60 << -1 << -1 << true << 0 << QList<int>{ 0, 1 } << false;
        QTest::newRow("the last rows, current") << 60 << -1 << -1 << true << 59 << QList<int>{ 57, 3 } << false;
        QTest::newRow("one after another") << 60 << -1 << -1 << true << 30 << QList<int>{ 30, 1, 30, 1, 58, 0, 0, 1 }
                                           << false;
        QTest::newRow("all rows but one") << 10 << -1 << -1 << true << 5 << QList<int>{ 1, 9 } << false;
        QTest::newRow("every row") << 10 << -1 << -1 << true << 5 << QList<int>{ 0, 10 } << true;
        QTest::newRow("below an open row") << 60 << 20 << -1 << true << 30 << QList<int>{ 30, 1 } << true;
        QTest::newRow("beside a hidden row") << 60 << -1 << 4 << true << 30 << QList<int>{ 30, 1 } << true;
        QTest::newRow("rows of their own heights") << 60 << -1 << -1 << false << 30 << QList<int>{ 30, 1 } << true;
    }
    void removedRowsLaidOutAsAWholeLayout()
    {
        QFETCH(int, before);
        QFETCH(int, openRow);
        QFETCH(int, hiddenRow);
        QFETCH(bool, uniform);
        QFETCH(int, chosenRow);
        QFETCH(QList<int>, removals);
        QFETCH(bool, whole);
        LeafRowsModel model;
        fillRows(model, before, openRow);
        CountingTree tree;
        tree.setModel(&model);
        // Ten rows fit: a scroll bar that comes or goes changes the width, and a new width
        // has every row measured again.
        tree.resize(500, 800);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // What QTreeView itself makes of the same removals.
        QTreeView plain;
        plain.setSelectionMode(tree.selectionMode());
        plain.setSelectionBehavior(tree.selectionBehavior());
        plain.setModel(&model);
        plain.resize(500, 800);
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        if (openRow >= 0)
            tree.expand(model.index(openRow, 0));
        if (hiddenRow >= 0)
            tree.setRowHidden(hiddenRow, QModelIndex(), true);
        QCoreApplication::processEvents();
        tree.setCurrentIndex(model.index(chosenRow, 0));
        plain.setCurrentIndex(model.index(chosenRow, 0));
        tree.scrollTo(model.index(chosenRow, 0));
        tree.setUniformRowHeights(uniform);
        laidOutRows(tree);

        for (int i = 0; i + 1 < removals.size(); i += 2) {
            // 0 rows: the last row, whatever the list holds by then.
            const int count = removals.at(i + 1) > 0 ? removals.at(i + 1) : 1;
            const int row = removals.at(i + 1) > 0 ? removals.at(i) : model.rowCount() - 1;
            tree.wholeLayouts = 0;
            QVERIFY(model.removeRows(row, count));
            const QStringList laidOut = laidOutRows(tree);
            QCOMPARE(tree.wholeLayouts > 0, whole);
            const int rowsShown = model.rowCount() + (openRow >= 0 ? 2 : 0) - (hiddenRow >= 0 ? 1 : 0);
            QCOMPARE(laidOut.size(), model.rowCount() > 0 ? rowsShown + 1 : 1);
            QCOMPARE(tree.currentIndex(), plain.currentIndex());
            QCOMPARE(tree.selectionModel()->selectedRows(), plain.selectionModel()->selectedRows());
            tree.doItemsLayout();
            QCOMPARE(laidOut, laidOutRows(tree));
        }
        if (model.rowCount() == 0)
            return;
        tree.scrollToBottom();
        const QModelIndex last = model.index(model.rowCount() - 1, 0);
        const QRect lastPlace = tree.visualRect(last);
        QVERIFY(tree.viewport()->rect().contains(lastPlace));
        QCOMPARE(tree.indexAt(lastPlace.center()), last);
        const QModelIndex top = model.index(0, 0);
        tree.scrollToTop();
        QCOMPARE(tree.indexAt(tree.visualRect(top).center()), top);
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
        list.setCurrentProjectUID(QStringLiteral("pNone"));
        list.setModel(empty.get());
        QCOMPARE(list.emptyListTitle(), QStringLiteral("Empty List"));

        NuActionTreeWidget tile;
        tile.setCurrentStyle(NuActionTreeDashboardStyle);
        tile.setCurrentProjectUID(QString());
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
    // A change announced for a run of rows repaints every row of it on show, wherever
    // the list is scrolled, however long the run (the view measures only the rows on show
    // of a long one); rows of the run off show and rows outside it are not repainted.
    void changedRunRepaintsRowsOnShow_data()
    {
        QTest::addColumn<int>("scrolledTo"); // the row at the top of the view
        QTest::addColumn<int>("first");      // the run of changed rows
        QTest::addColumn<int>("last");
        QTest::newRow("a short run on show") << 0 << 2 << 5;
        QTest::newRow("the whole list, at the top") << 0 << 0 << 2999;
        QTest::newRow("the whole list, scrolled halfway") << 1500 << 0 << 2999;
        QTest::newRow("the whole list, at the bottom") << 2990 << 0 << 2999;
        QTest::newRow("a long run ending on show") << 1500 << 100 << 1505;
        QTest::newRow("a long run starting on show") << 1500 << 1503 << 2900;
        QTest::newRow("a long run above the view") << 2000 << 0 << 1900;
    }
    void changedRunRepaintsRowsOnShow()
    {
        QFETCH(int, scrolledTo);
        QFETCH(int, first);
        QFETCH(int, last);
        LeafRowsModel model;
        for (QStandardItem* row : namedRows(QStringLiteral("row"), 3000))
            model.appendRow(row);
        NuActionTreeWidget tree;
        tree.setModel(&model);
        tree.resize(500, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        tree.scrollTo(model.index(scrolledTo, 0), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();

        // The paints that follow the change, as the view asks for them.
        struct PaintRecorder : QObject
        {
            QRegion painted;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    painted += static_cast<QPaintEvent*>(event)->region();
                return false;
            }
        } recorder;
        tree.viewport()->installEventFilter(&recorder);
        emit model.dataChanged(model.index(first, 0), model.index(last, 0));
        QCoreApplication::processEvents();
        tree.viewport()->removeEventFilter(&recorder);

        int onShow = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QRect place = tree.visualRect(model.index(row, 0)).intersected(tree.viewport()->rect());
            if (place.isEmpty())
                continue;
            if (row >= first && row <= last) {
                ++onShow;
                QVERIFY2(recorder.painted.contains(place), qPrintable(QStringLiteral("row %1").arg(row)));
            } else {
                QVERIFY2(!recorder.painted.intersects(place.adjusted(0, 1, 0, -1)),
                         qPrintable(QStringLiteral("row %1").arg(row)));
            }
        }
        if (first > scrolledTo + 40 || last < scrolledTo)
            QCOMPARE(onShow, 0);
        else
            QVERIFY(onShow > 0);
    }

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
        tree.setCurrentProjectUID(QStringLiteral("pH"));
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
