// TEST_ZONES: Europe/Berlin
// TEST_TIMEOUT: 300
// A date segment shows the same rows however it is reached, and its badge counts them.
#include "datebarbadges.h"
#include "fixedclock.h"
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "models/actionmodel.h"
#include "storage/kylistids.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kysearchfield.h"

#include <QSettings>

#include <memory>

namespace {

// Wednesday 16 December 2026, 10:00 in Berlin.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));

// Two series that occur today by their rule, not by their own review date; a task
// reviewed today, one on Friday, one with no review date; completed tasks are not listed.
const char* const kFixture = R"(
project Home  uid=pH
  task Daily round  uid=tDaily  start=2026-12-01T08:00  review=2026-12-01T08:00  repeat=d01
  task Wednesday call  uid=tWeekly  start=2026-12-02T09:00  review=2026-12-02T09:00  repeat=w01-0001000
  task Call Anna  uid=tAnna  review=2026-12-16T09:00
  task Pay rent  uid=tRent  review=2026-12-18T09:00
  task Someday idea  uid=tIdea
  task Done today  uid=tDone  review=2026-12-16T08:00  completed
)";

// The segments of the long layout that carry a number: Month, Week and the six days.
const QList<int> kBadgeSegments = { 1, 2, 5, 6, 7, 8, 9, 10 };

void collect(const QAbstractItemModel* model, const QModelIndex& parent, QStringList* out, bool openOnly)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (!openOnly || index.siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString().isEmpty())
            *out << index.siblingAtColumn(KyTaskColumns::ColName).data().toString();
        collect(model, index, out, openOnly);
    }
}

QStringList shownNames(NuActionDockWidget& pane, bool openOnly = false)
{
    pane.actionModel()->finishLoading();
    QStringList names;
    collect(pane.actionModel(), QModelIndex(), &names, openOnly);
    names.sort();
    return names;
}

void setReviewTimeSelection(int value)
{
    QSettings settings;
    settings.setValue(QStringLiteral("reviewTimeSelection"), value);
    settings.sync();
}

} // namespace

class TestSegmentRows : public QObject
{
    Q_OBJECT

    std::unique_ptr<NuActionDockWidget> pane(QSqlDatabase db)
    {
        auto pane = std::make_unique<NuActionDockWidget>(db);
        pane->resize(1200, 700);
        pane->show();
        return pane;
    }

    // What each numbered segment's list shows, chosen in turn: its open tasks.
    QList<int> listed(NuActionDockWidget& pane)
    {
        KyDateSegmentControl* bar = pane.dateSegmentControl();
        const int selected = bar->selectedSegment();
        QList<int> rows;
        for (int segment : kBadgeSegments) {
            bar->setSegmentSelected(segment, true, true);
            rows << shownNames(pane, true).size();
        }
        bar->setSegmentSelected(selected, true, true);
        return rows;
    }

    QList<int> badges(NuActionDockWidget& pane)
    {
        QList<int> numbers;
        for (int segment : kBadgeSegments)
            numbers << DateBarBadges::number(pane.dateSegmentControl(), segment);
        return numbers;
    }

private slots:
    void init() { FixedClock::start(kNow); }
    void cleanup() { FixedClock::stop(); }

    // Ctrl+T and the dashboard's tiles open a date alias; a click on Review Next Steps
    // and then on the segment opens the same list.
    void anAliasShowsItsSegmentsRows_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("segment");
        QTest::addColumn<QStringList>("rows");
        const QStringList today = { "Call Anna", "Daily round", "Wednesday call" };
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray name = driver.toUtf8();
            const char* d = name.constData();
            QTest::addRow("today, %s", d) << driver << QString(KyListIds::ReviewToday) << 2 << 6 << today;
            QTest::addRow("today in the short bar, %s", d) << driver << QString(KyListIds::ReviewToday) << 1 << 5
                                                           << today;
            QTest::addRow("this week, %s", d) << driver << QString(KyListIds::ReviewThisWeek) << 2 << 2
                                              << QStringList({ "Call Anna", "Daily round", "Pay rent", "Wednesday call" });
            QTest::addRow("overdue, %s", d) << driver << QString(KyListIds::ReviewOverdue) << 2 << 3
                                            << QStringList({ "Daily round", "Wednesday call" });
            QTest::addRow("someday, %s", d) << driver << QString(KyListIds::ReviewSomeday) << 2 << 11
                                            << QStringList({ "Daily round", "Someday idea", "Wednesday call" });
        }
    }
    void anAliasShowsItsSegmentsRows()
    {
        QFETCH(QString, alias);
        QFETCH(int, setting);
        QFETCH(int, segment);
        QFETCH(QStringList, rows);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        setReviewTimeSelection(setting);
        std::unique_ptr<NuActionDockWidget> p = pane(tdb.db());
        p->reloadItemsBySelection(alias, true, TaskListParams::Kind::ProjectList, 0, 0);
        QCOMPARE(p->dateSegmentControl()->selectedSegment(), segment);
        const QStringList byAlias = shownNames(*p);
        QCOMPARE(byAlias, rows);

        p->reloadItemsBySelection(QString(KyListIds::ReviewNextSteps), true, TaskListParams::Kind::ProjectList, 0, 0);
        p->dateSegmentControl()->setSegmentSelected(segment, true, true);
        QCOMPARE(shownNames(*p), byAlias);
        // Opened by the alias, the list is Review Next Steps with the segment's window.
        p->reloadItemsBySelection(alias, true, TaskListParams::Kind::ProjectList, 0, 0);
        QCOMPARE(p->actionModel()->listParams().listUID, QString(KyListIds::ReviewNextSteps));
        QCOMPARE(shownNames(*p), byAlias);
    }

    // Without the date bar an alias still lists its segment's rows.
    void anAliasWithoutTheDateBar_data() { TestDatabase::addDriverColumn(); }
    void anAliasWithoutTheDateBar()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        setReviewTimeSelection(0);
        std::unique_ptr<NuActionDockWidget> p = pane(tdb.db());
        p->reloadItemsBySelection(QString(KyListIds::ReviewToday), true, TaskListParams::Kind::ProjectList, 0, 0);
        QVERIFY(p->dateBar()->isHidden());
        QCOMPARE(shownNames(*p), QStringList({ "Call Anna", "Daily round", "Wednesday call" }));
    }

    // After a search ends, every badge counts what its segment shows without it, also when
    // a change was counted while the search was on.
    void badgesCountWhatTheSegmentShowsNow_data() { TestDatabase::addDriverColumn(); }
    void badgesCountWhatTheSegmentShowsNow()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        std::unique_ptr<NuActionDockWidget> p = pane(tdb.db());
        p->reloadItemsBySelection(QString(KyListIds::ReviewNextSteps), true, TaskListParams::Kind::ProjectList, 0, 0);
        KyDateSegmentControl* bar = p->dateSegmentControl();
        QCOMPARE(bar->selectedSegment(), 6);
        QCOMPARE(DateBarBadges::number(bar, 6), 3);
        QCOMPARE(badges(*p), listed(*p));

        p->searchField()->setText(QStringLiteral("call"));
        QCOMPARE(p->listParams().searchText, QStringLiteral("call"));
        QVERIFY(DateBarBadges::waitForCounts(bar));
        QCOMPARE(badges(*p), listed(*p));

        p->actionTreeWidget()->toggleCompletedForIndex(p->actionModel()->indexForUID(QStringLiteral("tAnna")));
        QVERIFY(DateBarBadges::waitForCounts(bar));
        QCOMPARE(badges(*p), listed(*p));

        p->searchField()->clear();
        QCOMPARE(p->listParams().searchText, QString());
        QCOMPARE(DateBarBadges::number(bar, 6), 2);
        QCOMPARE(badges(*p), listed(*p));

        // The search field's clear button ends a search the same way.
        p->searchField()->setText(QStringLiteral("rent"));
        QVERIFY(DateBarBadges::waitForCounts(bar));
        p->resetSearch(true);
        QCOMPARE(DateBarBadges::number(bar, 6), 2);
        QCOMPARE(badges(*p), listed(*p));
    }
};

MERIVON_TEST_MAIN(TestSegmentRows)
#include "tst_segmentrows.moc"
