// Renaming a project or context in the library while the task pane shows a
// list that names it: the pane's scope bar and the names painted on its rows
// follow the committed name, not every keystroke of the rename editor.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "library/nulibraryrenamewatcher.h"
#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kyscopebar.h"

#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>

namespace {

const char* const kFixture = R"(
context Phone  uid=cPhone
context Desk  uid=cDesk
project Garden  uid=pG
  task Sow beans  uid=t1
    link cPhone
  task Dig bed  uid=t2
    link cDesk
project Work  uid=pW
  task Call boss  uid=t3
    link cPhone
)";

void select(MainWindow& window, const QString& uid)
{
    NuProjectDockWidget* dock = window.projectDock();
    const QModelIndex row = dock->projectModel()->indexForUID(uid);
    QVERIFY2(row.isValid(), qPrintable(uid));
    dock->projectTreeWidget()->setCurrentIndex(row);
    window.listNavigator()->showRow(row);
}

// The filter segments of the pane's scope bar, the chosen one marked with '*'.
QStringList offered(NuActionDockWidget* pane)
{
    QStringList titles = pane->scopeRow()->scopeBar()->filterSegmentTitles();
    const int chosen = pane->scopeRow()->scopeBar()->selectedFilterSegment();
    if (chosen >= 0 && chosen < titles.size())
        titles[chosen] += QLatin1Char('*');
    return titles;
}

// What the rows paint beside their names: "task: project name" or, for
// contexts, "task: context names" in token order.
QStringList painted(NuActionDockWidget* pane, bool contexts)
{
    QStringList out;
    const QAbstractItemModel* model = pane->actionTreeWidget()->model();
    for (int row = 0; row < model->rowCount(QModelIndex()); ++row) {
        const QModelIndex index = model->index(row, KyTaskColumns::ColName, QModelIndex());
        QString shown;
        if (contexts) {
            QStringList names;
            const auto tokens = index.data(ActionModel::ContextTokensRole).value<QList<QStringList>>();
            for (const QStringList& token : tokens)
                names << token.value(2);
            shown = names.join(QLatin1Char(','));
        } else {
            shown = index.data(ActionModel::ProjectNameRole).toString();
        }
        out << index.data().toString() + QLatin1String(": ") + shown;
    }
    out.sort();
    return out;
}

void chooseSelection(NuActionDockWidget* pane, int segment)
{
    KyScopeBar* bar = pane->scopeRow()->scopeBar();
    if (bar->selectedSelectionSegment() != segment)
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->selectionSegmentRect(segment).center());
    QCOMPARE(bar->selectedSelectionSegment(), segment);
}

} // namespace

class TestLibraryRename : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        QSettings().setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
    }

    void renameInPlaceReachesTheShownList_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("offeredBefore");
        QTest::addColumn<QStringList>("offeredAfter");
        QTest::addColumn<QStringList>("paintedAfter");

        for (const QString& driver : TestDatabase::drivers()) {
            QTest::newRow(qPrintable(driver + QLatin1String(": project")))
                << driver << QStringLiteral("pG") << 0 << QStringLiteral("Vegetable Garden") << QStringList({ "All*", "Garden" })
                << QStringList({ "All*", "Vegetable Garden" })
                << QStringList({ "Dig bed: Vegetable Garden", "Sow beans: Vegetable Garden" });
            // A context list: its tasks carry the renamed token, and the scope
            // bar offers its contexts sorted by their names.
            QTest::newRow(qPrintable(driver + QLatin1String(": context")))
                << driver << QStringLiteral("cPhone") << 1 << QStringLiteral("Mobile") << QStringList({ "All*", "None", "Phone" })
                << QStringList({ "All*", "None", "Mobile" })
                << QStringList({ "Call boss: Mobile", "Sow beans: Mobile" });
        }
    }

    void renameInPlaceReachesTheShownList()
    {
        QFETCH(QString, uid);
        QFETCH(int, selection);
        QFETCH(QString, name);
        QFETCH(QStringList, offeredBefore);
        QFETCH(QStringList, offeredAfter);
        QFETCH(QStringList, paintedAfter);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        NuActionDockWidget* pane = window.actionDock();
        NuProjectDockWidget* dock = window.projectDock();
        chooseSelection(pane, selection);
        select(window, uid);
        QCOMPARE(pane->actionTreeWidget()->currentProjectUID(), uid);
        QCOMPARE(offered(pane), offeredBefore);
        const QStringList paintedBefore = painted(pane, selection == 1);

        // Typing over the name changes nothing yet.
        QSignalSpy renamed(dock->renameWatcher(), &NuLibraryRenameWatcher::libraryItemRenamed);
        dock->editCurrentItem();
        auto* editor = qobject_cast<QLineEdit*>(dock->projectTreeWidget()->openEditor());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, name);
        QCOMPARE(renamed.count(), 0);
        QCOMPARE(offered(pane), offeredBefore);
        QCOMPARE(painted(pane, selection == 1), paintedBefore);

        // Return stores the name; the pane shows it at once, once.
        const QAbstractItemModel* shownModel = pane->actionTreeWidget()->model();
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!dock->projectTreeWidget()->openEditor());
        QCOMPARE(dock->projectModel()->indexForUID(uid).data().toString(), name);
        QCOMPARE(renamed.count(), 1);
        QCOMPARE(renamed.first(), QVariantList({ uid, name }));
        QCOMPARE(offered(pane), offeredAfter);
        QCOMPARE(painted(pane, selection == 1), paintedAfter);
        // The list was not rebuilt: the rows stay as they were.
        QCOMPARE(pane->actionTreeWidget()->model(), shownModel);
    }

    void aNarrowedListKeepsItsScope_data() { TestDatabase::addDriverColumn(); }

    void aNarrowedListKeepsItsScope()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        NuActionDockWidget* pane = window.actionDock();
        KyScopeBar* bar = pane->scopeRow()->scopeBar();
        window.action("goReviewEverything")->trigger();
        QCOMPARE(offered(pane), QStringList({ "All*", "Garden", "Work" }));
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->filterSegmentRect(bar->filterSegmentWithID(QStringLiteral("pW"))).center());
        QCOMPARE(offered(pane), QStringList({ "All", "Garden", "Work*" }));
        QCOMPARE(painted(pane, false), QStringList{ QStringLiteral("Call boss: Work") });

        // Renamed through the model, as the inspector does: both the chosen
        // project and one the narrowed list does not hold.
        ProjectModel* library = window.projectDock()->projectModel();
        const QModelIndex garden = library->indexForUID(QStringLiteral("pG"));
        QVERIFY(library->setData(garden, QStringLiteral("Vegetable Garden"), Qt::EditRole));
        const QModelIndex work = library->indexForUID(QStringLiteral("pW"));
        QVERIFY(library->setData(work, QStringLiteral("Office"), Qt::EditRole));
        QCOMPARE(offered(pane), QStringList({ "All", "Vegetable Garden", "Office*" }));
        QCOMPARE(painted(pane, false), QStringList{ QStringLiteral("Call boss: Office") });
        // Still narrowed to the chosen project.
        QCOMPARE(bar->selectedFilterID(), QStringLiteral("pW"));
        QCOMPARE(pane->actionTreeWidget()->model()->rowCount(QModelIndex()), 1);
    }

    // The library announces recounts like a rename; only a new name is reported,
    // and the watcher follows a model the library builds anew.
    void onlyNewNamesAreReported_data() { TestDatabase::addDriverColumn(); }

    void onlyNewNamesAreReported()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        NuProjectDockWidget dock(tdb.db());
        QSignalSpy renamed(dock.renameWatcher(), &NuLibraryRenameWatcher::libraryItemRenamed);
        ProjectModel* first = dock.projectModel();
        const QModelIndex garden = first->indexForUID(QStringLiteral("pG"));
        first->updateCountForIndex(garden);
        first->recountItemsForAllProjects();
        first->reloadContexts();
        QVERIFY(first->setData(garden.siblingAtColumn(ProjectItem::StatusColumn), QStringLiteral("2"), Qt::EditRole));
        // The same name again is stored but is no rename.
        QVERIFY(first->setData(garden, QStringLiteral("Garden"), Qt::EditRole));
        QCOMPARE(renamed.count(), 0);

        QVERIFY(first->setData(first->indexForUID(QStringLiteral("cDesk")), QStringLiteral("Bench"), Qt::EditRole));
        QCOMPARE(renamed.count(), 1);
        QCOMPARE(renamed.takeFirst(), QVariantList({ QStringLiteral("cDesk"), QStringLiteral("Bench") }));

        dock.dbConnectionDidChange();
        ProjectModel* second = dock.projectModel();
        QVERIFY(second != first);
        QVERIFY(second->setData(second->indexForUID(QStringLiteral("pW")), QStringLiteral("Office"), Qt::EditRole));
        QCOMPARE(renamed.count(), 1);
        QCOMPARE(renamed.takeFirst(), QVariantList({ QStringLiteral("pW"), QStringLiteral("Office") }));
    }
};

MERIVON_TEST_MAIN(TestLibraryRename)

#include "tst_libraryrename.moc"
