#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "testsqlrows.h"

#include "models/actionmodel.h"
#include "models/repeatingrowsbeside.h"
#include "models/tasklistcomposer.h"
#include "models/tasklistloader.h"
#include "models/tasklistparams.h"
#include "models/taskling.h"
#include "models/tasklistthreads.h"
#include "storage/kyclock.h"
#include "storage/kydaybounds.h"
#include "storage/kydberrornotifier.h"
#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"
#include "storage/kywritebatch.h"

#include <QSet>
#include <QSignalSpy>
#include <QThreadPool>

#include <limits>
#include <memory>

namespace {

enum class Keys { Plain, OneTooLong, TwoSeriesOneUid };

QString stored(const QDateTime& dt)
{
    return dt.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

// Many repeating series of a few rules (daily, every third day, weekly, monthly), so that a
// day's window holds some and a week's most, in several chunks; flags, priorities and review
// dates that tie often, some review dates inside the window (those tasks the list holds
// itself), completed and deleted ones. With OneTooLong one occurring series has a review
// text longer than a date, which only SQLite orders; with TwoSeriesOneUid (a damaged file)
// some uids stand for two occurring series, of other names and places in the order.
bool writeSeries(QSqlDatabase db, Keys keys)
{
    const QDateTime now = KyClock::currentDateTime();
    const char* const rules[] = { "d01", "d03", "w01-0100000", "m01-0-05" };
    bool ok = db.transaction();
    TestSqlRows series(db,
                       "insert into nuitems (uid, name, nuprojects_uid, priority, flagged, review_dt, completed_dt, "
                       "deleted_flag, task_type, protectionlevel, start_dt, repeat, created_dt) values",
                       "(?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?)");
    for (int i = 0; ok && i < 3000; ++i) {
        const bool repeating = i % 3 != 0;
        QVariant review = TestSql::nullText();
        if (i % 9 != 0)
            review = stored(QDateTime(now.date().addDays(i % 13 - 4), QTime((i % 3) * 8, 0)));
        if (keys == Keys::OneTooLong && i == 1001)
            review = QStringLiteral("not a date but a note longer than any date");
        ok = series.add({ QStringLiteral("s%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Series %1").arg(i),
                          QStringLiteral("P%1").arg(i % 3), i % 4, i % 5 == 0 ? 1 : 0, review,
                          i % 17 == 0 ? QVariant(stored(now.addDays(-2))) : TestSql::nullText(), i % 29 == 0 ? 1 : 0,
                          repeating ? QVariant(stored(now.addDays(-(i % 40) - 1))) : TestSql::nullText(),
                          repeating ? QVariant(QString::fromLatin1(rules[(i / 2) % 4])) : TestSql::nullText(),
                          stored(now.addSecs(-i)) });
    }
    ok = ok && series.flush();
    for (int i = 1; ok && keys == Keys::TwoSeriesOneUid && i < 3000; i += 301) {
        ok = TestSql::exec(db,
                           "insert into nuitems (uid, name, nuprojects_uid, priority, flagged, review_dt, task_type, "
                           "protectionlevel, start_dt, repeat, created_dt) values (?, ?, 'P1', ?, 1, NULL, 0, 0, ?, "
                           "'d01', ?)",
                           { QStringLiteral("s%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Twin %1").arg(i),
                             3 - i % 4, stored(now.addDays(-(i % 7) - 1)), stored(now) });
    }
    return db.commit() && ok;
}

TaskListParams window(bool day, TaskListParams::SortOrder sortOrder)
{
    const QDate today = KyClock::currentDate();
    TaskListParams params;
    params.listUID = QString(KyListIds::ReviewNextSteps);
    params.kind = TaskListParams::Kind::ProjectList;
    params.sortOrder = sortOrder;
    if (day) {
        params.windowStart = KyDayBounds::start(today);
        params.windowEnd = KyDayBounds::end(today);
    } else {
        params.windowStart = QDateTime(today, QTime(0, 0));
        params.windowEnd = QDateTime(today.addDays(7), QTime(0, 0));
        params.windowEndExclusive = true;
    }
    return params;
}

// Every row of a streamed load in its order: the uid and every column's text.
QStringList streamed(QSqlDatabase db, const TaskListParams& params, QString* failure = nullptr)
{
    QStringList rows;
    TaskListLoader loader(db);
    loader.stream(params, [&rows](QList<Taskling*>& batch) {
        for (Taskling* node : std::as_const(batch)) {
            QStringList values;
            for (int column = 0; column < KyTaskColumns::TaskColumnCount; ++column)
                values << node->text(column);
            rows << values.join(QLatin1Char('|'));
            delete node;
        }
        batch.clear();
        return true;
    });
    if (failure)
        *failure = loader.failureText();
    return rows;
}

// Rows of the list's own statement, without the repeating tasks that join them.
int listedRows(QSqlDatabase db, const TaskListParams& params)
{
    const TaskListStatement st = TaskListComposer::listStatement(params, false, TaskListComposer::databaseOf(db));
    KySqlRows rows = KySqlRunner(db).select(st.sql, st.values);
    int count = 0;
    while (rows.next())
        ++count;
    return rows.ok() ? count : -1;
}

QString uidOf(const QString& row)
{
    return row.section(QLatin1Char('|'), KyTaskColumns::ColUid, KyTaskColumns::ColUid);
}

constexpr qint64 kNever = std::numeric_limits<qint64>::max();

} // namespace

Q_DECLARE_METATYPE(TaskListParams)
Q_DECLARE_METATYPE(Keys)

class TestRepeatingRowsBeside : public QObject
{
    Q_OBJECT

    // The database of the series for a row of sameRowsAsReadAfterTheList: written once for
    // the rows of one driver and one kind of keys, which come one after another.
    QSqlDatabase seriesDatabase(Keys keys)
    {
        const QString driver = TestDatabase::currentDriver();
        if (!m_series || m_seriesDriver != driver || m_seriesKeys != keys) {
            m_series.reset();
            auto tdb = std::make_unique<TestDatabase>();
            if (!tdb->open(driver)) {
                qWarning() << tdb->errorText();
                return QSqlDatabase();
            }
            if (!writeSeries(tdb->db(), keys))
                return QSqlDatabase();
            m_series = std::move(tdb);
            m_seriesDriver = driver;
            m_seriesKeys = keys;
        }
        return m_series->db();
    }

private slots:
    void initTestCase() { m_leastTopId = RepeatingRowsBeside::leastTopId(); }
    void init()
    {
        TestEnvironment::clearSettings();
        // Every other test opens a database of its own.
        if (qstrcmp(QTest::currentTestFunction(), "sameRowsAsReadAfterTheList") != 0)
            m_series.reset();
    }
    void cleanupTestCase() { m_series.reset(); }
    void cleanup()
    {
        RepeatingRowsBeside::setLeastTopId(m_leastTopId);
        TaskListThreads::pool()->waitForDone();
    }

    // Read beside the list, a review window's rows are exactly those read after it, in the
    // same order, each task once; also where a row's key makes the database sort them all.
    void sameRowsAsReadAfterTheList_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<TaskListParams>("params");
        QTest::addColumn<Keys>("keys");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toUtf8();
            QTest::newRow(d + ": a week, default order") << driver << window(false, TaskListParams::SortFlagged)
                                                         << Keys::Plain;
            QTest::newRow(d + ": a day, default order") << driver << window(true, TaskListParams::SortFlagged)
                                                        << Keys::Plain;
            QTest::newRow(d + ": a week by name") << driver << window(false, TaskListParams::SortAlphabetically)
                                                  << Keys::Plain;
            QTest::newRow(d + ": a day, due next") << driver << window(true, TaskListParams::SortDueNext)
                                                   << Keys::Plain;
            TaskListParams all = window(false, TaskListParams::SortFlagged);
            all.completedFilter = TaskListParams::AllTasks;
            QTest::newRow(d + ": a week with completed tasks") << driver << all << Keys::Plain;
            QTest::newRow(d + ": a key only the database orders") << driver << window(false, TaskListParams::SortFlagged)
                                                                  << Keys::OneTooLong;
            QTest::newRow(d + ": two series of one uid, a week") << driver << window(false, TaskListParams::SortFlagged)
                                                                 << Keys::TwoSeriesOneUid;
            QTest::newRow(d + ": two series of one uid, a day by name")
                << driver << window(true, TaskListParams::SortAlphabetically) << Keys::TwoSeriesOneUid;
        }
    }
    void sameRowsAsReadAfterTheList()
    {
        QFETCH(TaskListParams, params);
        QFETCH(Keys, keys);
        QSqlDatabase db = seriesDatabase(keys);
        QVERIFY(db.isOpen());

        RepeatingRowsBeside::setLeastTopId(kNever);
        QVERIFY(!RepeatingRowsBeside::pays(db));
        QString failure;
        const QStringList after = streamed(db, params, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        RepeatingRowsBeside::setLeastTopId(0);
        QVERIFY(RepeatingRowsBeside::pays(db));
        const QStringList beside = streamed(db, params, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // The fixture holds what the case is about: repeating rows beyond the list's own,
        // and repeating tasks the list holds itself.
        const int listed = listedRows(db, params);
        QVERIFY(listed > 0);
        QVERIFY2(after.size() - listed > 100, qPrintable(QStringLiteral("%1 %2").arg(after.size()).arg(listed)));
        QSet<QString> listedRepeating;
        for (const QString& row : after.mid(0, listed)) {
            if (!row.section(QLatin1Char('|'), KyTaskColumns::ColRepeat, KyTaskColumns::ColRepeat).isEmpty())
                listedRepeating.insert(uidOf(row));
        }
        QVERIFY(!listedRepeating.isEmpty());

        QCOMPARE(beside.size(), after.size());
        for (qsizetype row = 0; row < after.size(); ++row)
            QCOMPARE(beside.at(row), after.at(row));
        // Each repeating task once, and none the list holds itself.
        QSet<QString> listedUids;
        for (const QString& row : beside.mid(0, listed))
            listedUids.insert(uidOf(row));
        QSet<QString> repeating;
        for (const QString& row : beside.mid(listed)) {
            QVERIFY2(!listedUids.contains(uidOf(row)), qPrintable(uidOf(row)));
            repeating.insert(uidOf(row));
        }
        QCOMPARE(repeating.size(), beside.size() - listed);
    }

    // The occurring series come in the order of the repeat index, many chunks of them; the
    // rows read beside are all of them (the list's own included), merged into the order
    // the database sorts them in.
    void chunksMergeIntoTheListsOrder()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        QVERIFY(writeSeries(db, Keys::Plain));
        const TaskListParams params = window(false, TaskListParams::SortFlagged);
        RepeatingRowsBeside beside(db, params);
        RepeatingRowsBeside::Result read = beside.readHere(db);
        QVERIFY(read.failureBeside.isEmpty());
        QVERIFY(read.failureHere.isEmpty());
        QVERIFY(read.ordered);
        QVERIFY2(read.series.size() > 1024, qPrintable(QString::number(read.series.size())));
        QCOMPARE(qsizetype(read.rows.size()), read.series.size());

        QList<qint64> ids;
        for (const auto& [id, uid] : std::as_const(read.series))
            ids << id;
        std::sort(ids.begin(), ids.end());
        const TaskListStatement sorted =
            TaskListComposer::byIdStatement(ids, TaskListParams::SortFlagged, TaskListComposer::Database::SQLite);
        const QStringList expected = TestSql::column(db, QStringLiteral("select uid from (%1)").arg(sorted.sql),
                                                     sorted.values);
        QStringList merged;
        for (const auto& node : read.rows)
            merged << node->text(KyTaskColumns::ColUid);
        QCOMPARE(merged.size(), expected.size());
        QCOMPARE(merged, expected);
    }

    // A series statement that fails beside the list is told as a failed read on the model's
    // connection is, and the list keeps its own rows.
    void failedSeriesIsTold_data() { TestDatabase::addDriverColumn(); }
    void failedSeriesIsTold()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(writeSeries(db, Keys::Plain));
        const TaskListParams params = window(false, TaskListParams::SortFlagged);
        RepeatingRowsBeside::setLeastTopId(kNever);
        const QStringList whole = streamed(db, params);
        const int listed = listedRows(db, params);
        QVERIFY(listed > 0 && whole.size() > listed);

        // The task table is there for the model's connection alone, through a view of its
        // own session: another connection finds none.
        QVERIFY(TestSql::exec(db, QStringLiteral("alter table nuitems rename to nuitems_aside")));
        QVERIFY(TestSql::exec(db, QStringLiteral("create temporary view nuitems as select * from nuitems_aside")));
        RepeatingRowsBeside::setLeastTopId(0);
        QVERIFY(RepeatingRowsBeside::pays(db));
        QVERIFY(KyDBErrorNotifier::instance()->reportsReadsOn(db.connectionName()));
        QSignalSpy told(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::readFailed);
        QString failure;
        const QStringList rows = streamed(db, params, &failure);
        QVERIFY2(failure.contains(QStringLiteral("nuitems")), qPrintable(failure));
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().first().toString(), failure);
        QCOMPARE(rows, whole.mid(0, listed));
    }

    // Reading beside pays on a large task table that another connection sees as the
    // model's does: not inside a write of the model's own.
    void paysOnlyWhereItCan_data() { TestDatabase::addDriverColumn(); }
    void paysOnlyWhereItCan()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(writeSeries(db, Keys::Plain));
        const qint64 top = TestSql::value(db, QStringLiteral("select max(id) from nuitems")).toLongLong();
        QVERIFY(top > 0);
        RepeatingRowsBeside::setLeastTopId(top + 1);
        QVERIFY(!RepeatingRowsBeside::pays(db));
        RepeatingRowsBeside::setLeastTopId(top);
        QVERIFY(RepeatingRowsBeside::pays(db));
        {
            KyWriteBatch batch(db);
            QVERIFY(batch.isOpen());
            QVERIFY(!RepeatingRowsBeside::pays(db));
        }
        QVERIFY(RepeatingRowsBeside::pays(db));
    }

private:
    qint64 m_leastTopId = 0;
    std::unique_ptr<TestDatabase> m_series;
    QString m_seriesDriver;
    Keys m_seriesKeys = Keys::Plain;
};

MERIVON_TEST_MAIN(TestRepeatingRowsBeside)
#include "tst_repeatingrowsbeside.moc"
