// TEST_TIMEOUT: 300
#include "firstbatchhold.h"
#include "stagedlistfixture.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/stagedlistload.h"
#include "models/tasklistloader.h"
#include "models/tasklistthreads.h"
#include "storage/kyclock.h"
#include "storage/kylistids.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nulistfailurebar.h"
#include "tasklist/nutaskrowregions.h"
#include "tasklist/tasklistscope.h"
#include "widgets/kyscopebar.h"
#include "widgets/kysearchfield.h"

#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThreadPool>

#include <memory>

namespace {

// A task table long enough that the pane reads its lists in stages: forty projects,
// every fifth task "budget", review dates around now. The database writes the rows itself.
bool writeLongTable(QSqlDatabase db, int count = StagedListLoad::LongTaskTable + 2000)
{
    bool ok = db.transaction();
    ok = ok
        && TestSql::exec(db,
                         TestSql::numbersUpTo()
                             + QStringLiteral("insert into nuprojects (uid, name) select 'P' || i, 'Project ' || %1 "
                                              "from n order by i")
                                   .arg(TestSql::padded(db, QStringLiteral("i"), 2)),
                         { 39 });
    ok = ok
        && TestSql::exec(db,
                         TestSql::numbersUpTo()
                             + QStringLiteral("insert into nuitems (uid, name, nuprojects_uid, priority, flagged, "
                                              "review_dt, deleted_flag) "
                                              "select 't' || %1, 'Task ' || i || case when i % 5 = 0 then ' budget' "
                                              "else '' end, 'P' || (i % 40), i % 4, "
                                              "case when i % 7 = 0 then 1 else 0 end, %2, 0 from n order by i")
                                   .arg(TestSql::padded(db, QStringLiteral("i"), 5),
                                        TestSql::storedTimeAfter(db, QStringLiteral("i % 500 * 3600"))),
                         { count - 1, TestSql::momentValue(KyClock::currentDateTime()) });
    return ok && db.commit();
}

// Contexts on a few tasks of the long table: two of one name linked plainly (by an empty
// and by a NULL role letter), another linked plainly, one linked only in a role.
bool linkContexts(QSqlDatabase db)
{
    const QList<QStringList> contexts { { "K1", "Desk" }, { "K2", "Anruf" }, { "K3", "Zeit" }, { "K5", "Anruf" } };
    QSqlQuery context(db);
    bool ok = context.prepare(QStringLiteral("insert into nucontexts (uid, subject) values (?, ?)"));
    for (const QStringList& row : contexts) {
        context.addBindValue(row.at(0));
        context.addBindValue(row.at(1));
        ok = ok && context.exec();
    }
    const QList<QVariantList> links { { "L1", "t00003", "K1", "" }, { "L2", "t00010", "K2", "" },
                                      { "L3", "t11000", "K5", QVariant(QMetaType::fromType<QString>()) },
                                      { "L4", "t00020", "K3", "R" } };
    QSqlQuery link(db);
    ok = ok && link.prepare(QStringLiteral("insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)"));
    for (const QVariantList& row : links) {
        for (const QVariant& value : row)
            link.addBindValue(value);
        ok = ok && link.exec();
    }
    return ok;
}

QStringList uidsOf(const QAbstractItemModel& model)
{
    QStringList uids;
    for (int row = 0; row < model.rowCount(); ++row)
        uids << model.index(row, KyTaskColumns::ColUid).data().toString();
    return uids;
}

// What the scope bar offers for a whole list: All, then each project once, in the
// order its first row comes.
QStringList projectChoices(const ActionModel& model)
{
    QStringList choices { QStringLiteral("All") };
    QSet<QString> seen;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        if (!seen.contains(index.data(ActionModel::ShownProjectRole).toString())) {
            seen.insert(index.data(ActionModel::ShownProjectRole).toString());
            choices << index.data(ActionModel::ProjectNameRole).toString();
        }
    }
    return choices;
}

// Notes the repaints of a view's viewport and the user events posted to it, in the
// order the window's thread handles them.
class PassLog : public QObject
{
public:
    explicit PassLog(QWidget* viewport)
        : m_viewport(viewport)
    {
        viewport->installEventFilter(this);
    }
    ~PassLog() override { m_viewport->removeEventFilter(this); }

    QString seen;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        seen += QLatin1Char('E');
        return true;
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_viewport && event->type() == QEvent::Paint)
            seen += QLatin1Char('P');
        return false;
    }

private:
    QWidget* m_viewport;
};

// Shows the pane and in it Review Everything; its model, or null when the window did
// not show.
ActionModel* showEverything(NuActionDockWidget& pane)
{
    pane.resize(800, 600);
    pane.show();
    if (!QTest::qWaitForWindowExposed(&pane))
        return nullptr;
    pane.reloadItemsBySelection(QString(KyListIds::ReviewEverything), true, TaskListParams::Kind::ProjectList, 0, 0);
    return pane.actionModel();
}

// Shows Review Everything in the pane and waits for its first batch; the model,
// still loading, or null when the list did not come in stages. The rest of the list
// is held back until hold is released.
ActionModel* showEverythingUntilFirstBatch(NuActionDockWidget& pane, std::unique_ptr<FirstBatchHold>& hold)
{
    ActionModel* model = showEverything(pane);
    if (!model)
        return nullptr;
    hold = std::make_unique<FirstBatchHold>(model);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    if (!model->isLoading() || !inserted.wait(60000) || !model->isLoading())
        return nullptr;
    return model;
}

// Makes the reading of a long list's rest fail after its first screenful, on a file or a
// server left otherwise sound: a damaged page in the middle of the task table (the first
// rows in the default order are read through an index from pages at its end), or on
// PostgreSQL a limit on temporary files that the sort of the rest exceeds, for the
// connections opened from now on.
bool breakTheRest(const TestDatabase& tdb, QString* why)
{
    QSqlDatabase db = tdb.db();
    if (tdb.driver() == QLatin1String("postgres")) {
        const QString name = tdb.postgresDatabaseName();
        return TestSql::exec(db, QStringLiteral("alter database \"%1\" set work_mem = '64kB'").arg(name))
            && TestSql::exec(db, QStringLiteral("alter database \"%1\" set temp_file_limit = '64kB'").arg(name));
    }
    // Every page in the file itself, none in the write-ahead log.
    if (!TestSql::exec(db, QStringLiteral("pragma wal_checkpoint(truncate)"))) {
        *why = QStringLiteral("no checkpoint");
        return false;
    }
    const int pageSize = TestSql::value(db, QStringLiteral("pragma page_size")).toInt();
    const QStringList leaves = TestSql::column(
        db, QStringLiteral("select pageno from dbstat where name = 'nuitems' and pagetype = 'leaf' order by path"));
    QFile file(tdb.sqliteFilePath());
    if (pageSize <= 0 || leaves.size() < 10 || !file.open(QIODevice::ReadWrite)) {
        *why = QStringLiteral("the task table's pages are not known (%1)").arg(leaves.size());
        return false;
    }
    const qint64 victim = leaves.at(leaves.size() / 2).toLongLong();
    return file.seek((victim - 1) * pageSize) && file.write(QByteArray(pageSize, '\x5c')) == pageSize;
}

// Takes the limit of breakTheRest off again; a damaged file stays damaged.
bool healTheRest(const TestDatabase& tdb)
{
    if (tdb.driver() != QLatin1String("postgres"))
        return true;
    const QString name = tdb.postgresDatabaseName();
    return TestSql::exec(tdb.db(), QStringLiteral("alter database \"%1\" reset temp_file_limit").arg(name))
        && TestSql::exec(tdb.db(), QStringLiteral("alter database \"%1\" reset work_mem").arg(name));
}

} // namespace

// The pane on a long task table: its list comes in batches while the window takes
// input, and a newer list replaces one still coming.
class TestPaneStagedLoad : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }
    void cleanup() { TaskListThreads::pool()->waitForDone(); }

    // A click and a key while the list is still coming act on the rows shown; the
    // list ends as read at once, the chosen row still chosen, the scope bar
    // offering the projects of the whole list.
    void inputWhileLoading_data() { TestDatabase::addDriverColumn(); }
    void inputWhileLoading()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeLongTable(tdb.db()));
        NuActionDockWidget pane(tdb.db());
        NuActionTreeWidget* tree = pane.actionTreeWidget();
        std::unique_ptr<FirstBatchHold> hold;
        ActionModel* model = showEverythingUntilFirstBatch(pane, hold);
        QVERIFY(model);
        QVERIFY(model->rowCount() > 3);

        const QModelIndex third = model->index(2, 0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(third).center());
        QCOMPARE(tree->currentIndex().row(), 2);
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(tree->currentIndex().row(), 3);
        const QString chosen = tree->currentIndex().siblingAtColumn(KyTaskColumns::ColUid).data().toString();
        QVERIFY(model->isLoading());

        QSignalSpy loaded(model, &ActionModel::loaded);
        hold->release();
        QVERIFY(loaded.wait(60000));
        QCOMPARE(tree->currentIndex().siblingAtColumn(KyTaskColumns::ColUid).data().toString(), chosen);
        const ActionModel whole(tdb.db(), pane.listParams());
        QCOMPARE(uidsOf(*model), uidsOf(whole));
        QCOMPARE(pane.scopeRow()->scopeBar()->filterSegmentTitles(), projectChoices(whole));
    }

    // The view of a list coming in batches: after each batch the list's last row is where
    // the rows above it put it, and once the whole list is in the view shows the model's
    // rows in their order, laid out as a full layout lays them out, the chosen row still
    // chosen, and scrolled to its end it shows the last row.
    // The window joins the batches that wait up to JoinedRows rows in all, and the
    // reading's own batches grow to as many: a list of five times JoinedRows comes in at
    // least three insertions after its first screenful, however fast the threads and
    // however late the window, and no insertion holds more. Every insertion is watched from
    // the first one on.
    void viewFollowsTheBatches_data() { TestDatabase::addDriverColumn(); }
    void viewFollowsTheBatches()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeLongTable(tdb.db(), int(StagedListLoad::JoinedRows) * 5));
        NuActionDockWidget pane(tdb.db());
        NuActionTreeWidget* tree = pane.actionTreeWidget();
        ActionModel* model = showEverything(pane);
        QVERIFY(model);
        QVERIFY(model->isLoading());
        QCOMPARE(model->rowCount(), 0);

        int insertions = 0;
        int largest = 0;
        int rowHeight = 0;
        QString chosen;
        QStringList misplaced;
        const QMetaObject::Connection following = connect(
            model, &QAbstractItemModel::rowsInserted, tree, [&](const QModelIndex&, int first, int last) {
                largest = qMax(largest, last - first + 1);
                if (++insertions == 1) {
                    // The first screenful: a row is chosen, and the rows below it come.
                    rowHeight = tree->visualRect(model->index(0, 0)).height();
                    if (model->rowCount() > 3) {
                        tree->setCurrentIndex(model->index(2, 0));
                        chosen = model->index(2, KyTaskColumns::ColUid).data().toString();
                    }
                }
                const QModelIndex lastRow = model->index(last, 0);
                const QRect place = tree->visualRect(lastRow);
                if (place.top() != last * rowHeight - tree->verticalScrollBar()->value()
                    || place.height() != rowHeight || tree->indexAt(place.center()) != lastRow)
                    misplaced << QStringLiteral("row %1 at %2").arg(last).arg(place.top());
            });
        QSignalSpy loaded(model, &ActionModel::loaded);
        QVERIFY(loaded.wait(60000));
        disconnect(following);
        QVERIFY(rowHeight > 0);
        QVERIFY(!chosen.isEmpty());
        const int batches = insertions - 1;
        QVERIFY2(batches > 2, qPrintable(QString::number(batches)));
        // No insertion holds the window for more rows than that.
        QVERIFY2(largest <= StagedListLoad::JoinedRows, qPrintable(QString::number(largest)));
        QCOMPARE(misplaced, QStringList());

        QStringList shown;
        for (QModelIndex at = model->index(0, 0); at.isValid();) {
            shown << at.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
            const QModelIndex below = tree->indexBelow(at);
            at = below != at ? below : QModelIndex();
        }
        QCOMPARE(shown, uidsOf(*model));
        const int range = tree->verticalScrollBar()->maximum();
        tree->doItemsLayout();
        QCOMPARE(tree->verticalScrollBar()->maximum(), range);
        QCOMPARE(tree->currentIndex().siblingAtColumn(KyTaskColumns::ColUid).data().toString(), chosen);
        QCOMPARE(tree->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(tree->selectionModel()->selectedRows().first(), tree->currentIndex().siblingAtColumn(0));

        tree->scrollToBottom();
        const QModelIndex last = model->index(model->rowCount() - 1, 0);
        QVERIFY(tree->viewport()->rect().contains(tree->visualRect(last)));
        QCOMPARE(tree->indexAt(tree->visualRect(last).center()), last);
    }

    // A window held while the whole list was read finds every batch waiting; they still
    // come in one insertion per pass of its event loop: between two insertions the list
    // is repainted and an event posted at the first of them is handled. The list ends as
    // read at once.
    void waitingBatchesComeOnePerPass_data() { TestDatabase::addDriverColumn(); }
    void waitingBatchesComeOnePerPass()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeLongTable(tdb.db(), int(StagedListLoad::JoinedRows) * 5));
        NuActionDockWidget pane(tdb.db());
        NuActionTreeWidget* tree = pane.actionTreeWidget();
        ActionModel* model = showEverything(pane);
        QVERIFY(model);
        QVERIFY(model->isLoading());
        // The window's thread does nothing until every row is read and decorated.
        TaskListThreads::pool()->waitForDone();
        QCOMPARE(model->rowCount(), 0);

        // What the window's thread does from now on, in order: I an insertion, P a repaint
        // of the list, E the event posted at an insertion. Rows that come in below those on
        // show need no repaint of their own: a repaint the list waits for (as after a move
        // of the pointer) is asked for at each insertion.
        PassLog log(tree->viewport());
        int largest = 0;
        connect(model, &QAbstractItemModel::rowsInserted, &log,
                [&log, &largest, tree](const QModelIndex& parent, int first, int last) {
            if (parent.isValid())
                return;
            largest = qMax(largest, last - first + 1);
            log.seen += QLatin1Char('I');
            QCoreApplication::postEvent(&log, new QEvent(QEvent::User));
            tree->viewport()->update();
        });
        QSignalSpy loaded(model, &ActionModel::loaded);
        QVERIFY(loaded.wait(60000));

        const QStringList passes = log.seen.split(QLatin1Char('I'));
        // Before the first insertion, between each two, after the last.
        QVERIFY2(passes.size() > 3, qPrintable(log.seen));
        for (qsizetype between = 1; between + 1 < passes.size(); ++between)
            QVERIFY2(passes.at(between).contains(QLatin1Char('E')) && passes.at(between).contains(QLatin1Char('P')),
                     qPrintable(log.seen));
        // Batches that waited join up to JoinedRows rows in all, never beyond.
        QVERIFY2(largest <= StagedListLoad::JoinedRows, qPrintable(QString::number(largest)));

        ActionModel whole(tdb.db(), pane.listParams());
        QCOMPARE(uidsOf(*model), uidsOf(whole));
        QCOMPARE(uidsOf(*tree->model()), uidsOf(whole));
        QCOMPARE(TaskListLoader(model->connection()).count(pane.listParams()), TaskListLoader(whole.connection()).count(pane.listParams()));
    }

    // With the contexts scope chosen, a long list loaded in stages offers, once it is
    // in, the contexts a load at once offers: each plainly linked one once, by name.
    void contextsOfferedAfterStagedLoad_data() { TestDatabase::addDriverColumn(); }
    void contextsOfferedAfterStagedLoad()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeLongTable(tdb.db()));
        QVERIFY(linkContexts(tdb.db()));
        NuActionDockWidget pane(tdb.db());
        std::unique_ptr<FirstBatchHold> hold;
        ActionModel* first = showEverythingUntilFirstBatch(pane, hold);
        QVERIFY(first);
        hold->release();
        QTRY_VERIFY_WITH_TIMEOUT(!pane.actionModel()->isLoading(), 60000);
        KyScopeBar* bar = pane.scopeRow()->scopeBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->selectionSegmentRect(TaskListScope::Contexts).center());
        QCOMPARE(bar->selectedSelectionSegment(), int(TaskListScope::Contexts));

        pane.reloadItemsBySelection(QString(KyListIds::ReviewEverything), true, TaskListParams::Kind::ProjectList, 0, 0);
        ActionModel* model = pane.actionModel();
        QVERIFY(model->isLoading());
        QSignalSpy loaded(model, &ActionModel::loaded);
        QVERIFY(loaded.wait(60000));

        ActionModel whole(tdb.db(), pane.listParams());
        KyScopeBar atOnce;
        TaskListScope::offerContexts(atOnce, whole);
        QCOMPARE(bar->filterSegmentTitles(), (QStringList { "All", "None", "Anruf", "Anruf", "Desk" }));
        QCOMPARE(bar->filterSegmentIDs(), atOnce.filterSegmentIDs());
        QCOMPARE(bar->selectedFilterSegment(), 0);
    }

    // Asked for while a long list still comes, the scope bar offers at once the contexts
    // of the rows in so far, and once the list is in what a load at once offers; a context
    // renamed meanwhile shows its new name on the rows and in the bar. Neither waits for
    // the rest of the list.
    void scopeChoicesWhileLoading_data() { TestDatabase::addDriverColumn(); }
    void scopeChoicesWhileLoading()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeLongTable(tdb.db()));
        QVERIFY(linkContexts(tdb.db()));
        NuActionDockWidget pane(tdb.db());
        std::unique_ptr<FirstBatchHold> hold;
        QVERIFY(showEverythingUntilFirstBatch(pane, hold));
        KyScopeBar* bar = pane.scopeRow()->scopeBar();
        // Choosing the contexts loads the list again.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->selectionSegmentRect(TaskListScope::Contexts).center());
        ActionModel* model = pane.actionModel();
        QVERIFY(model->isLoading());
        FirstBatchHold rest(model);
        QSignalSpy loaded(model, &ActionModel::loaded);
        if (model->rowCount() == 0) {
            QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
            QVERIFY(inserted.wait(60000));
        }
        QVERIFY(model->isLoading());

        pane.reloadScopeBarForContexts(false);
        QVERIFY(model->isLoading());
        QSet<QString> linkedSoFar;
        for (int row = 0; row < model->rowCount(); ++row) {
            for (const QStringList& token :
                 model->index(row, 0).data(ActionModel::ContextTokensRole).value<QList<QStringList>>()) {
                if (token.at(1).isEmpty())
                    linkedSoFar.insert(token.at(0));
            }
        }
        QStringList offered = bar->filterSegmentIDs();
        QCOMPARE(offered.mid(0, 2), (QStringList { QString(KyListIds::DisplayAll), QString(KyListIds::DisplayNone) }));
        QCOMPARE(QSet<QString>(offered.begin() + 2, offered.end()), linkedSoFar);

        QVERIFY(TestSql::exec(tdb.db(), "update nucontexts set subject=? where uid=?",
                              { QStringLiteral("Telefon"), QStringLiteral("K2") }));
        pane.libraryItemRenamed(QStringLiteral("K2"), QStringLiteral("Telefon"));
        QVERIFY(model->isLoading());

        rest.release();
        QVERIFY(loaded.wait(60000));
        QCOMPARE(pane.actionModel(), model);
        ActionModel whole(tdb.db(), pane.listParams());
        KyScopeBar atOnce;
        TaskListScope::offerContexts(atOnce, whole);
        QCOMPARE(bar->filterSegmentTitles(), (QStringList { "All", "None", "Anruf", "Desk", "Telefon" }));
        QCOMPARE(bar->filterSegmentIDs(), atOnce.filterSegmentIDs());
        QCOMPARE(bar->selectedFilterSegment(), 0);
        for (const char* uid : { "t00003", "t00010", "t11000", "t00020" })
            QCOMPARE(model->indexForUID(QLatin1String(uid)).data(ActionModel::ContextTokensRole).value<QList<QStringList>>(),
                     whole.indexForUID(QLatin1String(uid)).data(ActionModel::ContextTokensRole).value<QList<QStringList>>());
    }

    // A long list shown again: the list on show is let go while the new one comes, and a
    // click on a shown row's completion box meanwhile completes the task at once, in the
    // row and the file; the list ends as read at once but for that row, still shown
    // and completed.
    void completionWhileTheListComesAgain_data() { TestDatabase::addDriverColumn(); }
    void completionWhileTheListComesAgain()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeLongTable(tdb.db()));
        NuActionDockWidget pane(tdb.db());
        NuActionTreeWidget* tree = pane.actionTreeWidget();
        QPointer<ActionModel> shown = showEverything(pane);
        QVERIFY(shown);
        QTRY_VERIFY_WITH_TIMEOUT(!shown->isLoading(), 60000);
        QVERIFY(shown->rowCount() > StagedListLoad::LongTaskTable);

        pane.reloadItemsBySelection(QString(KyListIds::ReviewEverything), true, TaskListParams::Kind::ProjectList, 0, 0);
        ActionModel* model = pane.actionModel();
        QVERIFY(model != shown);
        FirstBatchHold hold(model);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QVERIFY(model->isLoading());
        QVERIFY(inserted.wait(60000));
        QVERIFY(model->isLoading());
        QTRY_VERIFY(shown.isNull());

        const QModelIndex row = model->index(1, 0);
        const QString uid = row.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
        QVERIFY(row.siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString().isEmpty());
        const QRect rect = tree->visualRect(row);
        QPoint box;
        for (int x = rect.left(); x < rect.left() + 60 && box.isNull(); ++x) {
            if (NuTaskRowRegions::regionAt(rect, QPoint(x, rect.center().y()), 0) == NuTaskRowRegions::CompletionBox)
                box = QPoint(x, rect.center().y());
        }
        QVERIFY(!box.isNull());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box);
        QVERIFY(model->isLoading());
        QVERIFY(!model->indexForUID(uid).siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString().isEmpty());
        QVERIFY(!TestSql::value(tdb.db(), "select completed_dt from nuitems where uid=?", { uid }).isNull());

        QSignalSpy loaded(model, &ActionModel::loaded);
        hold.release();
        QVERIFY(loaded.wait(60000));
        QVERIFY(!model->indexForUID(uid).siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString().isEmpty());
        // The completed row stays where it was shown; a list read now leaves it out.
        const ActionModel whole(tdb.db(), pane.listParams());
        QStringList expected = uidsOf(whole);
        QVERIFY(!expected.contains(uid));
        expected.insert(1, uid);
        QCOMPARE(uidsOf(*model), expected);
        QCOMPARE(uidsOf(*tree->model()), expected);
    }

    // A list replaced while it still comes stops reading at once, not when its model goes
    // in a later pass of the event loop: the model let go reads and takes in nothing more.
    void replacedListStopsAtOnce_data() { TestDatabase::addDriverColumn(); }
    void replacedListStopsAtOnce()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeLongTable(tdb.db()));
        NuActionDockWidget pane(tdb.db());
        std::unique_ptr<FirstBatchHold> hold;
        QPointer<ActionModel> older = showEverythingUntilFirstBatch(pane, hold);
        QVERIFY(older);
        const int shown = older->rowCount();

        pane.reloadItemsBySelection(QString(KyListIds::ReviewEverything), true, TaskListParams::Kind::ProjectList, 0, 0);
        QVERIFY(pane.actionModel() != older);
        QVERIFY(older);
        QVERIFY(!older->isLoading());
        QCOMPARE(older->rowCount(), shown);
        hold->release();
        QSignalSpy loaded(pane.actionModel(), &ActionModel::loaded);
        QVERIFY(loaded.wait(60000));
        QTRY_VERIFY(older.isNull());
        const ActionModel whole(tdb.db(), pane.listParams());
        QCOMPARE(uidsOf(*pane.actionModel()), uidsOf(whole));
    }

    // A long list whose reading fails after its first screenful keeps the rows read, and
    // says in the list itself, in a strip above the rows that stays in view, that it is
    // incomplete and why. A list read whole then shows no strip.
    void listFailedPartWaySaysSo_data() { TestDatabase::addDriverColumn(); }
    void listFailedPartWaySaysSo()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(StagedListFixture::writeGeneratedTasks(tdb.db(), StagedListLoad::LongTaskTable * 2, 300));
        QString why;
        QVERIFY2(breakTheRest(tdb, &why), qPrintable(why));
        NuActionDockWidget pane(tdb.db());
        NuActionTreeWidget* tree = pane.actionTreeWidget();
        ActionModel* model = showEverything(pane);
        QVERIFY(model);
        QVERIFY(model->isLoading());
        QSignalSpy loaded(model, &ActionModel::loaded);
        QVERIFY(loaded.wait(60000));

        QCOMPARE(model->rowCount(), TaskListLoader::FirstBatchRows);
        const QString failure = model->loadFailureText();
        QVERIFY(!failure.isEmpty());
        const NuListFailureBar* bar = pane.listFailureBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->failure(), failure);
        QVERIFY2(bar->text().contains(QStringLiteral("incomplete")), qPrintable(bar->text()));
        QVERIFY2(bar->text().contains(failure.toHtmlEscaped()), qPrintable(bar->text()));
        QVERIFY(tree->emptyListTitle().isEmpty());
        // Above the rows, not over them, as wide as they are, and in view wherever the rows
        // are scrolled.
        const auto barBottom = [&] { return bar->mapTo(&pane, QPoint(0, bar->height())).y(); };
        const auto rowsTop = [&] { return tree->viewport()->mapTo(&pane, QPoint(0, 0)).y(); };
        QTRY_VERIFY(barBottom() <= rowsTop());
        QVERIFY(bar->width() >= tree->viewport()->width());
        const int treeTopBelowBar = tree->mapTo(&pane, QPoint(0, 0)).y();
        QCOMPARE(tree->visualRect(model->index(0, 0)).top(), 0);
        QVERIFY(bar->height() >= bar->heightForWidth(bar->width()));
        QVERIFY(tree->header()->isHidden());
        tree->scrollToBottom();
        QVERIFY(tree->verticalScrollBar()->value() > 0);
        QVERIFY(bar->isVisible());
        QVERIFY(barBottom() <= rowsTop());

        QVERIFY(healTheRest(tdb));
        pane.reloadItemsBySelection(QStringLiteral("GF"), true, TaskListParams::Kind::ProjectList, 0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!pane.actionModel()->isLoading(), 60000);
        QCOMPARE(pane.actionModel()->rowCount(), 300);
        QVERIFY(pane.actionModel()->loadFailureText().isEmpty());
        QVERIFY(!bar->isVisible());
        QVERIFY(tree->header()->isHidden());
        QCOMPARE(tree->viewport()->mapTo(tree, QPoint(0, 0)).y(), tree->frameWidth());
        // The rows take the strip's room back.
        QTRY_VERIFY(tree->mapTo(&pane, QPoint(0, 0)).y() <= treeTopBelowBar - bar->height());
    }

    // A search typed while a long list still comes replaces it: the list shown is
    // exactly the search's, nothing of the older list comes after it.
    void newerListSupersedes_data() { TestDatabase::addDriverColumn(); }
    void newerListSupersedes()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeLongTable(tdb.db()));
        NuActionDockWidget pane(tdb.db());
        std::unique_ptr<FirstBatchHold> hold;
        QPointer<ActionModel> older = showEverythingUntilFirstBatch(pane, hold);
        QVERIFY(older);

        QTest::keyClicks(pane.searchField(), QStringLiteral("budget"));
        QTRY_VERIFY_WITH_TIMEOUT(pane.listParams().searchText == QLatin1String("budget"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!pane.actionModel()->isLoading(), 60000);
        QTRY_VERIFY(older.isNull());
        // Whatever of the older load was still under way has had its chance to arrive.
        TaskListThreads::pool()->waitForDone();
        QCoreApplication::processEvents();

        const ActionModel whole(tdb.db(), pane.listParams());
        QCOMPARE(whole.rowCount(), (StagedListLoad::LongTaskTable + 2000) / 5);
        QCOMPARE(uidsOf(*pane.actionModel()), uidsOf(whole));
        QCOMPARE(uidsOf(*pane.actionTreeWidget()->model()), uidsOf(whole));
    }
};

MERIVON_TEST_MAIN(TestPaneStagedLoad)
#include "tst_panestagedload.moc"
