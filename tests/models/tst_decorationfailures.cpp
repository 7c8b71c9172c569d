#include "stagedlistfixture.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/tasklistthreads.h"
#include "storage/kydberrornotifier.h"
#include "storage/kylistids.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QThreadPool>

using namespace StagedListFixture;

namespace {

// Every row's uid, top-level and below, in the list's order.
QStringList allUids(const ActionModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList uids;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex at = model.index(row, KyTaskColumns::ColUid, parent);
        uids << at.data().toString() << allUids(model, at.siblingAtColumn(0));
    }
    return uids;
}

// Reports read failures on the test's connection while it lives, as the program does on MASTER.
class ReadsReported
{
public:
    explicit ReadsReported(const QSqlDatabase& db)
        : m_name(db.connectionName())
    {
        KyDBErrorNotifier::instance()->setReportsReadsOn(m_name, true);
    }
    ~ReadsReported() { KyDBErrorNotifier::instance()->setReportsReadsOn(m_name, false); }

private:
    QString m_name;
};

} // namespace

// What a row shows beside its fields (its contexts, attachments, project's name) is read
// apart from the rows; a failure there is the list's, told once, and the rows all stay.
class TestDecorationFailures : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }
    void cleanup() { TaskListThreads::pool()->waitForDone(); }

    void failedMarksAreToldOnce_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("inStages");
        for (const QString& driver : TestDatabase::drivers()) {
            for (const QString table : { QStringLiteral("nuitemcontext"), QStringLiteral("nuattachments") }) {
                for (const bool inStages : { false, true }) {
                    QTest::addRow("%s, %s, %s", qPrintable(driver), qPrintable(table),
                                  inStages ? "in stages" : "at once")
                        << driver << table << inStages;
                }
            }
        }
    }
    void failedMarksAreToldOnce()
    {
        QFETCH(QString, table);
        QFETCH(bool, inStages);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeFixture(tdb.db()));
        const TaskListParams params = listParams(QString(KyListIds::ReviewEverything));
        const QStringList expected = allUids(ActionModel(tdb.db(), params));
        QVERIFY(expected.size() > 10);

        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("alter table %1 rename to %1_away").arg(table)));
        const ReadsReported reported(tdb.db());
        QSignalSpy told(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::readFailed);
        {
            ActionModel model(tdb.db(), params, inStages ? ActionModel::Loading::InStages : ActionModel::Loading::AtOnce);
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            QCOMPARE(model.isLoading(), inStages);
            if (inStages)
                QVERIFY(waitUntilLoaded(model));

            // Every row is there; the list says which marks it lacks, once.
            QCOMPARE(allUids(model), expected);
            QVERIFY2(model.loadFailureText().isEmpty(), qPrintable(model.loadFailureText()));
            QVERIFY2(model.decorationFailureText().contains(table), qPrintable(model.decorationFailureText()));
            QCOMPARE(told.count(), 1);
            QCOMPARE(told.first().first().toString(), model.decorationFailureText());

            // A row added later whose marks fail too adds no second message.
            QVERIFY(model.appendRowAsChild(0, QModelIndex(), QStringLiteral("P1")));
            QCOMPARE(told.count(), 1);
        }
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("alter table %1_away rename to %1").arg(table)));

        // Read again once the table is back, the list is whole and tells nothing.
        told.clear();
        ActionModel again(tdb.db(), params, inStages ? ActionModel::Loading::InStages : ActionModel::Loading::AtOnce);
        if (inStages)
            QVERIFY(waitUntilLoaded(again));
        QVERIFY(again.decorationFailureText().isEmpty());
        QCOMPARE(told.count(), 0);
    }

    // After a sound load, a row whose marks cannot be read is told once, and so is a
    // list that then fails again, after a reload.
    void markFailureAfterASoundLoad_data() { TestDatabase::addDriverColumn(); }
    void markFailureAfterASoundLoad()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeFixture(tdb.db()));
        const ReadsReported reported(tdb.db());
        QSignalSpy told(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::readFailed);
        ActionModel model(tdb.db(), listParams(QStringLiteral("P1")));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(model.decorationFailureText().isEmpty());
        const int rows = model.rowCount();

        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("alter table nuattachments rename to nuattachments_away")));
        QVERIFY(model.appendRowAsChild(0, QModelIndex(), QStringLiteral("P1")));
        QCOMPARE(model.rowCount(), rows + 1);
        QVERIFY2(model.decorationFailureText().contains(QStringLiteral("nuattachments")),
                 qPrintable(model.decorationFailureText()));
        QCOMPARE(told.count(), 1);

        model.reloadItems();
        QCOMPARE(model.rowCount(), rows + 1);
        QCOMPARE(told.count(), 2);
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("alter table nuattachments_away rename to nuattachments")));
    }
};

MERIVON_TEST_MAIN(TestDecorationFailures)
#include "tst_decorationfailures.moc"
