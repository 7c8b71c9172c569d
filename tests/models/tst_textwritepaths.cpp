// Texts with U+FEFF on every path that stores a name or a note the user typed: at the
// start it would not read back as written (the PostgreSQL driver takes it for a byte
// order mark and drops it), so it is refused like other such texts; anywhere else it
// is stored and read back exactly as written. A NUL character is stored on SQLite and
// refused the same way on PostgreSQL, whose texts cannot hold it.
#include "models/actionmodel.h"
#include "models/contextmodel.h"
#include "models/projectmodel.h"
#include "storage/kydberrornotifier.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

const QChar kBom(0xFEFF);

// The first word of a name picks the model in storeThrough and the whole name picks the operation.
// The ending counts as well: storedOrRefused expects an INSERT for names ending in "create" and an
// UPDATE for the others. A name that starts with neither "task" nor "project" and is not "context
// create" runs as a context rename, so a new path needs its own branch.
const QStringList& textPaths()
{
    static const QStringList paths = { QStringLiteral("task name"),      QStringLiteral("task note"),
                                       QStringLiteral("project create"), QStringLiteral("project rename"),
                                       QStringLiteral("context create"), QStringLiteral("context rename") };
    return paths;
}

// The paths: each stores text and answers where it went (table, uid, column), or
// an empty table when the model refused it.
struct Stored
{
    QString table;
    // Empty beside a filled table when the task model took the text but showed another one;
    // storedOrRefused fails on that pair and prints the table text as the reason.
    QString uid;
    QString column;
};

// Builds a fresh model on each call, so the rows T, P and C must be in the database beforehand.
// The db parameter is a handle to the caller's connection, which lets the caller read the outcome
// back.
Stored storeThrough(const QString& path, QSqlDatabase db, const QString& text)
{
    if (path.startsWith(QLatin1String("task"))) {
        TaskListParams inbox;
        inbox.listUID = QStringLiteral("GLOBAL INBOX");
        inbox.protectionLevel = 5;
        ActionModel model(db, inbox);
        const int column = path == QLatin1String("task name") ? KyTaskColumns::ColName : KyTaskColumns::ColComment;
        // T has no parent task, so an index without a parent reaches it; the path decides which of
        // its two text cells is written.
        const QModelIndex cell = model.index(model.indexForUID(QStringLiteral("T")).row(), column);
        if (!model.setData(cell, text))
            return {};
        // The model shows what was stored.
        if (cell.data().toString() != text)
            return { QStringLiteral("shown differently") };
        return { QStringLiteral("nuitems"), QStringLiteral("T"), ActionModel::getFieldNameFromColumn(column) };
    }
    if (path.startsWith(QLatin1String("project"))) {
        ProjectModel model(db, QString(), QString(), 0);
        // Watches the model's structure and signals during the change and reports a breach as a
        // failure of the running test. It is declared after the model, so it is destroyed first.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex projects = model.index(1, 0);
        if (path == QLatin1String("project create")) {
            // The uid of the new row is not known beforehand, so the returned one is kept for the
            // read-back; an empty one means the text was refused.
            const QString uid = model.appendRowAsChildReturningUID(1, projects, text, QString(), QStringLiteral("P"));
            if (uid.isEmpty())
                return {};
            return { QStringLiteral("nuprojects"), uid, QStringLiteral("name") };
        }
        // The first row under this node must be P: the uid answered below is fixed, and the text
        // is later read from that row.
        if (!model.setData(model.index(0, 0, projects), text))
            return {};
        return { QStringLiteral("nuprojects"), QStringLiteral("P"), QStringLiteral("name") };
    }
    ContextModel model(db, QString(), QString(), nullptr, ContextModel::ItemContexts);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    if (path == QLatin1String("context create")) {
        const QString uid = model.appendRowAsChild(0, QModelIndex(), text);
        if (uid.isEmpty())
            return {};
        return { QStringLiteral("nucontexts"), uid, QStringLiteral("subject") };
    }
    if (!model.setData(model.index(0, 0), text))
        return {};
    return { QStringLiteral("nucontexts"), QStringLiteral("C"), QStringLiteral("subject") };
}

} // namespace

class TestTextWritePaths : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, not once per test function.
    void init() { TestEnvironment::clearSettings(); }

    void byteOrderMark_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        for (const QString& driver : TestDatabase::drivers()) {
            for (const QString& path : textPaths()) {
                const QByteArray row = driver.toLatin1() + ' ' + path.toLatin1();
                QTest::newRow(row + ", at the start") << driver << path << (kBom + QStringLiteral("Plan")) << false;
                // Here the mark is the whole text and so also its first character, which makes
                // this a start case: refused.
                QTest::newRow(row + ", alone") << driver << path << QString(kBom) << false;
                QTest::newRow(row + ", in the middle") << driver << path << (QStringLiteral("Pl") + kBom + QStringLiteral("an"))
                                                       << true;
                QTest::newRow(row + ", at the end") << driver << path << (QStringLiteral("Plan") + kBom) << true;
            }
        }
    }
    void byteOrderMark()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QFETCH(bool, stored);
        storedOrRefused(path, text, stored);
    }

    void nulCharacter_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        // A QString carries its length, so a NUL does not end it: the "in the middle" text has
        // three characters.
        const QChar nul(0);
        for (const QString& driver : TestDatabase::drivers()) {
            // The driver alone decides the outcome, not the position of the character.
            const bool stored = driver == QLatin1String("sqlite");
            for (const QString& path : textPaths()) {
                const QByteArray row = driver.toLatin1() + ' ' + path.toLatin1();
                QTest::newRow(row + ", in the middle") << driver << path << (QStringLiteral("a") + nul + QStringLiteral("b"))
                                                       << stored;
                QTest::newRow(row + ", alone") << driver << path << QString(nul) << stored;
            }
        }
    }
    void nulCharacter()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QFETCH(bool, stored);
        storedOrRefused(path, text, stored);
    }

private:
    // Seeds the rows, stores through one path, then checks either that nothing changed or that the
    // text came back whole. A failed check returns from this helper only, so callers should do
    // nothing after the call.
    void storedOrRefused(const QString& path, const QString& text, bool stored)
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        // The seeded uids are the ones storeThrough names. The rows go in by plain SQL, and the
        // refused case relies on that leaving the change log empty.
        QVERIFY(TestSql::exec(db, QStringLiteral("insert into nuitems (uid, name, comment, nuprojects_uid) "
                                                 "values ('T', 'Task', 'Note', 'GLOBAL INBOX')")));
        QVERIFY(TestSql::exec(db, QStringLiteral("insert into nuprojects (uid, name) values ('P', 'Project')")));
        QVERIFY(TestSql::exec(db, QStringLiteral("insert into nucontexts (uid, subject) values ('C', 'Context')")));
        // "union all" keeps duplicates, so a row added by a refused create would lengthen the list
        // even if its text matched another.
        const QStringList rowsBefore = TestSql::column(
            db, QStringLiteral("select name from nuitems union all select comment from nuitems "
                               "union all select name from nuprojects union all select subject from nucontexts"));

        // Must exist before the store call, because a spy records only signals emitted after it is
        // set up.
        QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        const Stored where = storeThrough(path, db, text);
        if (!stored) {
            QVERIFY2(where.table.isEmpty(), qPrintable(where.table));
            QCOMPARE(failed.count(), 1);
            QVERIFY2(failed.first().first().toString().contains(QStringLiteral("cannot be stored")),
                     qPrintable(failed.first().first().toString()));
            QCOMPARE(TestSql::column(db, QStringLiteral("select name from nuitems union all select comment from nuitems "
                                                        "union all select name from nuprojects "
                                                        "union all select subject from nucontexts")),
                     rowsBefore);
            QCOMPARE(TestSql::changeLog(db), QStringList());
            return;
        }
        QVERIFY2(!where.table.isEmpty() && !where.uid.isEmpty(), qPrintable(where.table));
        QCOMPARE(failed.count(), 0);
        // Table and column names cannot be bound as SQL parameters, so they are put into the text,
        // while the uid is bound. Reading by query rather than through the model shows what the
        // database really holds.
        const QString read = TestSql::value(db, QStringLiteral("select %1 from %2 where uid=?").arg(where.column, where.table),
                                            { where.uid })
                                 .toString();
        QCOMPARE(read, text);
        // For example, "project create" expects INSERT, while "task note" and "context rename"
        // expect UPDATE.
        const QString change = path.endsWith(QLatin1String("create")) ? QStringLiteral("INSERT") : QStringLiteral("UPDATE");
        QVERIFY2(TestSql::changeLog(db).contains(TestSql::logEntry(change, where.table, where.uid)),
                 qPrintable(TestSql::changeLog(db).join(QLatin1Char('\n'))));
    }
};

MERIVON_TEST_MAIN(TestTextWritePaths)
#include "tst_textwritepaths.moc"
