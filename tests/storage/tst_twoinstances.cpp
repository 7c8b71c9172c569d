// Two instances of the program on one database: the test itself and a child
// program (modelwriter serve) that opens the same database from the same
// stored settings and writes through the models on its own connection.

#include "models/actionmodel.h"
#include "models/projectmodel.h"
#include "storage/kydberrornotifier.h"
#include "storage/kysqlrunner.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>

#include <memory>

namespace {

const QString kChild = QStringLiteral(MERIVON_MODELWRITER);

// One other instance, driven line by line.
class Instance
{
public:
    ~Instance()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(10000))
                m_process.kill();
        }
    }

    bool start(QString* error)
    {
        m_process.start(kChild, { QStringLiteral("serve") });
        if (!m_process.waitForStarted(10000)) {
            *error = QStringLiteral("cannot start %1: %2").arg(kChild, m_process.errorString());
            return false;
        }
        const QStringList first = readLine();
        if (first.value(0) != QLatin1String("ready")) {
            *error = QStringLiteral("the other instance did not open the database: ")
                + first.join(QLatin1Char(' ')) + QString::fromUtf8(m_process.readAllStandardError());
            return false;
        }
        return true;
    }

    void send(const QStringList& command)
    {
        m_process.write(command.join(QLatin1Char('\t')).toUtf8() + '\n');
        m_process.waitForBytesWritten(5000);
    }

    // The next answer line, split on tabs; empty when none came.
    QStringList readLine(int timeoutMs = 60000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!m_process.canReadLine()) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return {};
            m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
        return QString::fromUtf8(m_process.readLine()).chopped(1).split(QLatin1Char('\t'));
    }

    // The "+ uid name" lines up to "done", as uid -> name; failures in failed.
    QList<QPair<QString, QString>> created(QStringList* failed)
    {
        QList<QPair<QString, QString>> rows;
        for (;;) {
            const QStringList line = readLine();
            if (line.isEmpty()) {
                *failed << QStringLiteral("the other instance stopped answering");
                break;
            }
            if (line.value(0) == QLatin1String("done"))
                break;
            if (line.value(0) == QLatin1String("+"))
                rows << qMakePair(line.value(1), line.value(2));
            else
                *failed << line.join(QLatin1Char(' '));
        }
        return rows;
    }

private:
    QProcess m_process;
};

QString newProject(const QString& name)
{
    ProjectModel projects(QSqlDatabase::database(QStringLiteral("MASTER")), QString(), QString(), 5);
    return projects.appendRowAsChildReturningUID(0, QModelIndex(), name, QString(), QStringLiteral("P"));
}

std::unique_ptr<ActionModel> projectList(const QString& projectUID)
{
    return std::make_unique<ActionModel>(QSqlDatabase::database(QStringLiteral("MASTER")), projectUID, 0,
                                         QString(), QDateTime(), QDateTime(), 7, 1, 0, QString(), QString(),
                                         0, 5);
}

int logRows()
{
    return KySqlRunner().value(QStringLiteral("select count(*) from nusynclog")).toInt();
}

} // namespace

class TestTwoInstances : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void runnerIssuesDistinctIdsToTwoInstances_data() { TestDatabase::addDriverColumn(); }
    void runnerIssuesDistinctIdsToTwoInstances();
    void concurrentCreationsGetDistinctIds_data() { TestDatabase::addDriverColumn(); }
    void concurrentCreationsGetDistinctIds();
    void contextsMadeWithinASecondSurviveARestart_data() { TestDatabase::addDriverColumn(); }
    void contextsMadeWithinASecondSurviveARestart();
    void writeSucceedsWhileAnotherInstanceReads_data() { TestDatabase::addDriverColumn(); }
    void writeSucceedsWhileAnotherInstanceReads();
    void editOfTaskDeletedElsewhereFails_data();
    void editOfTaskDeletedElsewhereFails();
};

void TestTwoInstances::initTestCase()
{
    QVERIFY2(QFile::exists(kChild), qPrintable(QStringLiteral("the child program %1 is missing").arg(kChild)));
}

void TestTwoInstances::init()
{
    TestEnvironment::clearSettings();
}

// Both instances take ids in the seconds form from the runner and insert rows
// with them at the same time: each id is handed out once.
void TestTwoInstances::runnerIssuesDistinctIdsToTwoInstances()
{
    QFETCH(QString, driver);
    TestDatabase tdb;
    QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
    const int count = 40;
    Instance one;
    Instance two;
    QString error;
    QVERIFY2(one.start(&error), qPrintable(error));
    QVERIFY2(two.start(&error), qPrintable(error));
    QStringList failed;
    one.send({ QStringLiteral("runnercontexts"), QString::number(count), QStringLiteral("one") });
    two.send({ QStringLiteral("runnercontexts"), QString::number(count), QStringLiteral("two") });
    const auto rows = one.created(&failed) + two.created(&failed);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
    QCOMPARE(rows.size(), 2 * count);
    QSet<QString> uids;
    QStringList twice;
    for (const auto& row : rows) {
        if (uids.contains(row.first))
            twice << row.first;
        uids.insert(row.first);
    }
    QVERIFY2(twice.isEmpty(), qPrintable(QStringLiteral("%1 of %2 ids handed out twice, e.g. %3")
                                             .arg(twice.size()).arg(rows.size()).arg(twice.value(0))));
    QCOMPARE(KySqlRunner().value(QStringLiteral("select count(distinct uid) from nucontexts")).toInt(), 2 * count);
}

// Both instances create contexts (seconds form) and tasks at the same time;
// afterwards every row has its own uid, and renaming the contexts of one
// instance leaves every context of the other as it was.
void TestTwoInstances::concurrentCreationsGetDistinctIds()
{
    QFETCH(QString, driver);
    TestDatabase tdb;
    QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
    const QString project = newProject(QStringLiteral("Shared"));
    QVERIFY(!project.isEmpty());

    const int count = 60;
    Instance one;
    Instance two;
    QString error;
    QVERIFY2(one.start(&error), qPrintable(error));
    QVERIFY2(two.start(&error), qPrintable(error));

    QStringList failed;
    one.send({ QStringLiteral("contexts"), QString::number(count), QStringLiteral("one") });
    two.send({ QStringLiteral("contexts"), QString::number(count), QStringLiteral("two") });
    const auto contextsOne = one.created(&failed);
    const auto contextsTwo = two.created(&failed);
    one.send({ QStringLiteral("tasks"), QString::number(count), QStringLiteral("one"), project });
    two.send({ QStringLiteral("tasks"), QString::number(count), QStringLiteral("two"), project });
    const auto tasksOne = one.created(&failed);
    const auto tasksTwo = two.created(&failed);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
    QCOMPARE(contextsOne.size() + contextsTwo.size(), 2 * count);
    QCOMPARE(tasksOne.size() + tasksTwo.size(), 2 * count);

    KySqlRunner runner;
    const struct
    {
        const char* table;
        const char* nameColumn;
        QList<QPair<QString, QString>> rows;
    } kinds[] = { { "nucontexts", "subject", contextsOne + contextsTwo },
                  { "nuitems", "name", tasksOne + tasksTwo } };
    for (const auto& kind : kinds) {
        QSet<QString> uids;
        QStringList collisions;
        for (const auto& row : kind.rows) {
            if (uids.contains(row.first))
                collisions << row.first;
            uids.insert(row.first);
        }
        QVERIFY2(collisions.isEmpty(), qPrintable(QStringLiteral("%1 of %2 new %3 ids were issued twice, e.g. %4")
                                                       .arg(collisions.size()).arg(kind.rows.size())
                                                       .arg(QLatin1String(kind.table), collisions.value(0))));
        // Each uid names exactly the one row its instance made.
        for (const auto& row : kind.rows) {
            const QVariantList names = runner.column(QStringLiteral("select %1 from %2 where uid=?")
                                                         .arg(QLatin1String(kind.nameColumn),
                                                              QLatin1String(kind.table)),
                                                     { row.first });
            QCOMPARE(names, QVariantList{ row.second });
        }
    }

    // Renaming the first instance's contexts through the library touches no other row.
    ProjectModel library(tdb.db(), QString(), QString(), 5);
    for (const auto& row : contextsOne) {
        const QModelIndex index = library.indexForUID(row.first);
        QVERIFY2(index.isValid(), qPrintable(row.first));
        QVERIFY(library.setData(index, row.second + QStringLiteral(" renamed"), Qt::EditRole));
    }
    for (const auto& row : contextsTwo)
        QCOMPARE(runner.value(QStringLiteral("select subject from nucontexts where uid=?"), { row.first }).toString(),
                 row.second);
}

// One run makes several contexts within a second (their ids run ahead of the
// clock), the next run starts at once and makes more: no id repeats.
void TestTwoInstances::contextsMadeWithinASecondSurviveARestart()
{
    QFETCH(QString, driver);
    TestDatabase tdb;
    QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
    QStringList failed;
    QList<QPair<QString, QString>> rows;
    for (const char* run : { "first", "second", "third" }) {
        Instance instance;
        QString error;
        QVERIFY2(instance.start(&error), qPrintable(error));
        instance.send({ QStringLiteral("contexts"), QStringLiteral("6"), QLatin1String(run) });
        rows += instance.created(&failed);
    }
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
    QCOMPARE(rows.size(), 18);
    QSet<QString> uids;
    QStringList twice;
    for (const auto& row : rows) {
        if (uids.contains(row.first))
            twice << row.first;
        uids.insert(row.first);
    }
    QVERIFY2(twice.isEmpty(), qPrintable(QStringLiteral("%1 of 18 context ids issued twice: %2")
                                             .arg(twice.size()).arg(twice.join(QStringLiteral(", ")))));
    KySqlRunner runner;
    for (const auto& row : rows) {
        QCOMPARE(runner.column(QStringLiteral("select subject from nucontexts where uid=?"), { row.first }),
                 QVariantList{ row.second });
    }
}

// While the other instance is in the middle of reading a long list, this one
// adds and edits a task.
void TestTwoInstances::writeSucceedsWhileAnotherInstanceReads()
{
    QFETCH(QString, driver);
    TestDatabase tdb;
    QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
    const QString project = newProject(QStringLiteral("Long list"));
    QVERIFY(!project.isEmpty());
    const int rows = 3000;
    KySqlRunner runner;
    QVERIFY(runner.transaction([&] {
        for (int i = 0; i < rows; ++i) {
            if (!runner.run(QStringLiteral("insert into nuitems (uid, nuprojects_uid, name) values (?, ?, ?)"),
                            { QStringLiteral("long-%1").arg(i), project, QStringLiteral("row %1").arg(i) }))
                return false;
        }
        return true;
    }));

    Instance reader;
    QString error;
    QVERIFY2(reader.start(&error), qPrintable(error));
    reader.send({ QStringLiteral("read") });
    QCOMPARE(reader.readLine().value(0), QStringLiteral("reading"));

    QSignalSpy refused(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
    std::unique_ptr<ActionModel> list = projectList(project);
    const QString uid = list->appendRowAsSibling(0, QModelIndex(), -1, QStringLiteral("written meanwhile"),
                                                 QString(), QString(), project, true);
    QVERIFY2(!uid.isEmpty(), qPrintable(QStringLiteral("new task refused while another instance reads: ")
                                        + KyDBErrorNotifier::instance()->lastMessage()));
    QCOMPARE(refused.count(), 0);

    reader.send({ QStringLiteral("release") });
    const QStringList done = reader.readLine();
    QCOMPARE(done.value(0), QStringLiteral("read"));
    QVERIFY(done.value(1).toInt() >= rows);
    QCOMPARE(runner.value(QStringLiteral("select name from nuitems where uid=?"), { uid }).toString(),
             QStringLiteral("written meanwhile"));
}

enum class Edit { Name, Comment, Review };

void TestTwoInstances::editOfTaskDeletedElsewhereFails_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<int>("edit");
    for (const char* driver : { "sqlite", "postgres" }) {
        QTest::addRow("%s name", driver) << QString::fromLatin1(driver) << int(Edit::Name);
        QTest::addRow("%s comment", driver) << QString::fromLatin1(driver) << int(Edit::Comment);
        QTest::addRow("%s review date", driver) << QString::fromLatin1(driver) << int(Edit::Review);
    }
}

// This instance shows a task; the other deletes it for good (trash emptied).
// An edit of it here then fails, writes no change-log row, brings back no row
// and is announced.
void TestTwoInstances::editOfTaskDeletedElsewhereFails()
{
    QFETCH(QString, driver);
    QFETCH(int, edit);
    TestDatabase tdb;
    QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
    const QString project = newProject(QStringLiteral("Shown here"));
    std::unique_ptr<ActionModel> list = projectList(project);
    const QString uid = list->appendRowAsSibling(0, QModelIndex(), -1, QStringLiteral("doomed"), QString(),
                                                 QString(), project, true);
    QVERIFY(!uid.isEmpty());
    const QModelIndex row = list->indexForUID(uid);
    QVERIFY(row.isValid());

    {
        Instance other;
        QString error;
        QVERIFY2(other.start(&error), qPrintable(error));
        other.send({ QStringLiteral("purge"), uid });
        const QStringList answer = other.readLine();
        QCOMPARE(answer.join(QLatin1Char(' ')), QStringLiteral("ok"));
    }
    KySqlRunner runner;
    QVERIFY(!runner.exists(QStringLiteral("select 1 from nuitems where uid=?"), { uid }));

    const int logBefore = logRows();
    QSignalSpy refused(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
    bool ok = true;
    switch (Edit(edit)) {
    case Edit::Name:
        ok = list->setData(row.siblingAtColumn(ActionModel::ColName), QStringLiteral("edited"), Qt::EditRole);
        break;
    case Edit::Comment:
        ok = list->setData(row.siblingAtColumn(ActionModel::ColComment), QStringLiteral("edited"), Qt::EditRole);
        break;
    case Edit::Review:
        ok = list->setReviewDateForUID(QDateTime(QDate(2027, 3, 1), QTime(8, 0), Qt::UTC), uid);
        break;
    }
    QVERIFY2(!ok, "an edit of a task deleted by another instance reported success");
    QCOMPARE(logRows(), logBefore);
    QCOMPARE(refused.count(), 1);
    QVERIFY(!refused.at(0).at(0).toString().isEmpty());
    QVERIFY(!runner.exists(QStringLiteral("select 1 from nuitems where uid=?"), { uid }));
}

MERIVON_TEST_MAIN(TestTwoInstances)
#include "tst_twoinstances.moc"
