// TEST_TIMEOUT: 180
// A write that meets another program's write lock on an SQLite file waits for it
// between attempts, where the window's waiter keeps it alive; a write started during
// that wait is refused at once, and a lock kept too long refuses the write whole. Work
// put off during a wait is done once the wait is over and its change has gone back to
// the event loop it came from.
#include "lockholder.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "storage/kydberrornotifier.h"
#include "storage/kylockwait.h"
#include "storage/kysqlitetuning.h"
#include "storage/kysqlrunner.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace {

// A window's part in a wait, as the test scripts it.
class ScriptedWaiter : public KyLockWait::Waiter
{
public:
    ScriptedWaiter() { KyLockWait::setWaiter(this); }
    ~ScriptedWaiter() override { KyLockWait::setWaiter(nullptr); }

    bool begin() override
    {
        ++begun;
        return keepsWindow;
    }
    // As the window does: its events for the moment given.
    void pass(int ms) override
    {
        ++passes;
        if (onPass)
            onPass(passes);
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    void end(bool lockTaken) override
    {
        ++ended;
        endedWithLock = lockTaken;
    }

    bool keepsWindow = true;
    std::function<void(int)> onPass;
    int begun = 0;
    int passes = 0;
    int ended = 0;
    bool endedWithLock = false;
};

bool hasTask(QSqlDatabase db, const QString& uid)
{
    return TestSql::value(db, QStringLiteral("select count(*) from nuitems where uid=?"), { uid }).toInt() == 1;
}

bool insertTask(KySqlRunner& runner, const QString& uid)
{
    return runner.write(QStringLiteral("insert into nuitems (uid, name) values (?, ?)"), { uid, uid },
                        QStringLiteral("INSERT"), QStringLiteral("nuitems"), uid);
}

int busyTimeout(QSqlDatabase db)
{
    return TestSql::value(db, QStringLiteral("pragma busy_timeout")).toInt();
}

} // namespace

class TestKyLockWait : public QObject
{
    Q_OBJECT

private slots:
    // The write waits in steps the window gets between them, and lands once the lock is
    // given back; the connection then waits inside SQLite as before for anything else.
    void aWriteWaitsBesideTheWindowAndLands()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        LockHolder other(tdb.sqliteFilePath());
        QVERIFY(other.isHolding());
        ScriptedWaiter waiter;
        bool waitingSeen = false;
        waiter.onPass = [&](int pass) {
            waitingSeen = waitingSeen || KyLockWait::isWaiting();
            if (pass == 3)
                other.release();
        };
        KySqlRunner runner(tdb.db());
        QVERIFY2(insertTask(runner, QStringLiteral("waited")), qPrintable(runner.lastErrorText()));
        QVERIFY(hasTask(tdb.db(), QStringLiteral("waited")));
        QCOMPARE(waiter.begun, 1);
        QVERIFY2(waiter.passes >= 3, qPrintable(QString::number(waiter.passes)));
        QCOMPARE(waiter.ended, 1);
        QVERIFY(waiter.endedWithLock);
        QVERIFY(waitingSeen);
        QVERIFY(!KyLockWait::isWaiting());
        QCOMPARE(busyTimeout(tdb.db()), KySQLiteTuning::BusyTimeoutMs);
    }

    // Something the window handles during the wait starts a write of its own: it does not
    // wait inside the first one's wait, it is refused at once, while the lock is still
    // held, with words that name the lock. The first write lands after.
    void aWriteStartedDuringAWaitIsRefusedAtOnce()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        LockHolder other(tdb.sqliteFilePath());
        QVERIFY(other.isHolding());
        QSignalSpy told(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        ScriptedWaiter waiter;
        bool nestedWritten = true;
        bool heldWhenRefused = false;
        int passesAfterNested = -1;
        QString nestedText;
        waiter.onPass = [&](int pass) {
            if (pass == 1) {
                KySqlRunner nested(tdb.db());
                nestedWritten = insertTask(nested, QStringLiteral("nested"));
                nestedText = nested.lastErrorText();
                heldWhenRefused = other.isHolding();
                passesAfterNested = waiter.passes;
            } else if (pass == 2) {
                other.release();
            }
        };
        KySqlRunner runner(tdb.db());
        QVERIFY2(insertTask(runner, QStringLiteral("first")), qPrintable(runner.lastErrorText()));
        QVERIFY(!nestedWritten);
        QVERIFY(heldWhenRefused);
        QCOMPARE(passesAfterNested, 1);
        QCOMPARE(waiter.begun, 1);
        QVERIFY2(nestedText.contains(QStringLiteral("write lock")), qPrintable(nestedText));
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().first().toString(), nestedText);
        QVERIFY(hasTask(tdb.db(), QStringLiteral("first")));
        QVERIFY(!hasTask(tdb.db(), QStringLiteral("nested")));
    }

    // Work asked for during a wait is put off and done once the write is over, back in
    // the event loop: once per owner and name, as last asked, in the order first asked,
    // and not at all when its owner is gone. Outside a wait nothing is put off.
    void workAskedForDuringAWaitIsDoneAfterIt_data()
    {
        QTest::addColumn<QStringList>("asked"); // "owner:name=value", in the order asked
        QTest::addColumn<bool>("firstOwnerGoes");
        QTest::addColumn<QStringList>("done");
        QTest::newRow("once") << QStringList{ "a:reload=1" } << false << QStringList{ "a:reload=1" };
        QTest::newRow("asked again: once, as last asked")
            << QStringList{ "a:reload=1", "a:reload=2", "a:reload=3" } << false << QStringList{ "a:reload=3" };
        QTest::newRow("two names and two owners: each once, in the order first asked")
            << QStringList{ "a:reload=1", "b:reload=2", "a:list=3", "a:reload=4" } << false
            << QStringList{ "a:reload=4", "b:reload=2", "a:list=3" };
        QTest::newRow("an owner gone meanwhile: its work dropped")
            << QStringList{ "a:reload=1", "b:list=2" } << true << QStringList{ "b:list=2" };
    }
    void workAskedForDuringAWaitIsDoneAfterIt()
    {
        QFETCH(QStringList, asked);
        QFETCH(bool, firstOwnerGoes);
        QFETCH(QStringList, done);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        auto ownerA = std::make_unique<QObject>();
        QObject ownerB;
        QStringList ran;
        const auto ask = [&](const QString& what) {
            const QString owner = what.section(QLatin1Char(':'), 0, 0);
            const QByteArray name = what.section(QLatin1Char(':'), 1).section(QLatin1Char('='), 0, 0).toLatin1();
            QObject* object = owner == QLatin1String("a") ? ownerA.get() : &ownerB;
            return KyLockWait::putOff(object, name.constData(), [&ran, what] { ran << what; });
        };
        // Outside a wait the caller does the work itself.
        QVERIFY(!ask(QStringLiteral("a:reload=0")));

        LockHolder other(tdb.sqliteFilePath());
        QVERIFY(other.isHolding());
        ScriptedWaiter waiter;
        bool allPutOff = true;
        waiter.onPass = [&](int pass) {
            if (pass == 1) {
                for (const QString& what : asked)
                    allPutOff = ask(what) && allPutOff;
                if (firstOwnerGoes)
                    ownerA.reset();
            } else if (pass == 3) {
                other.release();
            }
        };
        KySqlRunner runner(tdb.db());
        QVERIFY2(insertTask(runner, QStringLiteral("waited")), qPrintable(runner.lastErrorText()));
        QVERIFY(allPutOff);
        // The write's caller still runs: nothing is done under it.
        QVERIFY2(ran.isEmpty(), qPrintable(ran.join(QLatin1Char(' '))));
        QTRY_COMPARE(ran, done);
    }

    // The change that waited goes on under an event loop of its own (a question it asks),
    // or waits a second time: the work waits until the change has gone back to the event
    // loop it came from, as changes do, started by an event.
    void putOffWorkWaitsForTheWholeChange_data()
    {
        QTest::addColumn<QString>("after");
        QTest::newRow("a question asked after the wait") << QStringLiteral("question");
        QTest::newRow("a second wait") << QStringLiteral("second wait");
    }
    void putOffWorkWaitsForTheWholeChange()
    {
        QFETCH(QString, after);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        std::optional<LockHolder> other;
        other.emplace(tdb.sqliteFilePath());
        QVERIFY(other->isHolding());
        ScriptedWaiter waiter;
        QObject owner;
        int runs = 0;
        bool putOff = false;
        waiter.onPass = [&](int pass) {
            if (pass == 1)
                putOff = KyLockWait::putOff(&owner, "reload", [&runs] { ++runs; });
            else if (pass == 3)
                other->release();
        };
        KySqlRunner runner(tdb.db());
        bool written = false;
        int runsMeanwhile = -1;
        int runsBack = -1;
        // The program's own loop, and the change started there by an event.
        QEventLoop program;
        QTimer::singleShot(0, &program, [&] {
            written = insertTask(runner, QStringLiteral("first"));
            if (after == QLatin1String("question")) {
                // The question's loop turns a good many times before it is answered.
                QEventLoop question;
                int turns = 0;
                QTimer turn;
                turn.setInterval(KyLockWait::StepMs / 4);
                connect(&turn, &QTimer::timeout, &question, [&] {
                    if (++turns == 20)
                        question.quit();
                });
                turn.start();
                question.exec();
                runsMeanwhile = runs;
            } else {
                other.emplace(tdb.sqliteFilePath());
                waiter.onPass = [&](int pass) {
                    runsMeanwhile = qMax(runsMeanwhile, runs);
                    if (pass == 5)
                        other->release();
                };
                written = other->isHolding() && insertTask(runner, QStringLiteral("second")) && written;
            }
            // Still inside the event that started the change.
            runsBack = runs;
            QTimer::singleShot(0, &program, &QEventLoop::quit);
        });
        program.exec();
        QVERIFY2(written, qPrintable(runner.lastErrorText()));
        QVERIFY(putOff);
        QCOMPARE(waiter.begun, after == QLatin1String("question") ? 1 : 2);
        QCOMPARE(runsMeanwhile, 0);
        QCOMPARE(runsBack, 0);
        QTRY_COMPARE(runs, 1);
    }

    // A lock kept for the whole wait: the change is refused whole, told once in words
    // that name the lock, and nothing of it is written.
    void aLockKeptRefusesTheWholeChange()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        LockHolder other(tdb.sqliteFilePath());
        QVERIFY(other.isHolding());
        const int logRows = TestSql::value(tdb.db(), QStringLiteral("select count(*) from nusynclog")).toInt();
        QSignalSpy told(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        ScriptedWaiter waiter;
        KySqlRunner runner(tdb.db());
        const bool written = runner.transaction(
            [&] { return insertTask(runner, QStringLiteral("one")) && insertTask(runner, QStringLiteral("two")); });
        QVERIFY(!written);
        QVERIFY2(runner.lastErrorText().contains(QStringLiteral("write lock")), qPrintable(runner.lastErrorText()));
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().first().toString(), runner.lastErrorText());
        QCOMPARE(waiter.begun, 1);
        QCOMPARE(waiter.ended, 1);
        QVERIFY(!waiter.endedWithLock);
        QVERIFY(waiter.passes > 1);
        QVERIFY(!runner.inTransaction());
        other.release();
        QVERIFY(!hasTask(tdb.db(), QStringLiteral("one")));
        QVERIFY(!hasTask(tdb.db(), QStringLiteral("two")));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nusynclog")).toInt(), logRows);
        // The connection is free for the next change.
        QVERIFY2(insertTask(runner, QStringLiteral("after")), qPrintable(runner.lastErrorText()));
    }
};

MERIVON_TEST_MAIN(TestKyLockWait)
#include "tst_kylockwait.moc"
