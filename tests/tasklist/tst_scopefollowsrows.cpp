// TEST_TIMEOUT: 300
// The scope bar's choices follow the rows of the shown list between its reloads: a task
// dragged onto a library project (from a review list, from the Trash), a task deleted, a
// new task, a change that came through the change feed. An unnarrowed list offers what a
// reload would; a narrowed one keeps its choices and adds those of rows that came; every
// choice offered shows rows. The list is not read again for it.
#include "dragsimulator.h"
#include "fixturetree.h"
#include "paintcounter.h"
#include "stagedlistfixture.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/projectmodel.h"
#include "models/tasklistthreads.h"
#include "storage/kyclock.h"
#include "storage/kysqlrunner.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/tasklistscope.h"
#include "widgets/kyscopebar.h"

#include <QMouseEvent>
#include <QPointer>
#include <QSet>

#include <memory>

namespace {

const char* const kFixture = R"(
context Phone  uid=cPhone
context Desk  uid=cDesk
project Home  uid=pH
  task Buy milk  uid=tMilk
    link cDesk
project Work  uid=pW
  task Call boss  uid=tBoss
    link cPhone  uid=lBossPhone
  task Send memo  uid=tMemo
project Garden  uid=pG
project Attic  uid=pA
  task Old box  uid=tBox  deleted
  task Old lamp  uid=tLamp  deleted
project Shed  uid=pS
  task Old rake  uid=tRake  deleted
)";

// The library beside the task pane, as the main window has them.
class Window
{
public:
    explicit Window(QSqlDatabase db)
        : dock(db)
        , pane(db)
    {
        dock.resize(300, 900);
        dock.show();
        pane.resize(900, 500);
        pane.show();
        dock.setActionTreeWidget(pane.actionTreeWidget());
    }

    KyScopeBar* bar() { return pane.scopeRow()->scopeBar(); }

    // The choices on offer, the chosen one marked with '*'.
    QStringList offered()
    {
        QStringList titles = bar()->filterSegmentTitles();
        const int chosen = bar()->selectedFilterSegment();
        if (chosen >= 0 && chosen < titles.size())
            titles[chosen] += QLatin1Char('*');
        return titles;
    }

    // Clicks a segment of the bar, as the user does.
    bool click(const QString& title, bool selection = false)
    {
        const int index = selection ? QStringList({ "Projects", "Contexts" }).indexOf(title)
                                    : bar()->filterSegmentTitles().indexOf(title);
        if (index < 0)
            return false;
        const QRect rect = selection ? bar()->selectionSegmentRect(index) : bar()->filterSegmentRect(index);
        if (rect.isEmpty() || rect.right() >= bar()->width())
            return false;
        QTest::mouseClick(bar(), Qt::LeftButton, Qt::NoModifier, rect.center());
        return true;
    }

    // Drags a task of the shown list onto a library row, the whole way: pressed and moved in
    // the list, dropped on the row, the list following the move as its drag ends.
    bool dragToLibrary(const QString& taskUID, const QString& rowUID)
    {
        NuProjectTreeWidget* library = dock.projectTreeWidget();
        drags.aimAt(library->viewport(), { library->visualRect(dock.projectModel()->indexForUID(rowUID)).center() });
        NuActionTreeWidget* tasks = pane.actionTreeWidget();
        const QPoint at = tasks->visualRect(pane.actionModel()->indexForUID(taskUID)).center();
        QTest::mousePress(tasks->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        const QPoint to = at + QPoint(QApplication::startDragDistance(), 0);
        QMouseEvent move(QEvent::MouseMove, to, tasks->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(tasks->viewport(), &move);
        return drags.dragCount() == 1 && drags.result() == Qt::MoveAction;
    }

    // First, so that no real drag runs while the windows live.
    DragSimulator drags;
    NuProjectDockWidget dock;
    NuActionDockWidget pane;
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The uids of the rows the list shows, at any depth.
QStringList shownTasks(const QAbstractItemModel* model, const QModelIndex& parent = QModelIndex())
{
    QStringList uids;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        uids << index.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
        uids << shownTasks(model, index);
    }
    return uids;
}

// Applies a change as if received from the sync partner PHONE; sets the reason when refused.
void receive(QSqlDatabase db, const QString& sql, const QVariantList& values, const QString& operation,
             const QString& table, const QString& uid, QString* why)
{
    KySqlRunner runner(db);
    if (!runner.applyReceived(sql, values, operation, table, uid, QStringLiteral("PHONE")))
        *why = QStringLiteral("the received change was refused");
}

// Carries out one change of the list's rows; false with the reason when it could not.
bool changeRows(Window& w, QSqlDatabase db, const QString& what, QString* why)
{
    const QStringList words = what.split(QLatin1Char(' '));
    const QString verb = words.at(0);
    if (verb == QLatin1String("library")) {
        if (!w.dragToLibrary(words.at(1), words.at(2)))
            *why = QStringLiteral("the library refused the drop");
    } else if (verb == QLatin1String("complete") || verb == QLatin1String("delete")) {
        const QModelIndex row = w.pane.actionModel()->indexForUID(words.at(1));
        if (!row.isValid())
            *why = QStringLiteral("no row of %1").arg(words.at(1));
        else if (verb == QLatin1String("complete"))
            w.pane.actionTreeWidget()->toggleCompletedForIndex(row);
        else {
            w.pane.actionTreeWidget()->setCurrentIndex(row);
            w.pane.delSelectedItem();
        }
    } else if (verb == QLatin1String("add")) {
        w.pane.addNewItemAsAction();
        w.pane.actionTreeWidget()->prepareModelChange();
    } else if (verb == QLatin1String("synced")) {
        // A sync partner files the task under another project.
        receive(db, QStringLiteral("update nuitems set nuprojects_uid=? where uid=?"), { words.at(2), words.at(1) },
                QStringLiteral("UPDATE"), QStringLiteral("nuitems"), words.at(1), why);
    } else if (verb == QLatin1String("renamed")) {
        // A sync partner gives the task another title.
        receive(db, QStringLiteral("update nuitems set name=? where uid=?"), { words.at(2), words.at(1) },
                QStringLiteral("UPDATE"), QStringLiteral("nuitems"), words.at(1), why);
    } else if (verb == QLatin1String("unlinked")) {
        // A sync partner takes a task's context away (words: the link, its task, its context).
        receive(db, QStringLiteral("delete from nuitemcontext where itemuid=? and contextuid=?"),
                { words.at(2), words.at(3) }, QStringLiteral("DELETE"), QStringLiteral("nuitemcontext"), words.at(1),
                why);
    } else {
        *why = QStringLiteral("unknown change '%1'").arg(what);
    }
    return why->isEmpty();
}

// Shows the list with the bar's selection, narrowed to a choice unless it is empty.
[[nodiscard]] bool showList(Window& w, const QString& list, const QString& selection = QStringLiteral("Projects"),
                            const QString& narrowTo = QString())
{
    if (!QTest::qWaitForWindowExposed(&w.pane))
        return false;
    if (selection != QLatin1String("Projects") && !w.click(selection, true))
        return false;
    w.pane.reloadItemsBySelection(list, true, TaskListParams::Kind::ProjectList, 0, 0);
    return narrowTo.isEmpty() || w.click(narrowTo);
}

QString everything() { return QStringLiteral("INTERNAL REVIEW EVERYTHING"); }
QString trash() { return QStringLiteral("GLOBAL DELETED"); }

// A string column of the current data row.
QString fetched(const char* column) { return *static_cast<QString*>(QTest::qData(column, QMetaType::QString)); }

// One row of a change table: the fixture on the row's driver, a window showing the row's
// list, and the row's change, carried out on request.
class ChangeCase
{
public:
    // False with the reason when the database, the fixture or the list could not be had.
    bool open()
    {
        if (!tdb.open(TestDatabase::currentDriver()))
            why = tdb.errorText();
        else if (FixtureTree::write(tdb.db(), kFixture, &why)) {
            window = std::make_unique<Window>(tdb.db());
            if (!showList(*window, fetched("list"), fetched("selection"), narrowTo))
                why = QStringLiteral("the list could not be shown");
        }
        return why.isEmpty() && window;
    }

    bool applyChange() { return changeRows(*window, tdb.db(), fetched("change"), &why); }

    TestDatabase tdb;
    std::unique_ptr<Window> window;
    const QString narrowTo = fetched("narrowTo");
    QString why;
};

} // namespace

class TestScopeFollowsRows : public QObject
{
    Q_OBJECT

    // The columns of a change to a shown list: the driver, the list, the bar's selection,
    // the choice made before the change (or none), the change and two lists it expects.
    static void addChangeColumns(const char* expected, const char* alsoExpected)
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("narrowTo");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>(expected);
        QTest::addColumn<QStringList>(alsoExpected);
    }

    // A row of a change table on one driver.
    static QTestData& changeRow(const QString& driver, const char* name)
    {
        return QTest::newRow(qPrintable(driver + QLatin1String(": ") + QLatin1String(name))) << driver;
    }

private slots:
    void init() { TestEnvironment::clearSettings(); }
    void cleanup() { TaskListThreads::pool()->waitForDone(); }

    void choicesFollowTheRows_data()
    {
        addChangeColumns("before", "after");
        for (const QString& driver : TestDatabase::drivers()) {
            changeRow(driver, "a task dropped on a library project")
                << everything() << "Projects" << "" << "library tBoss pG" << QStringList({ "All*", "Home", "Work" })
                << QStringList({ "All*", "Home", "Garden", "Work" });
            changeRow(driver, "the last task of its project dropped on another")
                << everything() << "Projects" << "" << "library tMilk pG" << QStringList({ "All*", "Home", "Work" })
                << QStringList({ "All*", "Garden", "Work" });
            changeRow(driver, "a task taken out of the Trash into a project")
                << trash() << "Projects" << "" << "library tRake pG" << QStringList({ "All*", "Attic", "Shed" })
                << QStringList({ "All*", "Attic" });
            changeRow(driver, "a task taken out of the Trash, its project keeping others")
                << trash() << "Projects" << "" << "library tBox pG" << QStringList({ "All*", "Attic", "Shed" })
                << QStringList({ "All*", "Attic", "Shed" });
            changeRow(driver, "a deletion takes the last row of a project")
                << everything() << "Projects" << "" << "delete tMilk" << QStringList({ "All*", "Home", "Work" })
                << QStringList({ "All*", "Work" });
            changeRow(driver, "a new task in the Inbox")
                << everything() << "Projects" << "" << "add" << QStringList({ "All*", "Home", "Work" })
                << QStringList({ "All*", "Home", "Work", "Inbox" });
            changeRow(driver, "a change from a sync partner")
                << everything() << "Projects" << "" << "synced tMilk pG" << QStringList({ "All*", "Home", "Work" })
                << QStringList({ "All*", "Garden", "Work" });
            changeRow(driver, "a context taken away by a sync partner")
                << everything() << "Contexts" << "" << "unlinked lBossPhone tBoss cPhone"
                << QStringList({ "All*", "None", "Desk", "Phone" }) << QStringList({ "All*", "None", "Desk" });
            changeRow(driver, "a narrowed list keeps its choices and adds the new")
                << everything() << "Projects" << "Work" << "library tBoss pG" << QStringList({ "All", "Home", "Work*" })
                << QStringList({ "All", "Home", "Work*", "Garden" });
            changeRow(driver, "a narrowed list loses none of its choices")
                << everything() << "Projects" << "Work" << "delete tMemo" << QStringList({ "All", "Home", "Work*" })
                << QStringList({ "All", "Home", "Work*" });
        }
    }

    void choicesFollowTheRows()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        ChangeCase c;
        QVERIFY2(c.open(), qPrintable(c.why));
        Window& w = *c.window;
        QCOMPARE(w.offered(), before);

        // The rows change; the list is not loaded again.
        const QPointer<ActionModel> shown = w.pane.actionModel();
        QVERIFY2(c.applyChange(), qPrintable(c.why));
        QTRY_COMPARE(w.offered(), after);
        QCOMPARE(w.pane.actionModel(), shown.data());

        // What is offered holds rows: every choice shows some, the one made included.
        const QStringList titles = w.bar()->filterSegmentTitles();
        for (const QString& title : titles) {
            QVERIFY2(w.click(title), qPrintable(title));
            QVERIFY2(!shownTasks(w.pane.actionModel()).isEmpty() || title == QLatin1String("None"), qPrintable(title));
        }
        if (!c.narrowTo.isEmpty())
            return;
        // A reload that brings the same rows offers the same choices.
        QVERIFY(w.click(QStringLiteral("All")));
        const QStringList rows = sorted(shownTasks(w.pane.actionModel()));
        const QStringList offered = sorted(w.offered());
        w.pane.reloadWithFilterApplied(true);
        if (sorted(shownTasks(w.pane.actionModel())) == rows)
            QCOMPARE(sorted(w.offered()), offered);
    }

    // A list narrowed to a project or context whose rows all leave it does not stay on that
    // choice showing nothing: the whole list shows, "All" chosen, with the choices its rows hold.
    void anEmptiedChoiceShowsTheWholeList_data()
    {
        addChangeColumns("after", "rows");
        for (const QString& driver : TestDatabase::drivers()) {
            changeRow(driver, "the chosen project's last task deleted")
                << everything() << "Projects" << "Home" << "delete tMilk" << QStringList({ "All*", "Work" })
                << QStringList({ "tBoss", "tMemo" });
            changeRow(driver, "the chosen project's last task dropped on another")
                << everything() << "Projects" << "Home" << "library tMilk pG"
                << QStringList({ "All*", "Garden", "Work" }) << QStringList({ "tBoss", "tMemo", "tMilk" });
            changeRow(driver, "the chosen project's last task in the Trash restored elsewhere")
                << trash() << "Projects" << "Shed" << "library tRake pG" << QStringList({ "All*", "Attic" })
                << QStringList({ "tBox", "tLamp" });
            changeRow(driver, "the chosen context's last link taken away by a sync partner")
                << everything() << "Contexts" << "Phone" << "unlinked lBossPhone tBoss cPhone"
                << QStringList({ "All*", "None", "Desk" }) << QStringList({ "tBoss", "tMemo", "tMilk" });
        }
    }
    void anEmptiedChoiceShowsTheWholeList()
    {
        QFETCH(QStringList, after);
        QFETCH(QStringList, rows);
        ChangeCase c;
        QVERIFY2(c.open(), qPrintable(c.why));
        Window& w = *c.window;
        QVERIFY(w.offered().contains(c.narrowTo + QLatin1Char('*')));
        QVERIFY(!shownTasks(w.pane.actionModel()).isEmpty());

        QVERIFY2(c.applyChange(), qPrintable(c.why));
        QTRY_COMPARE(w.offered(), after);
        QTRY_COMPARE(sorted(shownTasks(w.pane.actionModel())), rows);
    }

    void aLongListIsNotReadAgain_data() { TestDatabase::addDriverColumn(); }

    // At thousands of rows the choices follow from what the model keeps of its rows: a
    // task filed under a project the list did not show brings that project into the
    // choices, in the order a walk over every row finds, and the database is asked nothing
    // for it.
    void aLongListIsNotReadAgain()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(StagedListFixture::writeLongFixture(tdb.db(), 12000));
        MERIVON_FIXTURE(tdb.db(), "project Loft  uid=pLoft");
        Window w(tdb.db());
        QVERIFY(showList(w, everything()));
        ActionModel* model = w.pane.actionModel();
        QVERIFY(StagedListFixture::waitUntilLoaded(*model));
        const auto walked = [model] {
            QStringList names { QStringLiteral("All*") };
            for (const auto& project : StagedListFixture::rowsShownProjects(*model))
                names << project.second;
            return names;
        };
        QTRY_COMPARE(w.offered(), walked());
        QVERIFY(!w.offered().contains(QStringLiteral("Loft")));

        // A task of a project with an earlier row in the list, filed under Loft by a sync partner.
        QString moved;
        QSet<QString> seen;
        for (int row = 0; row < model->rowCount() && moved.isEmpty(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const QString project = index.data(ActionModel::ShownProjectRole).toString();
            if (seen.contains(project) && model->rowCount(index) == 0)
                moved = index.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
            seen.insert(project);
        }
        QVERIFY(!moved.isEmpty());
        QString why;
        QVERIFY2(changeRows(w, tdb.db(), QStringLiteral("synced %1 pLoft").arg(moved), &why), qPrintable(why));
        const quint64 before = KySqlRunner::statementCount();
        TaskListScope::followRows(*w.bar(), *model);
        QCOMPARE(KySqlRunner::statementCount() - before, quint64(0));
        QVERIFY(w.offered().contains(QStringLiteral("Loft")));
        QCOMPARE(w.offered(), walked());
        QCOMPARE(w.pane.actionModel(), model);
    }

    void aChangeThatOffersNothingNewLeavesTheBarAlone_data() { TestDatabase::addDriverColumn(); }

    // A change that offers nothing new (a completion, a new title) leaves the bar as it
    // was: no new layout, no repaint, the choice made where it was.
    void aChangeThatOffersNothingNewLeavesTheBarAlone()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Window w(tdb.db());
        QVERIFY(showList(w, everything()));
        QCOMPARE(w.offered(), QStringList({ "All*", "Home", "Work" }));
        const QRect workRect = w.bar()->filterSegmentRect(2);
        QString why;
        QTest::qWait(50);
        PaintCounter paints;
        w.bar()->installEventFilter(&paints);
        QVERIFY2(changeRows(w, tdb.db(), QStringLiteral("complete tMemo"), &why), qPrintable(why));
        QVERIFY2(changeRows(w, tdb.db(), QStringLiteral("renamed tBoss Call-the-boss"), &why), qPrintable(why));
        QTRY_COMPARE(w.pane.actionModel()->indexForUID(QStringLiteral("tBoss")).data().toString(),
                     QStringLiteral("Call-the-boss"));
        QTest::qWait(50);
        QCOMPARE(w.offered(), QStringList({ "All*", "Home", "Work" }));
        QCOMPARE(w.bar()->filterSegmentRect(2), workRect);
        QCOMPARE(paints.count, 0);
        QCOMPARE(shownTasks(w.pane.actionModel()), QStringList({ "tMilk", "tBoss", "tMemo" }));
    }
};

MERIVON_TEST_MAIN(TestScopeFollowsRows)
#include "tst_scopefollowsrows.moc"
