/*
 * Fills a list of twenty tasks, renders it twice in the real tree view and checks that painting
 * runs no SQL statement. Two counters watch for that: the one in KySqlRunner and, on SQLite, a
 * trace callback on the connection, which also sees statements that go round the runner. The model
 * counts token reads, which shows that the rows really were painted and that zero statements does
 * not come from an empty picture. Loading, showing and selecting must be finished before the
 * counters start.
 */
#include <QApplication>
#include <QPixmap>

#include <dlfcn.h>
#include <sqlite3.h>

#include "models/actionmodel.h"
#include "storage/kydriverhandle.h"
#include "storage/kysqlrunner.h"
#include "tasklist/nuactiontreewidget.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "widgets/nuactiondetailsviewdelegate.h"

namespace {

// Every statement SQLite starts on a connection, whichever way it was run.
qint64 s_sqliteStatements = 0;

int countStatement(unsigned, void*, void*, void*)
{
    ++s_sqliteStatements;
    return 0;
}

// Turns the statement callback on or off for this connection; a zero mask with a null callback
// removes it. The result is false when there is no SQLite handle, no loaded library, no such
// function, or when SQLite refuses the call.
bool traceSQLite(QSqlDatabase db, bool on)
{
    sqlite3* connection = KyDriverHandle::sqlite(db);
    if (!connection)
        return false;
    using TraceFn = int (*)(sqlite3*, unsigned, int (*)(unsigned, void*, void*, void*), void*);
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so the connection
    // is never passed to a copy loaded just for the test.
    void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return false;
    auto trace = reinterpret_cast<TraceFn>(dlsym(library, "sqlite3_trace_v2"));
    return trace && trace(connection, on ? SQLITE_TRACE_STMT : 0, on ? countStatement : nullptr, nullptr) == SQLITE_OK;
}

// The task model as the view sees it, counting how often a row's context tokens are asked for.
class CountingModel : public ActionModel
{
public:
    using ActionModel::ActionModel;
    // Mutable because data() is const and still has to count.
    mutable int tokenReads = 0;
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == ContextTokensRole)
            ++tokenReads;
        return ActionModel::data(index, role);
    }
};

const int kRows = 20;

bool buildList(QSqlDatabase db)
{
    bool ok = TestSql::exec(db, "insert into nuprojects (uid, name) values (?, ?)", { "P1", "Garden" })
        && TestSql::exec(db, "insert into nucontexts (uid, subject, deleted_flag) values (?, ?, ?)", { "C1", "Anna", 0 })
        && TestSql::exec(db, "insert into nucontexts (uid, subject, deleted_flag) values (?, ?, ?)", { "C2", "Bench", 0 });
    // The first failed insert ends the loop through ok, and the caller's QVERIFY then reports it.
    for (int i = 0; ok && i < kRows; ++i) {
        // Two digits with leading zeros: row 3 becomes T03, and its links and attachment become
        // LT03, MT03 and AT03.
        const QString uid = QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0'));
        ok = TestSql::exec(db,
                           "insert into nuitems (uid, nuprojects_uid, name, priority, flagged, task_type, deleted_flag, "
                           "comment, review_dt) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           { uid, "P1", "Task " + uid, i % 4, i % 2, 0, 0, "Note", "2026-03-01 09:00:00 +0000" })
            && TestSql::exec(db, "insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)",
                             { "L" + uid, uid, "C1", "R" })
            && TestSql::exec(db, "insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)",
                             { "M" + uid, uid, "C2", "" })
            && TestSql::exec(db, "insert into nuattachments (uid, itemuid, link, att_type) values (?, ?, ?, ?)",
                             { "A" + uid, uid, "https://example.org/" + uid, "URL" });
    }
    return ok;
}

} // namespace

class TestTaskRowPainting : public QObject
{
    Q_OBJECT
private slots:
    void paintingAListRunsNoStatement_data() { TestDatabase::addDriverColumn(); }
    void paintingAListRunsNoStatement()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(buildList(db));

        TaskListParams params;
        params.listUID = QStringLiteral("P1");
        CountingModel model(db, params);
        QCOMPARE(model.rowCount(), kRows);
        NuActionTreeWidget view;
        view.setModel(&model);
        for (int column = 1; column < model.columnCount(); ++column)
            view.setColumnHidden(column, true);
        // Allows 42 pixels a row plus 40 spare, 880 in all, so that no row needs scrolling; the
        // visualRect check below confirms it.
        view.resize(700, 42 * kRows + 40);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setCurrentIndex(model.index(3, 0));
        QApplication::processEvents();

        const bool sqlite = tdb.driver() == QLatin1String("sqlite");
        if (sqlite)
            QVERIFY2(traceSQLite(db, true), "the SQLite trace hook (sqlite3_trace_v2 in libsqlite3.so.0) is missing");
        // Reset only after the trace is on and the window has settled, so that earlier statements
        // do not count.
        s_sqliteStatements = 0;
        const quint64 before = KySqlRunner::statementCount();
        model.tokenReads = 0;

        QPixmap first(view.size());
        view.render(&first);
        // A newly selected row has the view lay out again after painting; paint once more after it.
        QApplication::processEvents();
        QPixmap second(view.size());
        view.render(&second);

        // Two renders of twenty rows must give at least 40 reads.
        QVERIFY2(model.tokenReads >= 2 * kRows, qPrintable(QString::number(model.tokenReads)));
        QVERIFY(view.visualRect(model.index(kRows - 1, 0)).bottom() < view.viewport()->height());
        QCOMPARE(KySqlRunner::statementCount(), before);
        if (sqlite) {
            QCOMPARE(s_sqliteStatements, 0);
            // The hook does see statements: one run straight on the connection counts.
            QVERIFY(TestSql::value(db, "select count(*) from nuitems").isValid());
            QVERIFY(s_sqliteStatements > 0);
            QVERIFY(traceSQLite(db, false));
        }
        QVERIFY(!first.toImage().isNull());
    }
};

MERIVON_TEST_MAIN(TestTaskRowPainting)
#include "tst_taskrowpainting.moc"
