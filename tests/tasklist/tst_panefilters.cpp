// TEST_ZONES: Europe/Berlin
// TEST_TIMEOUT: 300
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "models/actionmodel.h"
#include "storage/kyclock.h"
#include "storage/kysqlrunner.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kyactionbarbutton.h"
#include "widgets/kyscopebar.h"
#include "widgets/kysearchfield.h"

#include <QSignalSpy>

namespace {
// Drives a task pane through text steps and compares the rows and scope segments that result with
// expected lists. step() turns one line such as "filter Work" into a slot call, a click or key
// presses; shownRows() and offered() then read the outcome from the tree's model and the scope
// bar. Both data-driven tests write this fixture to the test database before they build the pane,
// and their expected lists are worked out from it, so a change to a name, type or link here
// changes them too. Steps build on the state the earlier ones left, so their order within a case
// matters.
const char* const kFixture = R"(
context Phone  uid=cPhone
context Desk  uid=cDesk
project Home  uid=pH
  task Buy milk  task_type=0 priority=3 flagged
    task Find shop  task_type=0
  task Read notes  task_type=1 priority=2
    link cPhone
  task Pick paint  task_type=2 priority=1
    link cDesk
    link cPhone  role=R
  task Old plan  task_type=0 completed
project Work  uid=pW
  task Call boss  task_type=0 priority=3
    link cPhone
    task Dial in  task_type=1
      link cDesk
  task Send memo  task_type=1
project Empty  uid=pEmpty
)";

// The rows of the list as paths ("Buy milk/Find shop"), sorted.
void collect(const QAbstractItemModel* model, const QModelIndex& parent, const QString& path, QStringList* out)
{
    // Walks the model depth first and hands the grown path down: "Buy milk" goes on as "Buy
    // milk/", so its sub-task comes out as "Buy milk/Find shop". In a flat list the same task is
    // plain "Find shop", which is how the cases tell the two structures apart.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, KyTaskColumns::ColName, parent);
        const QString name = path + index.data().toString();
        *out << name;
        // Children are asked of column 0, where Qt models hang them by convention, and not of the
        // name column's index, which may report none.
        collect(model, model->index(row, 0, parent), name + QLatin1Char('/'), out);
    }
}

QStringList shownRows(NuActionDockWidget& pane)
{
    QStringList rows;
    collect(pane.actionTreeWidget()->model(), QModelIndex(), QString(), &rows);
    // Sorting leaves the display order out of the comparison. Expected rows have to be written in
    // this order, a parent before its sub-tasks, since a shorter string sorts before a longer one
    // that starts with it.
    rows.sort();
    return rows;
}

// The filter segments the scope bar offers, the chosen one marked with '*'.
QStringList offered(NuActionDockWidget& pane)
{
    QStringList titles = pane.scopeRow()->scopeBar()->filterSegmentTitles();
    const int chosen = pane.scopeRow()->scopeBar()->selectedFilterSegment();
    // A selection index outside the titles leaves the list without a star, so a bar with nothing
    // chosen differs from one with "All*".
    if (chosen >= 0 && chosen < titles.size())
        titles[chosen] += QLatin1Char('*');
    return titles;
}

// The text must reach past the position asked for, as QString::at() requires a valid index. The
// digits "010" read as false, true, false.
bool flag(const QString& text, int at)
{
    return text.at(at) == QLatin1Char('1');
}
} // namespace

// The filters of the View menu and the action bar, the scope bar and the search
// field, each driven as the user drives it: through the pane's slots, clicks on
// the bars and keys in the search field.
class TestPaneFilters : public QObject
{
    Q_OBJECT

    // Runs one step of a case; false (with the reason) when the step cannot be taken.
    bool step(NuActionDockWidget& pane, const QString& line, QString* why)
    {
        const QString verb = line.section(QLatin1Char(' '), 0, 0);
        // Takes everything after the first space, further spaces included. A line without a space
        // gives an empty rest, as for "erase" and "clear".
        const QString rest = line.section(QLatin1Char(' '), 1);
        KyScopeBar* bar = pane.scopeRow()->scopeBar();
        if (verb == QLatin1String("list")) {
            // As the main window switches lists.
            pane.actionTreeWidget()->prepareModelChange();
            // A quiet reset empties the search without building a list, because the reload right
            // below builds one anyway.
            pane.resetSearch(false);
            // List ids that hold spaces are written with underscores in the steps:
            // "INTERNAL_REVIEW_EVERYTHING" is loaded as "INTERNAL REVIEW EVERYTHING". The copy is
            // needed because replace() changes the string in place.
            pane.reloadItemsBySelection(QString(rest).replace(QLatin1Char('_'), QLatin1Char(' ')), true,
                                        TaskListParams::Kind::ProjectList, 0, 0);
            // Every list step ends with sort order 0. The reload test counts on it: a "sort 0"
            // after "list pH" asks for nothing new, while "sort 1" does.
            pane.setItemSorting(0);
        } else if (verb == QLatin1String("types")) {
            // The three digits stand for task_type 0, 1 and 2 in that order: "types 010" leaves
            // only "Read notes" of project Home, and "types 101" leaves the other open tasks.
            pane.updateAIDByMenuSelection(flag(rest, 0), flag(rest, 1), flag(rest, 2));
        } else if (verb == QLatin1String("completed")) {
            pane.updateCompletedByMenuSelection(rest == QLatin1String("1"));
        } else if (verb == QLatin1String("structure")) {
            pane.updateTaskStructureByMenuSelection(rest == QLatin1String("1"));
        } else if (verb == QLatin1String("sort")) {
            pane.setItemSorting(rest.toInt());
        } else if (verb == QLatin1String("scope") || verb == QLatin1String("filter")) {
            const bool selection = verb == QLatin1String("scope");
            // The position in this literal list is the segment's index, so it has to follow the
            // bar's own order. A filter is looked up among the titles on offer at this moment,
            // which depend on the steps before.
            const int index = selection ? QStringList({ "Projects", "Contexts" }).indexOf(rest)
                                        : bar->filterSegmentTitles().indexOf(rest);
            const QRect rect = selection ? bar->selectionSegmentRect(index) : bar->filterSegmentRect(index);
            // An unknown title gives index -1. QRect::right() is the last column inside the
            // rectangle, so in a bar 700 pixels wide a segment ending at 699 still fits and one
            // ending at 700 does not. Failing here names the segment, where a click that misses
            // would only show up later as wrong rows.
            if (index < 0 || rect.isEmpty() || rect.right() >= bar->width()) {
                *why = QStringLiteral("no segment to click for '%1'").arg(line);
                return false;
            }
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, rect.center());
        } else if (verb == QLatin1String("type")) {
            pane.searchField()->setFocus();
            // Worked out before the keys are sent, so that typing on is covered as well: "a" in
            // the field and "l" typed must lead to a search for "al".
            const QString expected = pane.searchField()->text() + rest;
            QTest::keyClicks(pane.searchField(), rest);
            // The search may start some time after the last key, so events are processed until the
            // pane's parameters carry the whole text. Comparing at once could still see the
            // previous list.
            if (!QTest::qWaitFor([&] { return pane.listParams().searchText == expected; })) {
                *why = QStringLiteral("the search for '%1' never ran").arg(expected);
                return false;
            }
        } else if (verb == QLatin1String("erase")) {
            QTest::keyClick(pane.searchField(), Qt::Key_Backspace);
            // Read after the key press, unlike in the typing step, since the field itself has
            // changed by then: "al" has become "a" and only the search is still to come.
            const QString expected = pane.searchField()->text();
            if (!QTest::qWaitFor([&] { return pane.listParams().searchText == expected; })) {
                *why = QStringLiteral("the search for '%1' never ran").arg(expected);
                return false;
            }
        } else if (verb == QLatin1String("clear")) {
            KySearchField* field = pane.searchField();
            // Aims 10 pixels inside the right edge at half height, where the clear button has to
            // be. No wait follows, so the unsearched list must be back by the time the click
            // returns.
            QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(field->width() - 10, field->height() / 2));
        } else if (verb == QLatin1String("button")) {
            // The action bar buttons ask the main window, which answers with the menu slot.
            KyActionBarButton* button = rest == QLatin1String("completed") ? pane.actionBar()->completedButton()
                                                                           : pane.actionBar()->structureButton();
            // The spy has to exist before the click, or it would miss the signal. Any word other
            // than "completed" picks the structure button and its signal.
            QSignalSpy asked(&pane, rest == QLatin1String("completed") ? &NuActionDockWidget::toggleCompletedTriggered
                                                                       : &NuActionDockWidget::toggleTaskStructureTriggered);
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
            // Exactly one request is wanted: none means the click did not reach the button, and
            // two would switch the filter there and back in the real window.
            if (asked.count() != 1) {
                *why = QStringLiteral("the %1 button asked %2 times").arg(rest).arg(asked.count());
                return false;
            }
            // Passes the opposite of the present state, as a toggle in the menu would. With
            // completedFilter at 1 the slot gets true and "Old plan" appears; the next click finds
            // another value, passes false and hides it again. Likewise structure 0 is the nested
            // list, so the slot gets false and the list turns flat.
            if (rest == QLatin1String("completed"))
                pane.updateCompletedByMenuSelection(int(pane.listParams().completedFilter) == 1);
            else
                pane.updateTaskStructureByMenuSelection(int(pane.listParams().structure) != 0);
        } else {
            *why = QStringLiteral("unknown step '%1'").arg(line);
            // A misspelt verb fails the case instead of being skipped, which would leave the row
            // testing less than its name says.
            return false;
        }
        return true;
    }

private slots:
    void init()
    {
        // Qt Test runs init() before each data row, so filters that one row leaves in the settings
        // cannot reach the next.
        TestEnvironment::clearSettings();
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    }
    // Runs after failed rows too, so the fixed time does not outlast the row that set it.
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void filtersAndScopes_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("choices");

        // The open tasks of both projects by plain name, as review lists are flat: "Find shop"
        // stands without its parent. "Old plan" is missing because it is completed.
        const QStringList everything = { "Buy milk", "Call boss", "Dial in", "Find shop", "Pick paint",
                                         "Read notes", "Send memo" };
        // Project Empty holds no task and is therefore not offered; the choices come from the
        // tasks in the list.
        const QStringList projects = { "All*", "Home", "Work" };
        struct Case
        {
            const char* name;
            // Run in order, and the first step that cannot be taken ends the case.
            QStringList steps;
            QStringList rows;
            // Compared in the bar's own order, unlike the rows. A search for "a" expects "All*",
            // "Work", "Home", where the review list expects Home before Work.
            QStringList choices;
        };
        // The context cases hinge on the link roles in the fixture. "Pick paint" is linked to
        // Phone only with role R, so "filter Phone" leaves "Call boss" and "Read notes". For the
        // same reason a search for "i" offers Desk but not Phone: of its hits, "Dial in" and "Pick
        // paint" have plain links to Desk, while "Buy milk" and "Find shop" have none.
        const QList<Case> cases = {
            { "a project list nests sub-tasks and offers its project", { "list pH" },
              { "Buy milk", "Buy milk/Find shop", "Pick paint", "Read notes" }, { "All*", "Home" } },
            { "the type filter keeps the types shown", { "list pH", "types 010" }, { "Read notes" },
              { "All*", "Home" } },
            { "actions and decisions", { "list pH", "types 101" },
              { "Buy milk", "Buy milk/Find shop", "Pick paint" }, { "All*", "Home" } },
            { "hiding every type shows every type", { "list pH", "types 000" },
              { "Buy milk", "Buy milk/Find shop", "Pick paint", "Read notes" }, { "All*", "Home" } },
            { "showing every type", { "list pH", "types 111" },
              { "Buy milk", "Buy milk/Find shop", "Pick paint", "Read notes" }, { "All*", "Home" } },
            { "completed tasks from the menu", { "list pH", "completed 1" },
              { "Buy milk", "Buy milk/Find shop", "Old plan", "Pick paint", "Read notes" }, { "All*", "Home" } },
            { "completed tasks from the action bar", { "list pH", "button completed" },
              { "Buy milk", "Buy milk/Find shop", "Old plan", "Pick paint", "Read notes" }, { "All*", "Home" } },
            { "the button hides them again", { "list pH", "button completed", "button completed" },
              { "Buy milk", "Buy milk/Find shop", "Pick paint", "Read notes" }, { "All*", "Home" } },
            { "a flat list from the menu", { "list pH", "structure 0" },
              { "Buy milk", "Find shop", "Pick paint", "Read notes" }, { "All*", "Home" } },
            { "a flat list from the action bar", { "list pH", "button structure" },
              { "Buy milk", "Find shop", "Pick paint", "Read notes" }, { "All*", "Home" } },
            { "the completed filter outlives a list switch", { "list pH", "completed 1", "list pW" },
              { "Call boss", "Call boss/Dial in", "Send memo" }, { "All*", "Work" } },
            { "the type filter does not", { "list pH", "types 010", "list pH" },
              { "Buy milk", "Buy milk/Find shop", "Pick paint", "Read notes" }, { "All*", "Home" } },
            { "a review list offers the projects of its tasks", { "list INTERNAL_REVIEW_EVERYTHING" },
              everything, projects },
            { "choosing a project narrows the list", { "list INTERNAL_REVIEW_EVERYTHING", "filter Work" },
              { "Call boss", "Dial in", "Send memo" }, { "All", "Home", "Work*" } },
            { "choosing another keeps every choice on offer",
              { "list INTERNAL_REVIEW_EVERYTHING", "filter Work", "filter Home" },
              { "Buy milk", "Find shop", "Pick paint", "Read notes" }, { "All", "Home*", "Work" } },
            { "All widens it again", { "list INTERNAL_REVIEW_EVERYTHING", "filter Work", "filter All" },
              everything, projects },
            { "a keystroke drops the scope", { "list INTERNAL_REVIEW_EVERYTHING", "filter Work", "type e" },
              { "Read notes", "Send memo" }, projects },
            { "so does a sort change", { "list INTERNAL_REVIEW_EVERYTHING", "filter Work", "sort 4" },
              everything, projects },
            { "and a type filter change", { "list INTERNAL_REVIEW_EVERYTHING", "filter Work", "types 100" },
              { "Buy milk", "Call boss", "Find shop" }, projects },
            { "contexts offer All, None and the plain contexts",
              { "list INTERNAL_REVIEW_EVERYTHING", "scope Contexts" }, everything,
              { "All*", "None", "Desk", "Phone" } },
            { "a context keeps its tasks linked in the plain role",
              { "list INTERNAL_REVIEW_EVERYTHING", "scope Contexts", "filter Phone" },
              { "Call boss", "Read notes" }, { "All", "None", "Desk", "Phone*" } },
            { "None keeps the tasks without any context",
              { "list INTERNAL_REVIEW_EVERYTHING", "scope Contexts", "filter None" },
              { "Buy milk", "Find shop", "Send memo" }, { "All", "None*", "Desk", "Phone" } },
            { "the selection outlives a list switch", { "scope Contexts", "list pW" },
              { "Call boss", "Call boss/Dial in", "Send memo" }, { "All*", "None", "Desk", "Phone" } },
            { "back to projects unfiltered",
              { "list INTERNAL_REVIEW_EVERYTHING", "scope Contexts", "filter Phone", "scope Projects" },
              everything, projects },
            { "an empty list offers only All", { "list pEmpty" }, {}, { "All*" } },
            { "and under contexts All and None", { "scope Contexts", "list pEmpty" }, {}, { "All*", "None" } },
            { "a search over every list", { "list pH", "type a" },
              { "Call boss", "Dial in", "Pick paint", "Read notes" }, { "All*", "Work", "Home" } },
            { "typing on narrows it", { "list pH", "type al" }, { "Call boss", "Dial in" }, { "All*", "Work" } },
            { "erasing widens it", { "list pH", "type al", "erase" },
              { "Call boss", "Dial in", "Pick paint", "Read notes" }, { "All*", "Work", "Home" } },
            { "the clear button ends the search", { "list pH", "type al", "clear" },
              { "Buy milk", "Buy milk/Find shop", "Pick paint", "Read notes" }, { "All*", "Home" } },
            { "a search ignores the type filter", { "list pH", "types 100", "type a" },
              { "Call boss", "Dial in", "Pick paint", "Read notes" }, { "All*", "Work", "Home" } },
            { "a list switch ends the search", { "list pH", "type al", "list pW" },
              { "Call boss", "Call boss/Dial in", "Send memo" }, { "All*", "Work" } },
            { "a search scoped to a context", { "list pH", "type i", "scope Contexts", "filter Desk" },
              { "Dial in", "Pick paint" }, { "All", "None", "Desk*" } },
        };
        for (const QString& driver : TestDatabase::drivers()) {
            for (const Case& c : cases) {
                // The driver goes into the name to keep rows apart, as each case is added once per
                // driver.
                QTest::newRow(qPrintable(driver + QLatin1String(": ") + QLatin1String(c.name)))
                    << driver << c.steps << c.rows << c.choices;
            }
        }
    }

    void filtersAndScopes()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, choices);
        MERIVON_TEST_DATABASE(tdb);
        QString error;
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, &error), qPrintable(error));
        // Declared after the database, so it is destroyed first and does not outlive the
        // connection it was given.
        NuActionDockWidget pane(tdb.db());
        // Wide enough for the scope segments to lie inside the bar, since step() refuses to click
        // one that reaches past the edge.
        pane.resize(1400, 700);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        for (const QString& line : steps) {
            QString why;
            QVERIFY2(step(pane, line, &why), qPrintable(why));
        }
        QCOMPARE(shownRows(pane), rows);
        QCOMPARE(offered(pane), choices);
        // Every filter is the model's: the pane shows exactly the list it asked for.
        QCOMPARE(pane.actionModel()->listParams(), pane.listParams());
    }

    // Which requests build the list anew and which leave it as it is.
    void reloadsOnlyWhenAsked_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("request");
        // True when the request must replace the pane's model with a new one, false when the same
        // model object must survive.
        QTest::addColumn<bool>("reloads");
        QTest::addColumn<QString>("searchText"); // what the field and the pane hold afterwards
        QTest::addColumn<QStringList>("choices");

        QTest::newRow("the same sort order") << QStringList({ "list pH" }) << "sort 0" << false << "" << QStringList({ "All*", "Home" });
        QTest::newRow("another sort order") << QStringList({ "list pH" }) << "sort 1" << true << "" << QStringList({ "All*", "Home" });
        // The text stays "al" here, so only the replaced model shows that Return searched again.
        QTest::newRow("Return searches again") << QStringList({ "list pH", "type al" }) << "return" << true << "al"
                                               << QStringList({ "All*", "Work" });
        QTest::newRow("Return in an empty field reloads too") << QStringList({ "list pH" }) << "return" << true << ""
                                                              << QStringList({ "All*", "Home" });
        QTest::newRow("a quiet reset of an empty field") << QStringList({ "list pH" }) << "reset 0" << false << ""
                                                         << QStringList({ "All*", "Home" });
        // The list switch that follows a quiet reset builds the list.
        QTest::newRow("a quiet reset of a search") << QStringList({ "list pH", "type al" }) << "reset 0" << false << ""
                                                   << QStringList({ "All*", "Work" });
        // With 1 the list is rebuilt and offers Home again, whereas the quiet reset above keeps
        // Work, the choice left by the search.
        QTest::newRow("a reset") << QStringList({ "list pH", "type al" }) << "reset 1" << true << ""
                                 << QStringList({ "All*", "Home" });
        // Offered from the list as it is loaded, narrowed or not.
        QTest::newRow("projects offered again, either way") << QStringList({ "list INTERNAL_REVIEW_EVERYTHING", "filter Work" })
                                                            << "offer projects 0" << false << ""
                                                            << QStringList({ "All*", "Work" });
        QTest::newRow("contexts offered again") << QStringList({ "list INTERNAL_REVIEW_EVERYTHING" })
                                                << "offer contexts 1" << false << ""
                                                << QStringList({ "All*", "None", "Desk", "Phone" });
        // Work stays on offer although the narrowed list holds no task of it. Offering projects
        // again from such a list, as two rows above, drops the others and moves the star to All.
        QTest::newRow("a scope chosen narrows without offering again")
            << QStringList({ "list INTERNAL_REVIEW_EVERYTHING" }) << "filter Home" << true << ""
            << QStringList({ "All", "Home*", "Work" });
    }

    void reloadsOnlyWhenAsked()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, request);
        QFETCH(bool, reloads);
        QFETCH(QString, searchText);
        QFETCH(QStringList, choices);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QString error;
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, &error), qPrintable(error));
        NuActionDockWidget pane(tdb.db());
        pane.resize(1400, 700);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        for (const QString& line : before) {
            QString why;
            QVERIFY2(step(pane, line, &why), qPrintable(why));
        }
        // A replaced model is released once the event that replaced it is over.
        QPointer<ActionModel> shown = pane.actionModel();
        // Splits "offer projects 0" into the verb, the kind and the flag. Verbs not handled here
        // go to step() with the whole line.
        const QStringList words = request.split(QLatin1Char(' '));
        if (words.at(0) == QLatin1String("return")) {
            QTest::keyClick(pane.searchField(), Qt::Key_Return);
            // A fixed wait, because there is no change to wait for: the search text is the same
            // before and after Return.
            QTest::qWait(50);
        } else if (words.at(0) == QLatin1String("reset")) {
            pane.resetSearch(words.at(1) == QLatin1String("1"));
        } else if (words.at(0) == QLatin1String("offer")) {
            // The names come with the loaded rows: offering asks the database nothing.
            const quint64 statements = KySqlRunner::statementCount();
            if (words.at(1) == QLatin1String("projects"))
                pane.reloadScopeBarForProjects(words.at(2) == QLatin1String("1"));
            else
                pane.reloadScopeBarForContexts(words.at(2) == QLatin1String("1"));
            // An unchanged counter proves that the segments were filled without a single
            // statement.
            QCOMPARE(KySqlRunner::statementCount(), statements);
        } else {
            QString why;
            QVERIFY2(step(pane, request, &why), qPrintable(why));
        }
        // Delivers pending deleteLater() calls now. Without this a replaced model could still be
        // alive and the pointer below not yet null, which would look like no reload.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(shown.isNull(), reloads);
        // Field and pane are checked separately, since a reset that clears just one of them would
        // leave the two disagreeing.
        QCOMPARE(pane.searchField()->text(), searchText);
        QCOMPARE(pane.listParams().searchText, searchText);
        QCOMPARE(offered(pane), choices);
    }
};

MERIVON_TEST_MAIN(TestPaneFilters)
#include "tst_panefilters.moc"
