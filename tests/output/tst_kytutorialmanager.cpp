/*
 * Checks how the tutorial entries are created: a first creation writes a fixed set of rows with
 * DEMO uids, a second one changes nothing, and a refused write leaves none of them behind. Each
 * test builds its own database and its own KyTutorialManager, then compares table counts, signals
 * and opened addresses with what the call should have caused. A ModalAnswerer has to exist before
 * a call that shows a message box, since the box is answered while that call is still running. The
 * url catcher is shared by the tests, so it is set up and released around each one.
 */
#include <QApplication>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QUrl>

#include "models/actionmodel.h"
#include "output/kytutorialmanager.h"
#include "widgets/kymessagebox.h"
#include "modalanswerer.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "urlcatcher.h"

namespace {

// Gives one "table count" string per table, in the order of the list, so a single QCOMPARE covers
// six tables and a mismatch names the table, as in "nuitems 11". Rows whose uid does not start
// with DEMO are left out.
QStringList rowCounts(QSqlDatabase db)
{
    QStringList counts;
    // A table name cannot be bound as an SQL value, so it goes in through arg(). The % in 'DEMO%'
    // survives that, because arg() replaces only a % followed by a digit (or L and a digit).
    for (const char* table : { "nuprojects", "nucontexts", "nuitems", "nuitemcontext", "nuattachments", "nusynclog" })
        counts << QStringLiteral("%1 %2").arg(QLatin1String(table))
                      .arg(TestSql::value(db, QStringLiteral("select count(*) from %1 where uid like 'DEMO%'")
                                                  .arg(QLatin1String(table)))
                               .toInt());
    return counts;
}

} // namespace

class TestKyTutorialManager : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_urls.catchScheme(QStringLiteral("https"));
    }
    void cleanup() { m_urls.release(); }

    // The test runs once per row added here. Tests that use MERIVON_TEST_DATABASE_ON name their
    // driver themselves and need no data function.
    void createdOnceAndOpened_data() { TestDatabase::addDriverColumn(); }
    void createdOnceAndOpened()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        // Emptied first, so that the check for an empty log further down judges only what creating
        // the tutorial writes.
        TestSql::clearChangeLog(db);
        KyTutorialManager tutorial;
        // A spy counts only what is emitted after it was made, so it comes before the first
        // creation.
        QSignalSpy created(&tutorial, &KyTutorialManager::tutorialEntriesCreated);
        QWidget window;
        window.show();
        QVERIFY(!tutorial.checkForTutorialEntries(0));
        {
            // Each box has its own block and its own answerer, so the titles compared belong to
            // one call only.
            ModalAnswerer boxes(KyMessageBox::Confirmed);
            tutorial.createDatabaseEntries(&window, 0);
            QCOMPARE(boxes.titles, QStringList{ QStringLiteral("Tutorial entries created") });
            QCOMPARE(boxes.owners.first().data(), &window);
        }
        QCOMPARE(created.size(), 1);
        QCOMPARE(rowCounts(db), QStringList({ "nuprojects 2", "nucontexts 13", "nuitems 11", "nuitemcontext 8",
                                              "nuattachments 1", "nusynclog 0" }));
        QVERIFY(TestSql::changeLog(db).isEmpty());   // the tutorial is not sent to sync partners
        QCOMPARE(m_urls.opened, QList<QUrl>{ QUrl(KyTutorialManager::tutorialPageAddress()) });
        QVERIFY(tutorial.checkForTutorialEntries(0));

        // The second time: told, nothing changes, no signal.
        {
            ModalAnswerer boxes(KyMessageBox::Confirmed);
            tutorial.createDatabaseEntries(&window, 0);
            QCOMPARE(boxes.titles, QStringList{ QStringLiteral("Tutorial entries already exist") });
        }
        QCOMPARE(created.size(), 1);
        QCOMPARE(TestSql::value(db, QStringLiteral("select count(*) from nuitems where uid like 'DEMO%'")).toInt(),
                 11);
        // Called without the message box, createTutorial itself returns false when the entries
        // exist, and the signal count stays at 1.
        QVERIFY(!tutorial.createTutorial(0));
        QCOMPARE(created.size(), 1);

        // Renamed and deleted tutorial projects still count.
        TestSql::exec(db, QStringLiteral("update nuprojects set name = 'Mine', deleted_flag = 1 where uid like "
                                         "'DEMOPROJECT%'"));
        // The check therefore depends neither on a project's name nor on its deleted flag; someone
        // who threw the tutorial away does not get a second set.
        QVERIFY(tutorial.checkForTutorialEntries(0));
    }

    void closingOpensNothing()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        KyTutorialManager tutorial;
        // Cancelled still creates the entries; it only keeps the tutorial page from opening, where
        // Confirmed opens it.
        ModalAnswerer boxes(KyMessageBox::Cancelled);
        tutorial.createDatabaseEntries(nullptr, 0);
        QCOMPARE(boxes.titles, QStringList{ QStringLiteral("Tutorial entries created") });
        QVERIFY(m_urls.opened.isEmpty());
        // The argument picks the page: 0 opens the tutorial page and 3 the support page. The whole
        // list is compared, so order and number of openings count too.
        tutorial.openTutorial(0);
        tutorial.openTutorial(3);
        QCOMPARE(m_urls.opened, QList<QUrl>({ QUrl(KyTutorialManager::tutorialPageAddress()),
                                              QUrl(KyTutorialManager::supportPageAddress()) }));
    }

    void subTaskShownUnderItsParent_data() { TestDatabase::addDriverColumn(); }
    void subTaskShownUnderItsParent()
    {
        MERIVON_TEST_DATABASE(tdb);
        KyTutorialManager tutorial;
        QVERIFY2(tutorial.createTutorial(0), qPrintable(tutorial.errorText()));
        TaskListParams params;
        params.listUID = QStringLiteral("DEMOPROJECT002");
        ActionModel model(tdb.db(), params);
        // rowCount() without an index counts top-level rows only. The subtask is not among them;
        // it is found by asking with its parent's index.
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex parent = model.index(0, 0);
        QCOMPARE(parent.data().toString(), QStringLiteral("Creating Subtasks"));
        QCOMPARE(model.rowCount(parent), 1);
        QCOMPARE(model.index(0, 0, parent).data().toString(), QStringLiteral("Subtasks are displayed intended"));
        // The inbox holds the five first lessons, each with its note.
        params.listUID = QStringLiteral("GLOBAL INBOX");
        ActionModel inbox(tdb.db(), params);
        QCOMPARE(inbox.rowCount(), 5);
        for (int row = 0; row < 5; ++row)
            QVERIFY(!inbox.index(row, KyTaskColumns::ColComment).data().toString().isEmpty());
        // The stored date is a fixed one, not the time of creation, and it is compared as text,
        // offset included.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select created_dt from nuitems where uid = 'DEMO011'"))
                     .toString(), QStringLiteral("2011-06-08 06:05:54 +0000"));
        // The order by clause gives the two names a fixed order, which comparing lists needs.
        QCOMPARE(TestSql::column(tdb.db(), QStringLiteral("select subject from nucontexts where super_uid = ? "
                                                          "order by subject"), { QStringLiteral("DEMOCONTEXT004") }),
                 QStringList({ "Merivon Basics", "Merivon More" }));
    }

    void refusedWriteLeavesNoHalfTutorial()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        // Only one of the six tables refuses writes. The others would accept theirs, so zero rows
        // in each means the creation is undone or held back as a whole.
        QVERIFY(TestSql::refuseWrites(db, QStringLiteral("nuattachments")));
        KyTutorialManager tutorial;
        QSignalSpy created(&tutorial, &KyTutorialManager::tutorialEntriesCreated);
        ModalAnswerer boxes(KyMessageBox::Confirmed);
        tutorial.createDatabaseEntries(nullptr, 0);
        QCOMPARE(boxes.titles, QStringList{ QStringLiteral("The tutorial entries could not be created") });
        QCOMPARE(created.size(), 0);
        QVERIFY(!tutorial.checkForTutorialEntries(0));
        QCOMPARE(rowCounts(db), QStringList({ "nuprojects 0", "nucontexts 0", "nuitems 0", "nuitemcontext 0",
                                              "nuattachments 0", "nusynclog 0" }));
    }

private:
    UrlCatcher m_urls;
};

MERIVON_TEST_MAIN(TestKyTutorialManager)
#include "tst_kytutorialmanager.moc"
