// The library dock: new projects and contexts where the current row says,
// renaming in place, re-expanding after reloads and replacing the model,
// each checked on the stored rows and the change log.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "storage/kydberrornotifier.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

// Each project and the context has one child, so every one of them can be seen as expanded or
// collapsed. pO carries no runstatus, unlike pW and pX, which lets the reload test compare the two
// kinds.
const char* const kFixture = R"(
project Office  uid=pO
  project Plans  uid=pS
project Waiting  uid=pW  runstatus=1
  project Later  uid=pL
project Stopped  uid=pX  runstatus=2
  project Never  uid=pN
context Phone  uid=cP
  context Mobile  uid=cM
)";

// Makes the row of uid current; "" leaves the tree without a current row.
void makeCurrent(NuProjectDockWidget& dock, const QString& uid)
{
    if (uid.isEmpty()) {
        dock.projectTreeWidget()->setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex row = dock.projectModel()->indexForUID(uid);
    QVERIFY2(row.isValid(), qPrintable(uid));
    dock.projectTreeWidget()->setCurrentIndex(row);
}

// Reads the shown text of any column, whichever column the given index points at. An invalid index
// gives an empty string.
QString cell(const QModelIndex& row, int column)
{
    return row.siblingAtColumn(column).data().toString();
}

// The commands do not hand back the uid of the row they add, so it is found by its starting name.
// This relies on no fixture row being called "untitled".
QStringList untitledRows(QSqlDatabase db, const QString& table)
{
    // Projects keep their title in name and contexts in subject, so the column has to follow the
    // table.
    const QString nameColumn = table == QLatin1String("nuprojects") ? QStringLiteral("name") : QStringLiteral("subject");
    return TestSql::column(db, QStringLiteral("select uid from %1 where %2 = ?").arg(table, nameColumn),
                           { QStringLiteral("untitled") });
}

} // namespace

// The docks here work on a fresh database per data row. Tests that need an inline editor show the
// dock first and wait for its window.
class TestLibraryDock : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row, so that settings left by an earlier dock do not carry over into
    // the next.
    void init() { TestEnvironment::clearSettings(); }

    // addCollection and addContext add below the current row when it is of their own kind, and at
    // the top level otherwise. addCollectionOrContext and addNewProject add beside it, so with pS
    // current the parent is pO. addNewSubproject adds below it, so with pO current the parent is
    // also pO.
    void newRowsGoWhereTheCurrentRowSays_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("table");      // "" when nothing is added
        QTest::addColumn<QString>("parent");     // stored super_uid, "<null>" for none
        QTest::addColumn<bool>("selected");      // made current, shown and opened for typing

        const QString none = QStringLiteral("<null>");
        for (const QString& driver : TestDatabase::drivers()) {
            // The lambda writes the driver as the first value, and each line streams the other
            // five in column order. It returns a pointer, hence the star in front of every call.
            const auto row = [&](const char* name) -> QTestData* {
                return &(QTest::newRow(qPrintable(driver + QLatin1Char(' ') + QLatin1String(name))) << driver);
            };
            *row("project under the header") << "addCollection" << "INTERNAL PROJECTS" << "nuprojects" << none << true;
            *row("sub-project") << "addCollection" << "pO" << "nuprojects" << "pO" << true;
            *row("project with a context current") << "addCollection" << "cP" << "nuprojects" << none << true;
            *row("project with the Inbox current") << "addCollection" << "GLOBAL INBOX" << "nuprojects" << none << true;
            *row("project without a current row") << "addCollection" << "" << "nuprojects" << none << true;
            *row("sub-context") << "addContext" << "cP" << "nucontexts" << "cP" << true;
            *row("context with a project current") << "addContext" << "pO" << "nucontexts" << none << true;
            *row("context under the header") << "addContext" << "INTERNAL CONTEXTS" << "nucontexts" << none << true;
            *row("context without a current row") << "addContext" << "" << "nucontexts" << none << true;
            *row("status bar beside a sub-project") << "addCollectionOrContext" << "pS" << "nuprojects" << "pO" << true;
            *row("status bar beside a project") << "addCollectionOrContext" << "pO" << "nuprojects" << none << true;
            *row("status bar beside a sub-context") << "addCollectionOrContext" << "cM" << "nucontexts" << "cP" << true;
            *row("status bar on CONTEXTS") << "addCollectionOrContext" << "INTERNAL CONTEXTS" << "nucontexts" << none
                                           << true;
            *row("status bar on PROJECTS") << "addCollectionOrContext" << "INTERNAL PROJECTS" << "nuprojects" << none
                                           << true;
            *row("status bar on the Inbox") << "addCollectionOrContext" << "GLOBAL INBOX" << "" << none << false;
            *row("status bar on a review list") << "addCollectionOrContext" << "INTERNAL REVIEW NEXT STEPS" << ""
                                                << none << false;
            *row("status bar on FOCUS") << "addCollectionOrContext" << "INTERNAL FOCUS" << "" << none << false;
            *row("status bar on ARCHIVE") << "addCollectionOrContext" << "INTERNAL ARCHIVE" << "" << none << false;
            *row("status bar on the Trash") << "addCollectionOrContext" << "GLOBAL DELETED" << "" << none << false;
            *row("status bar without a current row") << "addCollectionOrContext" << "" << "" << none << false;
            *row("sub-collection of a project") << "addNewSubproject" << "pO" << "nuprojects" << "pO" << false;
            *row("sub-collection of a context") << "addNewSubproject" << "cM" << "nucontexts" << "cM" << false;
            *row("sub-collection of CONTEXTS") << "addNewSubproject" << "INTERNAL CONTEXTS" << "nucontexts" << none
                                               << false;
            *row("sub-collection of the Inbox") << "addNewSubproject" << "GLOBAL INBOX" << "" << none << false;
            *row("sub-collection without a current row") << "addNewSubproject" << "" << "nuprojects" << none << false;
            *row("collection beside a sub-project") << "addNewProject" << "pS" << "nuprojects" << "pO" << false;
            *row("collection beside a context") << "addNewProject" << "cP" << "nucontexts" << none << false;
            *row("collection beside a header") << "addNewProject" << "INTERNAL PROJECTS" << "" << none << false;
            *row("collection beside the Inbox") << "addNewProject" << "GLOBAL INBOX" << "" << none << false;
        }
    }

    // Runs one command by name and checks the same new row in three places: the stored table, the
    // change log and the tree.
    void newRowsGoWhereTheCurrentRowSays()
    {
        QFETCH(QString, driver);
        QFETCH(QString, command);
        QFETCH(QString, current);
        QFETCH(QString, table);
        QFETCH(QString, parent);
        QFETCH(bool, selected);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        QVERIFY(TestSql::clearChangeLog(tdb.db()));

        NuProjectDockWidget dock(tdb.db());
        dock.resize(300, 600);
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        // Watches the model from here on and turns any inconsistent signal or index during the
        // insert into a test failure.
        QAbstractItemModelTester tester(dock.projectModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        makeCurrent(dock, current);
        // Inserting a row can move others, so the current row is remembered as a persistent index
        // that the model keeps up to date.
        const QPersistentModelIndex before = dock.currentIndex();
        QSignalSpy refresh(&dock, &NuProjectDockWidget::selectionNeedsRefresh);

        // The slot is looked up by name at run time. The call returns false when there is none, so
        // a misspelt command in the data fails here.
        QVERIFY(QMetaObject::invokeMethod(&dock, command.toLatin1().constData()));

        const QStringList projects = untitledRows(tdb.db(), QStringLiteral("nuprojects"));
        const QStringList contexts = untitledRows(tdb.db(), QStringLiteral("nucontexts"));
        // For rows where the command has no meaning, nothing may be stored, logged or announced,
        // and the current row must stay.
        if (table.isEmpty()) {
            QVERIFY(projects.isEmpty() && contexts.isEmpty());
            QCOMPARE(TestSql::changeLog(tdb.db()), QStringList());
            QCOMPARE(refresh.count(), 0);
            QCOMPARE(QPersistentModelIndex(dock.currentIndex()), before);
            return;
        }
        const QStringList added = table == QLatin1String("nuprojects") ? projects : contexts;
        QCOMPARE(added.size(), 1);
        // Together with the check above, this shows that nothing was added to the other table
        // either.
        QCOMPARE(projects.size() + contexts.size(), 1);
        const QString uid = added.first();
        // Top-level rows store NULL as their parent, which column() returns as the text used in
        // the data rows.
        QCOMPARE(TestSql::column(tdb.db(), QStringLiteral("select super_uid from %1 where uid = ?").arg(table), { uid }),
                 QStringList{ parent });
        // The list has to match as a whole, so adding a row may write one INSERT and must not
        // touch its parent or siblings.
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList{ TestSql::logEntry(QStringLiteral("INSERT"), table, uid) });

        // The tree holds the row as the last child of its parent.
        const QModelIndex row = dock.projectModel()->indexForUID(uid);
        QVERIFY(row.isValid());
        QCOMPARE(row.row(), dock.projectModel()->rowCount(row.parent()) - 1);
        QCOMPARE(cell(row, ProjectItem::NameColumn), QStringLiteral("untitled"));
        QCOMPARE(cell(row, ProjectItem::TypeColumn), table == QLatin1String("nuprojects") ? QStringLiteral("P")
                                                                                            : QStringLiteral("C"));
        if (parent != QLatin1String("<null>"))
            QCOMPARE(cell(row.parent(), ProjectItem::UidColumn), parent);

        // The two groups differ in what follows the insert. addCollection, addContext and
        // addCollectionOrContext move to the new row and open it for typing, while addNewProject
        // and addNewSubproject leave the current row alone.
        if (selected) {
            QCOMPARE(dock.currentIndexUID(), uid);
            QCOMPARE(refresh.count(), 1);
            QCOMPARE(refresh.at(0).at(0).value<QModelIndex>(), row);
            // The cast gives null both when no editor is open and when it is some other widget, so
            // the next check covers the two cases.
            auto* editor = qobject_cast<QLineEdit*>(dock.projectTreeWidget()->openEditor());
            QVERIFY(editor);
            QCOMPARE(editor->text(), QStringLiteral("untitled"));
        } else {
            QCOMPARE(refresh.count(), 0);
            QCOMPARE(QPersistentModelIndex(dock.currentIndex()), before);
            QVERIFY(!dock.projectTreeWidget()->openEditor());
        }
    }

    void aRefusedRowOpensNoEditor_data() { TestDatabase::addDriverColumn(); }

    // The database refuses the new row: the last existing row of the parent is
    // neither made current nor opened, so typing cannot rename it.
    void aRefusedRowOpensNoEditor()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        NuProjectDockWidget dock(tdb.db());
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        // Writes are refused after the fixture is loaded, as that needs both tables.
        QVERIFY(TestSql::refuseWrites(tdb.db(), QStringLiteral("nuprojects")));
        QVERIFY(TestSql::refuseWrites(tdb.db(), QStringLiteral("nucontexts")));
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        QSignalSpy refresh(&dock, &NuProjectDockWidget::selectionNeedsRefresh);
        QSignalSpy reported(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);

        for (const char* command : { "addCollection", "addCollectionOrContext", "addContext" }) {
            // Each command gets a current row under which or beside which it would normally add:
            // cP for addContext, pO for the other two.
            makeCurrent(dock, QString::fromLatin1(command) == QLatin1String("addContext") ? QStringLiteral("cP")
                                                                                           : QStringLiteral("pO"));
            const QString currentBefore = dock.currentIndexUID();
            QVERIFY(QMetaObject::invokeMethod(&dock, command));
            QCOMPARE(dock.currentIndexUID(), currentBefore);
            QVERIFY2(!dock.projectTreeWidget()->openEditor(), command);
        }
        QCOMPARE(refresh.count(), 0);
        // Three commands, three reports: each refused insert is announced once.
        QCOMPARE(reported.count(), 3);
        // pO still has pS as its one child, so the model shows no row that the database did not
        // accept.
        QCOMPARE(dock.projectModel()->rowCount(dock.projectModel()->indexForUID(QStringLiteral("pO"))), 1);
        QCOMPARE(TestSql::column(tdb.db(), QStringLiteral("select name from nuprojects where uid in ('pS', 'pO') "
                                                          "order by uid")),
                 QStringList({ QStringLiteral("Office"), QStringLiteral("Plans") }));
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList());
    }

    void renameTypesTheNameInPlace_data() { TestDatabase::addDriverColumn(); }

    // Follows a name from the editor to the stored row, then checks the ways a rename is dropped
    // or not offered.
    void renameTypesTheNameInPlace()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        NuProjectDockWidget dock(tdb.db());
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        NuProjectTreeWidget* tree = dock.projectTreeWidget();

        // Each kind has its own query because the title is kept in a different column for each.
        const struct { const char* uid; const char* sql; const char* table; } rows[] = {
            { "pO", "select name from nuprojects where uid = 'pO'", "nuprojects" },
            { "cM", "select subject from nucontexts where uid = 'cM'", "nucontexts" },
        };
        for (const auto& entry : rows) {
            makeCurrent(dock, QString::fromLatin1(entry.uid));
            // The tree's own menu entry goes the same way.
            emit tree->editCurrentItem();
            auto* editor = qobject_cast<QLineEdit*>(tree->openEditor());
            QVERIFY2(editor, entry.uid);
            // Selecting everything first makes the typed text replace the old name instead of
            // being added to it.
            editor->selectAll();
            // The apostrophe would end a quoted text in SQL, so the name arrives whole only if it
            // is passed on properly. The ampersand must not be lost on its way to the tree either.
            QTest::keyClicks(editor, QStringLiteral("Tom & Jerry's"));
            QTest::keyClick(editor, Qt::Key_Return);
            // The editor may close a little after Return is handled, so this waits for it instead
            // of looking once.
            QTRY_VERIFY(!tree->openEditor());
            QCOMPARE(TestSql::value(tdb.db(), QString::fromLatin1(entry.sql)).toString(), QStringLiteral("Tom & Jerry's"));
            QCOMPARE(cell(dock.currentIndex(), ProjectItem::NameColumn), QStringLiteral("Tom & Jerry's"));
        }
        // Two entries in the order of the loop, so each rename writes one row and opening the
        // editor writes none.
        QCOMPARE(TestSql::changeLog(tdb.db()),
                 QStringList({ TestSql::logEntry(QStringLiteral("UPDATE"), QStringLiteral("nuprojects"), QStringLiteral("pO")),
                               TestSql::logEntry(QStringLiteral("UPDATE"), QStringLiteral("nucontexts"), QStringLiteral("cM")) }));

        // Escape on the tree while the editor is open drops the typed name; the
        // next Escape is the tree's own.
        QSignalSpy escape(tree, &NuProjectTreeWidget::escapePressed);
        // cM is still current from the last pass of the loop, which is why the checks below read
        // that context.
        dock.editCurrentItem();
        auto* editor = qobject_cast<QLineEdit*>(tree->openEditor());
        QVERIFY(editor);
        editor->setText(QStringLiteral("Thrown away"));
        // The key goes to the tree and not to the editor. The first press must be used up by
        // closing the editor, so escapePressed is not yet counted.
        QTest::keyClick(tree, Qt::Key_Escape);
        QTRY_VERIFY(!tree->openEditor());
        QCOMPARE(escape.count(), 0);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select subject from nucontexts where uid = 'cM'")).toString(),
                 QStringLiteral("Tom & Jerry's"));
        QTest::keyClick(tree, Qt::Key_Escape);
        QCOMPARE(escape.count(), 1);

        // Only projects and contexts are renamed.
        for (const char* uid : { "GLOBAL INBOX", "GLOBAL COMPLETED", "GLOBAL DELETED", "INTERNAL REVIEW FLAGGED",
                                 "INTERNAL PROJECTS", "INTERNAL PROJECT DASHBOARD" }) {
            makeCurrent(dock, QString::fromLatin1(uid));
            dock.editCurrentItem();
            QVERIFY2(!tree->openEditor(), uid);
        }
        // Without a current row the command must do nothing, just as on the built-in rows above.
        makeCurrent(dock, QString());
        dock.editCurrentItem();
        QVERIFY(!tree->openEditor());
    }

    void reloadsKeepInactiveProjectsCollapsed_data() { TestDatabase::addDriverColumn(); }

    // Checks the same state of the tree four times: at the start, after reloading the contexts,
    // after replacing the model, and after a reload on the new model.
    void reloadsKeepInactiveProjectsCollapsed()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        // pD adds a third runstatus value to the two in the main fixture, again with a child so
        // that being collapsed means something.
        MERIVON_FIXTURE(tdb.db(), "project Done  uid=pD  runstatus=3\n  project Archived  uid=pA\n");
        NuProjectDockWidget dock(tdb.db());
        NuProjectTreeWidget* tree = dock.projectTreeWidget();
        // The stage is passed in to name it when an expansion or column check fails. A failure
        // leaves the lambda, not the test, so later stages still run.
        const auto check = [&](const char* when) {
            // The model is fetched anew on each call, because the one from an earlier stage may
            // have been replaced.
            ProjectModel* model = dock.projectModel();
            QCOMPARE(tree->model(), model);
            for (const char* uid : { "pW", "pX", "pD" })
                QVERIFY2(!tree->isExpanded(model->indexForUID(QString::fromLatin1(uid))), when);
            for (const char* uid : { "pO", "cP", "INTERNAL PROJECTS", "INTERNAL CONTEXTS", "INTERNAL FOCUS" })
                QVERIFY2(tree->isExpanded(model->indexForUID(QString::fromLatin1(uid))), when);
            // Everything but the first column is data for the program, such as the uid, and has to
            // stay hidden. A new model could bring the columns back, so this is checked at every
            // stage.
            for (int column = 1; column < ProjectItem::ColumnCount; ++column)
                QVERIFY2(tree->isColumnHidden(column), when);
            QVERIFY(!tree->isColumnHidden(0));
            QCOMPARE(dock.currentIndexUID(), QString());
        };
        check("at start");

        // An address card dropped on the library reloads the contexts.
        dock.projectModel()->reloadContexts();
        check("after a context reload");

        // The QPointer turns null when the model is destroyed, so the old model can be tested at
        // the end without touching freed memory.
        QPointer<ProjectModel> first = dock.projectModel();
        dock.dbConnectionDidChange();
        QVERIFY(dock.projectModel() != first.data());
        check("after a new connection");
        dock.projectModel()->reloadContexts();
        check("after a context reload on the new model");
        // The replaced model is let go of once the event that replaced it is over.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deferred deletes are carried out when their posted events are delivered. The call above
        // does that by hand, since no event loop runs here.
        QVERIFY(first.isNull());
    }

    void currentIndexUIDReadsTheUidColumn_data() { TestDatabase::addDriverColumn(); }

    void currentIndexUIDReadsTheUidColumn()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        NuProjectDockWidget dock(tdb.db());
        // Before any row is chosen the uid is empty and the index is invalid.
        QCOMPARE(dock.currentIndexUID(), QString());
        QVERIFY(!dock.currentIndex().isValid());
        const QModelIndex office = dock.projectModel()->indexForUID(QStringLiteral("pO"));
        // The current cell is put in the count column on purpose. The uid must come from the row's
        // own uid column, so pO is still the answer.
        dock.projectTreeWidget()->setCurrentIndex(office.siblingAtColumn(ProjectItem::CountColumn));
        QCOMPARE(dock.currentIndexUID(), QStringLiteral("pO"));
        QCOMPARE(dock.minimumSizeHint(), QSize(20, 300));
    }
};

MERIVON_TEST_MAIN(TestLibraryDock)

#include "tst_librarydock.moc"
