/*
 * Builds the task list pane on a small test database and checks its button bar: order and layout
 * of the buttons, when they are enabled, and what each press leads to. A test usually loads a list
 * with reloadItemsBySelection, finds buttons through the bar's accessors or by label, acts on
 * them, and then reads the outcome from signal spies, the pane's model or direct SQL. Tests that
 * measure or click buttons first show the pane, because widths and positions are settled only once
 * the layout has run. The last test calls the pane's delete and undo methods directly and compares
 * the pane with a library built on the same database.
 */
#include "fixturetree.h"
#include "librarybeside.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "urlcatcher.h"

#include "models/actionmodel.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kyactionbarbutton.h"
#include "widgets/kysegmentcontrol.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QToolTip>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The numbers in the tests rest on these rows. There are four tasks: two in pH, and two in the
// inbox, of which tLost starts out deleted and flagged. cDesk is given no task here. A task added
// here shifts the expected totals, for example the 5 in buttonsReachTheirCommands, which is these
// four plus the one added by Add Task.
const char* const kFixture = R"(
project Home  uid=pH
  task Call Anna  uid=tAnna
  task Water plants  uid=tPlants
context Desk  uid=cDesk
task Inbox note  uid=tNote project='GLOBAL INBOX'
task Lost in inbox  uid=tLost project='GLOBAL INBOX' flagged deleted
)";

// Walks the bar's layout, so a position in the result is a position in the layout. An item that is
// no KyActionBarButton stays in the list as a null pointer instead of being skipped, which keeps
// later indices right; callers have to check for null.
QList<KyActionBarButton*> barButtons(NuActionDockWidget& pane)
{
    QList<KyActionBarButton*> buttons;
    QLayout* bar = pane.actionBar()->layout();
    for (int i = 0; i < bar->count(); ++i)
        buttons << qobject_cast<KyActionBarButton*>(bar->itemAt(i)->widget());
    return buttons;
}

// Returns the first button whose label matches exactly, or null. Toggle buttons can change their
// label, so look those up through the bar's accessors when the current text is not certain.
KyActionBarButton* labelled(NuActionDockWidget& pane, const QString& label)
{
    for (KyActionBarButton* button : barButtons(pane))
        if (button && button->label() == label)
            return button;
    return nullptr;
}

// The pane on screen with the Home project.
bool showHome(NuActionDockWidget& pane)
{
    pane.resize(1200, 600);
    pane.show();
    if (!QTest::qWaitForWindowExposed(&pane))
        return false;
    pane.reloadItemsBySelection("pH", true, TaskListParams::Kind::ProjectList, 0, 0);
    return true;
}

void click(QWidget* button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

} // namespace

// Qt Test runs the private slots as tests, and a slot with a matching _data slot once for each
// row. Each test creates its own database and pane, so the tests share no state except m_urls.
class TestActionBar : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and each data row, and cleanup after it even when the
    // test failed. The mailto handler therefore never outlasts a test.
    void init()
    {
        TestEnvironment::clearSettingsPastFirstRun();
        m_urls.catchScheme(QStringLiteral("mailto"));
    }
    void cleanup() { m_urls.release(); }

    void barHoldsThreeGroupsOfButtons()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection("GLOBAL INBOX", true, TaskListParams::Kind::ProjectList, 0, 0);
        const QList<KyActionBarButton*> buttons = barButtons(pane);
        // The count includes the five buttons without a label, at indices 0, 2, 6, 9 and 11. They
        // have type 0 in the list below, the labelled ones type 1.
        QCOMPARE(buttons.size(), 12);
        QStringList labels;
        QList<int> types;
        for (KyActionBarButton* button : buttons) {
            QVERIFY(button);
            QCOMPARE(button->parentWidget(), pane.actionBar());
            labels << button->label();
            types << button->type();
        }
        QCOMPARE(labels, QStringList({ "", "Add Task", "", "Show Completed", "Hide Structure", "Authorize", "",
                                       "Share", "Delete", "", "Preview", "" }));
        QCOMPARE(types, QList<int>({ 0, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 0 }));
        for (int i : { 1, 3, 4, 5, 7, 8, 10 })
            QVERIFY2(!buttons.at(i)->pixmap().isNull(), qPrintable(labels.at(i)));
        // The accessors must hand out the very buttons that sit in the layout, since the other
        // tests click and measure through them.
        QCOMPARE(buttons.at(3), pane.actionBar()->completedButton());
        QCOMPARE(buttons.at(4), pane.actionBar()->structureButton());
        QCOMPARE(buttons.at(5), pane.actionBar()->authorizeButton());
        QCOMPARE(buttons.at(7), pane.actionBar()->shareButton());

        // A wider pane widens only the two expanding gaps; the groups keep their order.
        pane.resize(900, 600);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QList<int> narrow;
        for (KyActionBarButton* button : buttons)
            narrow << button->width();
        pane.resize(1400, 600);
        // The resize takes effect through the event loop, so the first gap is polled until it has
        // grown. After that the layout is done and the loop below can compare without waiting.
        QTRY_VERIFY(buttons.at(2)->width() > narrow.at(2));
        for (int i = 0; i < buttons.size(); ++i) {
            if (i == 2 || i == 6)
                QVERIFY2(buttons.at(i)->width() > narrow.at(i), qPrintable(QString::number(i)));
            else
                QVERIFY2(buttons.at(i)->width() == narrow.at(i), qPrintable(QString::number(i)));
            if (i > 0)
                QVERIFY(buttons.at(i)->x() > buttons.at(i - 1)->x());
        }
    }

    // A pane narrower than the bar squeezes its buttons side by side: none is painted
    // over its neighbour, each keeps its picture whole, and a label that no longer
    // fits is shortened and shown whole as the button's tool tip. A pane of the usual
    // width shows every label whole.
    void narrowPaneSqueezesButtonsSideBySide_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("whole");
        QTest::newRow("usual") << 900 << true;
        QTest::newRow("narrow") << 560 << false;
        QTest::newRow("very narrow") << 400 << false;
    }
    void narrowPaneSqueezesButtonsSideBySide()
    {
        QFETCH(int, width);
        QFETCH(bool, whole);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection("GLOBAL INBOX", true, TaskListParams::Kind::ProjectList, 0, 0);
        pane.resize(width, 600);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        const QFontMetrics metrics(KyActionBarButton::labelFont(), &pane);
        const QList<KyActionBarButton*> buttons = barButtons(pane);
        // Wait until the bar has taken the pane's width; positions read earlier could belong to
        // the previous layout.
        QTRY_COMPARE(pane.actionBar()->width(), width);
        QVERIFY(buttons.last()->geometry().right() < width);
        int cut = 0;
        for (int i = 0; i < buttons.size(); ++i) {
            KyActionBarButton* button = buttons.at(i);
            const QString name = button->label().isEmpty() ? QString::number(i) : button->label();
            if (i > 0)
                QVERIFY2(button->x() >= buttons.at(i - 1)->geometry().right() + 1, qPrintable(name));
            QVERIFY2(button->pixmap().width() <= button->width(), qPrintable(name));
            // A label counts as whole when it leaves 4 pixels of the button's width free: on a
            // button 60 wide, text up to 56 fits. Buttons without a label or with a whole one need
            // no tool tip check.
            if (button->label().isEmpty() || metrics.horizontalAdvance(button->label()) <= button->width() - 4)
                continue;
            ++cut;
            // Dismiss the tip of the previous button, then send the help event straight to this
            // one, which asks for the tip without waiting for the mouse to hover.
            QToolTip::hideText();
            QHelpEvent help(QEvent::ToolTip, button->rect().center(), button->mapToGlobal(button->rect().center()));
            QApplication::sendEvent(button, &help);
            QTRY_COMPARE(QToolTip::text(), button->label());
        }
        // In the usual row no label may be cut; in the two narrow rows at least one must be,
        // otherwise the tool tip check would never have run.
        QCOMPARE(cut == 0, whole);
        QToolTip::hideText();
    }

    // A toggle button's new label gets the room it needs.
    void toggleLabelGetsItsRoom()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection("GLOBAL INBOX", true, TaskListParams::Kind::ProjectList, 0, 0);
        pane.resize(900, 600);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        const QFontMetrics metrics(KyActionBarButton::labelFont(), &pane);
        for (KyActionBarButton* button : { pane.actionBar()->completedButton(), pane.actionBar()->structureButton() }) {
            // The long label comes first, so the button has to grow for it, and then the short one
            // must still fit after the change back. The width is polled because the new layout
            // follows later.
            for (const QString& label : { QStringLiteral("Show Everything Finished"), QStringLiteral("Hide Structure") }) {
                button->setLabel(label);
                QTRY_VERIFY2(metrics.horizontalAdvance(label) <= button->width() - 4, qPrintable(label));
            }
        }
    }

    void buttonsAreEnabledWhereTheyCanAct_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<TaskListParams::Kind>("kind");
        // add, completed, structure, authorize, share, delete without a row, preview
        QTest::addColumn<QString>("enabled");
        // Delete with a current row: a task of the Trash is deleted already.
        QTest::addColumn<bool>("deletable");
        QTest::newRow("inbox") << "GLOBAL INBOX" << TaskListParams::Kind::ProjectList << "1111101" << true;
        QTest::newRow("project") << "pH" << TaskListParams::Kind::ProjectList << "1111101" << true;
        QTest::newRow("context") << "cDesk" << TaskListParams::Kind::ContextList << "1101101" << true;
        QTest::newRow("flagged") << "INTERNAL REVIEW FLAGGED" << TaskListParams::Kind::ProjectList << "1101101" << true;
        QTest::newRow("dashboard") << "INTERNAL PROJECT DASHBOARD" << TaskListParams::Kind::ProjectList << "0001001" << true;
        QTest::newRow("completed") << "GLOBAL COMPLETED" << TaskListParams::Kind::ProjectList << "1001101" << true;
        QTest::newRow("trash") << "GLOBAL DELETED" << TaskListParams::Kind::ProjectList << "1001101" << false;
    }

    void buttonsAreEnabledWhereTheyCanAct()
    {
        QFETCH(QString, list);
        QFETCH(TaskListParams::Kind, kind);
        QFETCH(QString, enabled);
        QFETCH(bool, deletable);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection(list, true, kind, 0, 0);
        // The order must match the digits of the enabled column. Show Structure is only a key
        // here: that button may read Hide Structure at this point, so it is fetched through its
        // accessor.
        const QStringList labels = { "Add Task", "Show Completed", "Show Structure", "Authorize", "Share", "Delete",
                                     "Preview" };
        QString shown;
        for (const QString& label : labels) {
            KyActionBarButton* button = label == QLatin1String("Show Structure") ? pane.actionBar()->structureButton()
                                                                                  : labelled(pane, label);
            QVERIFY2(button, qPrintable(label));
            shown += button->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        }
        QCOMPARE(shown, enabled);

        // Delete follows the current row.
        ActionModel* model = pane.actionModel();
        // An empty list has no row to make current, so for it only the state without a row is
        // checked.
        if (model->rowCount() > 0) {
            pane.actionTreeWidget()->setCurrentIndex(model->index(0, 0));
            QCOMPARE(pane.actionBar()->deleteButton()->isEnabled(), deletable);
            pane.actionTreeWidget()->setCurrentIndex(QModelIndex());
            QVERIFY(!pane.actionBar()->deleteButton()->isEnabled());
            // Make a row current again, so that the reload below really has a current row to lose;
            // without this the button would already be disabled and the last check would prove
            // nothing.
            pane.actionTreeWidget()->setCurrentIndex(model->index(0, 0));
            // A rebuilt list has no current row.
            pane.reloadWithFilterApplied(true);
            QVERIFY(!pane.actionBar()->deleteButton()->isEnabled());
        }
    }

    void buttonsReachTheirCommands()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        NuActionDockWidget pane(tdb.db());
        QVERIFY(showHome(pane));

        // The spies listen to the pane, not to the buttons, so a count of 1 shows that the click
        // was passed on, and passed on just once.
        QSignalSpy share(&pane, &NuActionDockWidget::shareTriggered);
        QSignalSpy preview(&pane, &NuActionDockWidget::previewTriggered);
        QSignalSpy completed(&pane, &NuActionDockWidget::toggleCompletedTriggered);
        QSignalSpy structure(&pane, &NuActionDockWidget::toggleTaskStructureTriggered);
        QSignalSpy authorize(&pane, &NuActionDockWidget::requestAuthenticationTriggered);
        click(pane.actionBar()->shareButton());
        click(labelled(pane, "Preview"));
        click(pane.actionBar()->completedButton());
        click(pane.actionBar()->structureButton());
        click(pane.actionBar()->authorizeButton());
        QCOMPARE(share.count(), 1);
        QCOMPARE(preview.count(), 1);
        QCOMPARE(completed.count(), 1);
        QCOMPARE(structure.count(), 1);
        QCOMPARE(authorize.count(), 1);

        // Add Task files an untitled task in the shown project.
        const QString count = QStringLiteral("select count(*) from nuitems where nuprojects_uid = ?");
        QCOMPARE(TestSql::value(tdb.db(), count, { "pH" }).toInt(), 2);
        click(pane.actionBar()->addButton());
        QCOMPARE(TestSql::value(tdb.db(), count, { "pH" }).toInt(), 3);
        QCOMPARE(TestSql::value(tdb.db(), "select count(*) from nuitems where nuprojects_uid = ? and name = ?",
                                { "pH", "untitled" }).toInt(), 1);
        pane.actionTreeWidget()->prepareModelChange();

        // A disabled button does nothing.
        pane.reloadItemsBySelection("INTERNAL PROJECT DASHBOARD", true, TaskListParams::Kind::ProjectList, 0, 0);
        click(pane.actionBar()->shareButton());
        click(pane.actionBar()->addButton());
        // The spy still holds the one click from above, and the table holds the four fixture tasks
        // plus the untitled one, so neither click on the dashboard got through.
        QCOMPARE(share.count(), 1);
        QCOMPARE(TestSql::value(tdb.db(), "select count(*) from nuitems").toInt(), 5);
    }

    // A press on Delete or Show Completed dragged onto the list and let go there runs
    // nothing; a click on the same button still does.
    void aPressLetGoOffTheButtonRunsNothing()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        NuActionDockWidget pane(tdb.db());
        QVERIFY(showHome(pane));
        NuActionTreeWidget* tree = pane.actionTreeWidget();
        tree->setCurrentIndex(pane.actionModel()->indexForUID(QStringLiteral("tAnna")));
        KyActionBarButton* remove = pane.actionBar()->deleteButton();
        // The button must be enabled before the drag, or the test would pass merely because a
        // disabled button ignores the mouse.
        QTRY_VERIFY(remove->isEnabled());
        QSignalSpy completed(&pane, &NuActionDockWidget::toggleCompletedTriggered);
        const QString deleted = QStringLiteral("select deleted_flag from nuitems where uid = 'tAnna'");

        // Let go over the middle of the list, as the pointer sees it from each button.
        for (KyActionBarButton* button : { remove, pane.actionBar()->completedButton() }) {
            // The centre of the list is converted to pane coordinates and then to the button's
            // own, where it lies outside the button's rectangle. The events below all go to the
            // button, as Qt keeps sending the mouse to the widget that was pressed until release.
            const QPoint overList = button->mapFrom(&pane, tree->mapTo(&pane, tree->rect().center()));
            QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
            QTest::mouseMove(button, overList);
            QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, overList);
        }
        QCOMPARE(completed.count(), 0);
        QCOMPARE(TestSql::value(tdb.db(), deleted).toInt(), 0);

        click(remove);
        QTRY_COMPARE(TestSql::value(tdb.db(), deleted).toInt(), 1);
        click(pane.actionBar()->completedButton());
        QCOMPARE(completed.count(), 1);
    }

    void shareButtonMailsTheListInTheMainWindow()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        // The window is handed no database, unlike the panes in the other tests. The mail body
        // checked below contains the fixture's task, so the window must read the same test
        // database, which therefore has to be filled first.
        MainWindow window;
        NuActionDockWidget* pane = window.actionDock();
        pane->reloadItemsBySelection("GLOBAL INBOX", true, TaskListParams::Kind::ProjectList, 0, 0);
        // The test does not show the window, so it emits the signal itself; the button's mouse
        // handling and enabled state play no part here.
        emit pane->actionBar()->shareButton()->triggered();
        QCOMPARE(m_urls.opened.size(), 1);
        const QUrlQuery query(m_urls.opened.first());
        // FullyDecoded turns percent codes, including those for line breaks, back into plain
        // characters, so the text can be compared as written. In the body the footer follows right
        // after Inbox note, so the deleted tLost is not mailed.
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), QStringLiteral("Your tasks from the Merivon Inbox"));
        QVERIFY(query.queryItemValue("body", QUrl::FullyDecoded).startsWith(QStringLiteral("- Inbox note\n\n\n\nTask List")));
    }

    void deleteCommandsOfUndoAndRedo_data() { TestDatabase::addDriverColumn(); }

    void deleteCommandsOfUndoAndRedo()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        // Reads the row afresh on each call: value 0 is the deleted flag, value 1 the time of
        // deletion, which is null for a task that is not deleted.
        const auto deleted = [&tdb](const QString& uid) {
            return TestSql::row(tdb.db(), QStringLiteral("select deleted_flag, deleted_dt from nuitems where uid = ?"),
                                { uid });
        };
        NuActionDockWidget pane(tdb.db());
        LibraryBeside library(tdb.db());
        const QString inbox = QStringLiteral("GLOBAL INBOX");
        // Only tNote counts, as tLost starts out deleted. The count goes to 2 with each undo and
        // back to 1 with the redo.
        QCOMPARE(library.count(inbox), 1);

        // Undo while the task's own list is shown: the list holds it again.
        pane.reloadItemsBySelection("GLOBAL INBOX", true, TaskListParams::Kind::ProjectList, 0, 0);
        QVERIFY(!pane.actionModel()->indexForUID("tLost").isValid());
        pane.undoDeleteItemWithUID("tLost");
        QCOMPARE(deleted("tLost").value(0).toInt(), 0);
        QVERIFY(deleted("tLost").value(1).isNull());
        QVERIFY(pane.actionModel()->indexForUID("tLost").isValid());
        QCOMPARE(library.count(inbox), 2);

        // Redo while another list is shown: that list is not rebuilt, the counts still follow.
        pane.reloadItemsBySelection("INTERNAL REVIEW FLAGGED", true, TaskListParams::Kind::ProjectList, 0, 0);
        // Kept to compare with the pane's model after each command: the same pointer means that
        // the pane did not swap in a new model.
        ActionModel* flagged = pane.actionModel();
        QVERIFY(flagged->indexForUID("tLost").isValid());
        // Empty the log first, so that it then holds just what the deletion writes: exactly one
        // UPDATE, on tLost.
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        pane.deleteItemWithUID("tLost");
        QCOMPARE(pane.actionModel(), flagged);
        QCOMPARE(deleted("tLost").value(0).toInt(), 1);
        // Remembered so that the second deletion below can be shown to leave the first time stamp
        // alone.
        const QVariant deletedAt = deleted("tLost").value(1);
        QVERIFY(!deletedAt.toString().isEmpty());
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList({ TestSql::logEntry("UPDATE", "nuitems", "tLost") }));
        QCOMPARE(library.count(inbox), 1);

        // Redo of a task already deleted changes nothing.
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        pane.deleteItemWithUID("tLost");
        QCOMPARE(deleted("tLost").value(1), deletedAt);
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
        QCOMPARE(library.count(inbox), 1);

        // Undo while Review Flagged is shown: no rebuild of that list.
        pane.undoDeleteItemWithUID("tLost");
        QCOMPARE(pane.actionModel(), flagged);
        QCOMPARE(deleted("tLost").value(0).toInt(), 0);
        QCOMPARE(library.count(inbox), 2);
    }

private:
    UrlCatcher m_urls;
};

MERIVON_TEST_MAIN(TestActionBar)
#include "tst_actionbar.moc"
