// TEST_ZONES: UTC Europe/Berlin America/New_York Asia/Kolkata America/Havana Africa/Cairo
#include "testdatabase.h"
#include "clockchangedays.h"
#include "fixturetree.h"
#include "modelundertest.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/tasklistloader.h"
#include "models/projectmodel.h"
#include "models/tasklistparams.h"
#include "storage/kyclock.h"
#include "storage/kydaybounds.h"
#include "storage/kystoreddates.h"

// A task lands on the day its date falls on in the user's zone, whatever offset
// its stored text was written with: typed here (the local offset of that date),
// typed on a phone in another zone, or received in UTC.
class TestListDates : public QObject
{
    Q_OBJECT

private:
    static QString typed(const QDate& day, int hour, int minute)
    {
        return KyStoredDates::fromTyped(day.toString(QStringLiteral("yyyy-MM-dd"))
                                        + QStringLiteral(" %1:%2").arg(hour).arg(minute, 2, 10, QLatin1Char('0')));
    }
    // The instant of a local wall time, written as a peer in a zone offsetMinutes east of UTC writes it.
    static QString writtenElsewhere(const QDate& day, int hour, int minute, int offsetMinutes)
    {
        const QDateTime instant = QDateTime(day, QTime(hour, minute)).toUTC();
        const int a = qAbs(offsetMinutes);
        return instant.addSecs(offsetMinutes * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            + QStringLiteral(" %1%2%3").arg(offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                  .arg(a / 60, 2, 10, QLatin1Char('0')).arg(a % 60, 2, 10, QLatin1Char('0'));
    }
    static QString uids(const ActionModel& model)
    {
        QStringList list;
        for (int row = 0; row < model.rowCount(); ++row)
            list << model.index(row, KyTaskColumns::ColUid).data().toString();
        return list.join(QLatin1Char(','));
    }
    struct ListCase
    {
        const char* name;
        TaskListParams params;
        QString expected;   // uids in the list's order, or sorted
        int count;          // the date bar's number, -1 where the list has none
    };
    // Loads each list under the model tester and compares its rows and count.
    static void checkLists(QSqlDatabase db, const QList<ListCase>& cases, bool sorted)
    {
        for (const ListCase& c : cases) {
            ActionModel model(db, c.params);
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            QStringList rows = uids(model).split(QLatin1Char(','), Qt::SkipEmptyParts);
            if (sorted)
                rows.sort();
            const QString shown = rows.join(QLatin1Char(','));
            QVERIFY2(shown == c.expected, qPrintable(QLatin1String(c.name) + QLatin1String(": ") + shown));
            if (c.count >= 0)
                QVERIFY2(TaskListLoader(model.connection()).count(c.params) == c.count, c.name);
        }
    }
    static TaskListParams review(const QString& list)
    {
        TaskListParams p;
        p.listUID = list;
        p.sortOrder = TaskListParams::SortDueNext;
        p.protectionLevel = 5;
        return p;
    }
    static TaskListParams searched(TaskListParams p, const QString& text)
    {
        p.searchText = text;
        return p;
    }
    // A date bar segment: the whole local day.
    static TaskListParams day(const QDate& date)
    {
        TaskListParams p = review(QStringLiteral("INTERNAL REVIEW NEXT STEPS"));
        p.windowStart = KyDayBounds::start(date);
        p.windowEnd = KyDayBounds::end(date);
        p.windowEndExclusive = true;
        return p;
    }

private slots:
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void tasksLandOnTheirLocalDay_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QDate>("today");
        const QList<QPair<const char*, QDate>> days = ClockChangeDays::all();
        for (const QString& driver : TestDatabase::drivers()) {
            for (const auto& d : days)
                QTest::newRow(qPrintable(driver + QLatin1String(", ") + QLatin1String(d.first))) << driver << d.second;
        }
    }
    void tasksLandOnTheirLocalDay()
    {
        QFETCH(QDate, today);
        KyClock::setFixedDateTime(QDateTime(today, QTime(12, 0)));
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, R"(
            project P
              task lastnight
              task early
              task gap
              task noonabroad
              task late
              task lateutc
              task tomorrow
              task repeat  repeat=d01
              task repeatdue  repeat=d01
        )");
        const QDate yesterday = today.addDays(-1);
        const QDate tomorrow = today.addDays(1);
        // What each task's date was written as, and how.
        struct Written
        {
            const char* uid;
            const char* column;
            QString text;
            bool byEditor;
        };
        const QList<Written> written = {
            { "lastnight", "review_dt", typed(yesterday, 23, 30), true },
            { "early", "review_dt", typed(today, 0, 30), false },
            // The hour that summer time skips moves on, but stays on the day.
            { "gap", "review_dt", typed(today, 2, 30), true },
            { "noonabroad", "review_dt", writtenElsewhere(today, 12, 0, -600), false },
            { "late", "review_dt", typed(today, 23, 30), true },
            { "lateutc", "review_dt", writtenElsewhere(today, 23, 45, 0), false },
            { "tomorrow", "review_dt", typed(tomorrow, 0, 30), false },
            { "repeat", "start_dt", typed(today, 23, 40), false },
            // Repeats daily and is due for review today itself: listed once, counted once.
            { "repeatdue", "start_dt", typed(today, 9, 0), false },
            { "repeatdue", "review_dt", typed(today, 10, 0), false },
        };
        {
            ModelUnderTest editor(db, QStringLiteral("P"));
            for (const Written& w : written) {
                QVERIFY2(w.text.size() == 25, qPrintable(w.text));
                if (w.byEditor) {
                    const QModelIndex index = editor->indexForUID(QLatin1String(w.uid));
                    QVERIFY(index.isValid());
                    QVERIFY(editor->setData(index.siblingAtColumn(KyTaskColumns::ColReviewDt), w.text, Qt::EditRole));
                } else {
                    QVERIFY(TestSql::exec(db, QStringLiteral("update nuitems set %1=? where uid=?").arg(QLatin1String(w.column)),
                                          { w.text, QLatin1String(w.uid) }));
                }
            }
        }
        // Stored in one offset, each at the instant it was written for.
        for (const Written& w : written) {
            const QString stored = TestSql::value(db, QStringLiteral("select %1 from nuitems where uid=?").arg(QLatin1String(w.column)),
                                                  { QLatin1String(w.uid) }).toString();
            QVERIFY2(stored.endsWith(QLatin1String(" +0000")), qPrintable(w.uid + QLatin1String(": ") + stored));
            QCOMPARE(KyStoredDates::read(stored), KyStoredDates::read(w.text));
        }

        checkLists(db, {
            { "overdue", review(QStringLiteral("INTERNAL REVIEW OVERDUE")), "lastnight", -1 },
            { "today", review(QStringLiteral("INTERNAL REVIEW TODAY")), "early,gap,repeatdue,noonabroad,late,lateutc", -1 },
            { "today's segment", day(today), "early,gap,repeatdue,noonabroad,late,lateutc,repeat", 7 },
            { "today's segment, searched", searched(day(today), QStringLiteral("REPEAT")), "repeatdue,repeat", 2 },
            { "yesterday's segment", day(yesterday), "lastnight", 1 },
            { "tomorrow's segment", day(tomorrow), "tomorrow,repeatdue,repeat", 3 },
            { "everything by review date", review(QStringLiteral("INTERNAL REVIEW EVERYTHING")),
              "lastnight,early,gap,repeatdue,noonabroad,late,lateutc,tomorrow,repeat", -1 },
        }, false);
        if (QTest::currentTestFailed())
            return;
        // The launcher badge's Today: the open tasks of the whole day, at level 0.
        TaskListParams badgeDay = day(today);
        badgeDay.protectionLevel = 0;
        ActionModel badge(db, day(today));
        QCOMPARE(TaskListLoader(badge.connection()).count(badgeDay), 6 + 1);
    }

    void textsThatAreNoDate_data() { TestDatabase::addDriverColumn(); }
    void textsThatAreNoDate();

    // Repeating tasks in a day's segment: each series on its own, also where several
    // share a start, a time of day or a rule, and where the day's first hour is skipped.
    void repeatingTasksInADay_data() { tasksLandOnTheirLocalDay_data(); }
    void repeatingTasksInADay();
};

// The same rule for "no date" everywhere: NULL, the empty text and a text that is no
// readable date. Such a review date shows no date in the task's row, so the task is
// in no dated window, and is listed where tasks without a review date are; a completion
// text of ten characters or fewer (empty, a word, a bare date) leaves the task open, as
// its check box shows, in its lists and in the library's count.
void TestListDates::textsThatAreNoDate()
{
    const QDate today(2026, 12, 14);
    KyClock::setFixedDateTime(QDateTime(today, QTime(12, 0)));
    MERIVON_TEST_DATABASE(tdb);
    QSqlDatabase db = tdb.db();
    MERIVON_FIXTURE(db, R"(
        project P  uid=P
          task dated  review=2026-12-14T12:00
          task blank
          task word
          task dayonly
          task slashed
          task ragged
          task undated
          task openblank
          task shorttext
          task longtext
          task done  completed
    )");
    // As another program or a partner may have written them.
    const QList<QPair<QString, QString>> reviewTexts = {
        { "blank", "" }, { "word", "tomorrow" }, { "dayonly", "2026-12-14" },
        { "slashed", "14/12/2026" }, { "ragged", "2026-12-14 12:00" },
    };
    for (const auto& r : reviewTexts)
        QVERIFY(TestSql::exec(db, QStringLiteral("update nuitems set review_dt=? where uid=?"), { r.second, r.first }));
    QVERIFY(TestSql::exec(db, QStringLiteral("insert into nuitems (uid, name, nuprojects_uid, completed_dt) "
                                             "values ('late', 'late', 'P', '')")));
    QVERIFY(TestSql::exec(db, QStringLiteral("update nuitems set completed_dt='' where uid='openblank'")));
    QVERIFY(TestSql::exec(db, QStringLiteral("update nuitems set completed_dt='2011-06-08' where uid='shorttext'")));
    // A longer text that is no date marks the task done, as its check box shows.
    QVERIFY(TestSql::exec(db, QStringLiteral("update nuitems set completed_dt='done in May' where uid='longtext'")));

    // Empty dates are kept as no date at all.
    QCOMPARE(TestSql::column(db, QStringLiteral("select uid from nuitems where review_dt is null and uid in "
                                                "('blank', 'undated') order by uid")),
             QStringList({ "blank", "undated" }));
    QCOMPARE(TestSql::column(db, QStringLiteral("select uid from nuitems where completed_dt is null and uid in "
                                                "('late', 'openblank', 'shorttext', 'longtext') order by uid")),
             QStringList({ "late", "openblank", "shorttext" }));

    const QString undated = QStringLiteral("blank,dayonly,late,openblank,ragged,shorttext,slashed,undated,word");
    const QString open = QStringLiteral("blank,dated,dayonly,late,openblank,ragged,shorttext,slashed,undated,word");
    TaskListParams someday = review(QStringLiteral("INTERNAL REVIEW NEXT STEPS"));
    someday.windowStart = QDateTime(today, QTime(23, 59)).addMonths(1);
    someday.windowEnd = TaskListParams::openWindowEnd();
    TaskListParams upcoming = review(QStringLiteral("INTERNAL REVIEW NEXT STEPS"));
    upcoming.windowStart = KyDayBounds::start(today);
    upcoming.windowEnd = KyDayBounds::start(QDate(4000, 12, 31));
    TaskListParams overdueSegment = review(QStringLiteral("INTERNAL REVIEW NEXT STEPS"));
    overdueSegment.windowEnd = KyDayBounds::start(today);
    TaskListParams project = review(QStringLiteral("P"));
    TaskListParams completed = review(QStringLiteral("GLOBAL COMPLETED"));
    completed.completedFilter = TaskListParams::AllTasks;
    checkLists(db, {
        { "overdue", review(QStringLiteral("INTERNAL REVIEW OVERDUE")), "", -1 },
        { "overdue segment", overdueSegment, "", 0 },
        { "today", review(QStringLiteral("INTERNAL REVIEW TODAY")), "dated", -1 },
        { "today's segment", day(today), "dated", 1 },
        { "this week", review(QStringLiteral("INTERNAL REVIEW THIS WEEK")), "dated", -1 },
        { "upcoming", upcoming, "dated", 1 },
        { "someday", review(QStringLiteral("INTERNAL REVIEW SOMEDAY")), undated, -1 },
        { "someday segment", someday, undated, 9 },
        { "everything", review(QStringLiteral("INTERNAL REVIEW EVERYTHING")), open, -1 },
        { "project", project, open, -1 },
        { "completed", completed, "done,longtext", -1 },
    }, true);
    if (QTest::currentTestFailed())
        return;
    // The library counts what the project list shows.
    QCOMPARE(ProjectModel::countItemsForProject(QStringLiteral("P"), 0), QStringLiteral("10"));
}

void TestListDates::repeatingTasksInADay()
{
    QFETCH(QDate, today);
    KyClock::setFixedDateTime(QDateTime(today, QTime(12, 0)));
    MERIVON_TEST_DATABASE(tdb);
    QSqlDatabase db = tdb.db();
    const QString weekAgo = typed(today.addDays(-7), 9, 0);
    const auto weekdays = [](const QDate& day) {
        QString flags(7, QLatin1Char('0'));
        flags[day.dayOfWeek() % 7] = QLatin1Char('1');
        return QStringLiteral("w01-") + flags;
    };
    const QString monthly = QStringLiteral("m01-0-%1").arg(today.day() - 1, 2, 10, QLatin1Char('0'));
    MERIVON_FIXTURE(db, QStringLiteral(R"(
        project P
          task d7same  start='%1' repeat=d07
          task d3same  start='%1' repeat=d03
          task d2other  start='%2' repeat=d02
          task midnight  start='%3' repeat=d01
          task weekly  start='%4' repeat=%5
          task otherweekday  start='%4' repeat=%6
          task monthly  start='%7' repeat=%8
          task notyet  start='%9' repeat=d01
          task duetoday  start='%1' end='%10' repeat=d01
          task dueearly  start='%1' end='%11' repeat=d01
          task duepast  start='%1' end='%12' repeat=d01
          task done  start='%1' repeat=d01 completed
          task gone  start='%1' repeat=d01 deleted
          task norule  start='%1' repeat=''
          task protected  start='%1' repeat=d01 level=3
    )").arg(weekAgo, typed(today.addDays(-4), 9, 0), typed(today.addDays(-2), 0, 30),
            typed(today.addDays(-14), 9, 0), weekdays(today), weekdays(today.addDays(1)),
            typed(today.addMonths(-2), 9, 0), monthly, typed(today.addDays(1), 9, 0))
       .arg(typed(today, 12, 0), typed(today, 8, 0), typed(today.addDays(-1), 12, 0)));

    checkLists(db, { { "today's segment", day(today), "d2other,d7same,duetoday,midnight,monthly,protected,weekly", 7 } },
               true);
    // The launcher badge counts at level 0.
    TaskListParams badgeDay = day(today);
    badgeDay.protectionLevel = 0;
    ActionModel badge(db, badgeDay);
    QCOMPARE(TaskListLoader(badge.connection()).count(badgeDay), 6);
}

MERIVON_TEST_MAIN(TestListDates)
#include "tst_listdates.moc"
