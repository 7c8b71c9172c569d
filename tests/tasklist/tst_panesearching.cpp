// TEST_TIMEOUT: 300
// A search over a long task table: the pane says at once that it searches, the sign
// goes once the rows are in, the rows are those a plain statement finds, and the table
// is read once for them.
#include "stagedlistfixture.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/stagedlistload.h"
#include "models/tasklistloader.h"
#include "models/tasklistthreads.h"
#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kysearchfield.h"

#include <QSignalSpy>

#include <algorithm>

namespace {

constexpr int kTasks = StagedListLoad::LongTaskTable * 2;

QStringList uidsOf(const QAbstractItemModel& model)
{
    QStringList uids;
    for (int row = 0; row < model.rowCount(); ++row)
        uids << model.index(row, KyTaskColumns::ColUid).data().toString();
    return uids;
}

// The tasks whose name holds the text, as a plain statement finds them.
QStringList plainSearch(QSqlDatabase db, const QString& text)
{
    QStringList uids = TestSql::column(db, QStringLiteral("select uid from nuitems where lower(name) like ?"),
                                       { QLatin1Char('%') + text + QLatin1Char('%') });
    std::sort(uids.begin(), uids.end());
    return uids;
}

TaskListParams everything(const QString& search = QString())
{
    TaskListParams params;
    params.listUID = QString(KyListIds::ReviewEverything);
    params.kind = TaskListParams::Kind::ProjectList;
    params.searchText = search;
    return params;
}

} // namespace

class TestPaneSearching : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }
    void cleanup() { TaskListThreads::pool()->waitForDone(); }

    // The sign shows, painted, as the search starts, before any row; it goes with the
    // first rows, or gives way to "No search results" when none are found.
    void aSearchSaysItSearches_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("search");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("many rows, %s", qPrintable(driver)) << driver << QStringLiteral("task 1");
            QTest::addRow("a few rows, %s", qPrintable(driver)) << driver << QStringLiteral("quartz");
            QTest::addRow("no row, %s", qPrintable(driver)) << driver << QStringLiteral("zebra");
        }
    }
    void aSearchSaysItSearches()
    {
        QFETCH(QString, search);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(StagedListFixture::writeGeneratedTasks(tdb.db(), kTasks));
        NuActionDockWidget pane(tdb.db());
        pane.resize(800, 600);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        pane.reloadItemsBySelection(QString(KyListIds::ReviewEverything), true, TaskListParams::Kind::ProjectList, 0, 0);
        QVERIFY(StagedListFixture::waitUntilLoaded(*pane.actionModel()));
        NuActionTreeWidget* tree = pane.actionTreeWidget();
        QVERIFY(tree->emptyListTitle().isEmpty());

        pane.searchField()->setText(search);
        ActionModel* model = pane.actionModel();
        QCOMPARE(model->searchString(), search);
        QVERIFY(model->isLoading());
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(tree->emptyListTitle(), QStringLiteral("Searching…"));
        QVERIFY2(tree->emptyListText().contains(QLatin1Char('\'') + search + QLatin1Char('\'')),
                 qPrintable(tree->emptyListText()));
        // Painted on the dark plate, not only composed.
        const QRect plate = tree->emptyListNoticeRect();
        QVERIFY(!plate.isEmpty());
        const QImage shown = tree->viewport()->grab().toImage();
        QVERIFY(qGray(shown.pixel(shown.devicePixelRatio() * (plate.topLeft() + QPoint(20, 10)))) < 128);

        bool rowsWithSign = false;
        connect(model, &QAbstractItemModel::rowsInserted, tree,
                [&] { rowsWithSign = rowsWithSign || !tree->emptyListTitle().isEmpty(); });
        QVERIFY(StagedListFixture::waitUntilLoaded(*model));
        QVERIFY(!rowsWithSign);
        const QStringList expected = plainSearch(tdb.db(), search);
        if (expected.isEmpty()) {
            QCOMPARE(tree->emptyListTitle(), QStringLiteral("No search results"));
        } else {
            QVERIFY(tree->emptyListTitle().isEmpty());
            QVERIFY(tree->emptyListNoticeRect().isEmpty());
        }
        QStringList found = uidsOf(*model);
        std::sort(found.begin(), found.end());
        QCOMPARE(found, expected);
        // And in the list's order, as a load at once reads them.
        const ActionModel whole(tdb.db(), pane.listParams());
        QCOMPARE(uidsOf(*model), uidsOf(whole));
    }

    // A search read in stages runs its statement once, where a list whose order an index
    // holds reads its first screenful apart; both end with the rows a load at once reads.
    void aSearchReadsItsTableOnce_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("statements");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("search, %s", qPrintable(driver)) << driver << QStringLiteral("task 1") << 1;
            QTest::addRow("no search, %s", qPrintable(driver)) << driver << QString() << 2;
        }
    }
    void aSearchReadsItsTableOnce()
    {
        QFETCH(QString, search);
        QFETCH(int, statements);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(StagedListFixture::writeGeneratedTasks(tdb.db(), kTasks));
        const TaskListParams params = everything(search);
        QStringList streamed;
        const quint64 before = KySqlRunner::statementCount();
        const bool read = TaskListLoader(tdb.db()).stream(params, [&](QList<Taskling*>& rows) {
            for (Taskling* node : std::as_const(rows))
                streamed << node->text(KyTaskColumns::ColUid);
            qDeleteAll(rows);
            rows.clear();
            return true;
        }, {}, true);
        QCOMPARE(KySqlRunner::statementCount() - before, quint64(statements));
        QVERIFY(read);
        QVERIFY(streamed.size() > TaskListLoader::FirstBatchRows);
        const ActionModel whole(tdb.db(), params);
        QCOMPARE(streamed, uidsOf(whole));
    }
};

MERIVON_TEST_MAIN(TestPaneSearching)
#include "tst_panesearching.moc"
