// TEST_ZONES: UTC Europe/Berlin
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "fixturetree.h"
#include "output/kyimportmanager.h"
#include "widgets/kymessagebox.h"
#include "modalanswerer.h"
#include "processlocks.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

namespace {

// Eleven names, so a record built on this header needs ten separating commas. A value that itself
// holds a comma or a line break has to be quoted to keep that count.
const char* const kHeader =
    "Task ID,Type,Task,Project,Context,Start Date,Due Date,Completion Date,Duration,Flagged,Notes\n";

// Returns the path, or a null string when the file cannot be opened or is written short. The file
// is opened without text translation, so line ends, byte order marks and broken letters reach the
// importer exactly as given.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// Stored date text of a local wall time: its instant, kept in UTC.
QString storedLocal(int y, int m, int d, int hour = 0, int minute = 0)
{
    // The wall time is read in the zone the test runs in. In Berlin, midnight of 8 June 2011 gives
    // "2011-06-07 22:00:00 +0000"; in UTC the day stays the same.
    const QDateTime local(QDate(y, m, d), QTime(hour, minute));
    return local.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

int count(QSqlDatabase db, const QString& table)
{
    // A table name cannot be bound as a query value, so it is pasted into the text; callers pass
    // fixed names.
    return TestSql::value(db, QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

// A snapshot of the tables an import writes to, change log included. Two equal snapshots around a
// refused import show that no rows were left behind, not even a root project or a log entry.
struct Counts
{
    int projects, contexts, items, links, log;
    bool operator==(const Counts& o) const
    {
        return projects == o.projects && contexts == o.contexts && items == o.items && links == o.links
            && log == o.log;
    }
};

Counts counts(QSqlDatabase db)
{
    // The values fill the fields by position, so this order has to follow the declaration in
    // Counts.
    return { count(db, "nuprojects"), count(db, "nucontexts"), count(db, "nuitems"), count(db, "nuitemcontext"),
             count(db, "nusynclog") };
}

QVariantList itemRow(QSqlDatabase db, const QString& name)
{
    // Tests read the result by position: 0 uid, 1 project, 2 parent task, 3 start, 4 due, 5
    // completed, 6 duration, 7 flagged, 8 note, 9 type, 10 priority, 11 created. A new column
    // belongs at the end, or the numbers in the tests shift.
    return TestSql::row(db,
                        QStringLiteral("select uid, nuprojects_uid, super_uid, start_dt, end_dt, completed_dt, "
                                       "duration, flagged, comment, task_type, priority, created_dt from nuitems "
                                       "where name = ?"),
                        { name });
}

} // namespace

class TestKyImportManager : public QObject
{
    Q_OBJECT

private slots:
    void importsProjectsContextsAndNestedTasks_data() { TestDatabase::addDriverColumn(); }
    void importsProjectsContextsAndNestedTasks()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        // The log is emptied before the first snapshot, so the log count further down can be
        // compared as a plain number and not as a difference.
        TestSql::clearChangeLog(db);
        const Counts before = counts(db);
        QTemporaryDir dir;
        // The dotted Task ID carries the nesting. Among the rows are a quoted note with a comma, a
        // line break and outer blanks, a name with an apostrophe that would break a statement
        // built by pasting, a context that differs only in case, a flag of 2, and a task without a
        // project.
        const QString path = writeFile(dir, QStringLiteral("My Tasks.csv"), QByteArray(kHeader) +
            "1,Project,Garden,Garden,,,,,,,\n"
            "1.1,Action,Cut the hedge,Garden,Outside,2011-06-08,2011-06-09 17:30,,90m,1,\"  Bring gloves,\n"
            "and the ladder  \"\n"
            "1.1.1,Action,Sharpen shears,Garden,Shed,,,2011-06-01 08:00:00 +0000,2h,0,\n"
            "1.2,Action,O'Brien's tulips,Garden,outside,,,,1d,,\n"
            "2,Project,House,House,,,,,,,\n"
            "2.1,Action,Call plumber,House,Outside,,,,45,2,\n"
            "3.1,Action,No project,,,,,,,,\n");
        QVERIFY(!path.isEmpty());

        KyImportManager importer;
        QSignalSpy completed(&importer, &KyImportManager::importCompleted);
        // Set up before the import, so that the titles and texts of message boxes shown during the
        // call can be checked afterwards.
        ModalAnswerer boxes(KyMessageBox::Confirmed);
        QVERIFY2(importer.processCSVFile(path), qPrintable(importer.errorText()));
        // One signal for the whole file, not one per task.
        QCOMPARE(completed.size(), 1);
        QVERIFY(boxes.titles.isEmpty());
        QVERIFY(importer.skippedValues().isEmpty());

        // A root project and context named after the file, one child per distinct name.
        const QString root = TestSql::value(db, QStringLiteral("select uid from nuprojects where name = ?"),
                                            { QStringLiteral("CSV Import - My Tasks.csv") }).toString();
        QVERIFY(!root.isEmpty());
        QCOMPARE(TestSql::column(db, QStringLiteral("select name from nuprojects where super_uid = ? order by name"),
                                 { root }),
                 QStringList({ "Garden", "House" }));
        const QString rootContext = TestSql::value(db, QStringLiteral("select uid from nucontexts where subject = ?"),
                                                   { QStringLiteral("CSV Import - My Tasks.csv") }).toString();
        QVERIFY(!rootContext.isEmpty());
        // Names are told apart by case, so "outside" gets a context of its own, while the second
        // "Outside" reuses the first. Sorted by id they come in the order in which the file first
        // names them.
        QCOMPARE(TestSql::column(db, QStringLiteral("select subject from nucontexts where super_uid = ? "
                                                    "order by id"), { rootContext }),
                 QStringList({ "Outside", "Shed", "outside" }));

        const QString garden = TestSql::value(db, QStringLiteral("select uid from nuprojects where name = 'Garden'"))
                                   .toString();
        const QVariantList hedge = itemRow(db, QStringLiteral("Cut the hedge"));
        // The values are then taken with at(), which does not allow an index past the end; a task
        // that was not found has to fail here first.
        QCOMPARE(hedge.size(), 12);
        QCOMPARE(hedge.at(1).toString(), garden);
        QVERIFY(hedge.at(2).isNull());
        // A date without a time counts as local midnight, and is then stored as its instant in
        // UTC.
        QCOMPARE(hedge.at(3).toString(), storedLocal(2011, 6, 8));
        QCOMPARE(hedge.at(4).toString(), storedLocal(2011, 6, 9, 17, 30));
        QVERIFY(hedge.at(5).isNull());
        QCOMPARE(hedge.at(6).toString(), QStringLiteral("0:1:30"));   // 90 minutes
        QCOMPARE(hedge.at(7).toInt(), 1);
        QCOMPARE(hedge.at(8).toString(), QStringLiteral("  Bring gloves,\nand the ladder  "));
        QCOMPARE(hedge.at(9).toInt(), 0);
        QCOMPARE(hedge.at(10).toInt(), 1);   // the column default
        // The creation time depends on the clock, so only its UTC ending can be checked.
        QVERIFY(hedge.at(11).toString().endsWith(QStringLiteral(" +0000")));

        const QVariantList shears = itemRow(db, QStringLiteral("Sharpen shears"));
        QCOMPARE(shears.at(2).toString(), hedge.at(0).toString());   // sub-task of 1.1
        // A date that carries its own offset is already an instant. It must come out unchanged in
        // Berlin too, where reading it as local time would move it by two hours.
        QCOMPARE(shears.at(5).toString(), QStringLiteral("2011-06-01 08:00:00 +0000"));
        // Durations are stored as days:hours:minutes, so "2h" becomes 0:2:0 and "1d" becomes
        // 1:0:0.
        QCOMPARE(shears.at(6).toString(), QStringLiteral("0:2:0"));
        QCOMPARE(shears.at(7).toInt(), 0);
        // An empty Notes field is stored as null, not as an empty text.
        QVERIFY(shears.at(8).isNull());

        const QVariantList tulips = itemRow(db, QStringLiteral("O'Brien's tulips"));
        QVERIFY(tulips.at(2).isNull());   // 1 is a project row
        QCOMPARE(tulips.at(6).toString(), QStringLiteral("1:0:0"));
        const QVariantList plumber = itemRow(db, QStringLiteral("Call plumber"));
        QCOMPARE(plumber.at(6).toString(), QStringLiteral("0:0:45"));   // bare numbers are minutes
        // The file says 2 here: a flag above zero is stored as 1.
        QCOMPARE(plumber.at(7).toInt(), 1);
        // A task that names no project is put directly into the root project of the import.
        QCOMPARE(itemRow(db, QStringLiteral("No project")).at(1).toString(), root);

        // One plain context link per task with a context.
        QCOMPARE(TestSql::column(db, QStringLiteral("select c.subject from nuitemcontext l join nucontexts c on "
                                                    "c.uid = l.contextuid join nuitems i on i.uid = l.itemuid "
                                                    "where i.name = ?"), { QStringLiteral("Sharpen shears") }),
                 QStringList{ QStringLiteral("Shed") });
        QCOMPARE(TestSql::value(db, QStringLiteral("select count(*) from nuitemcontext where type is not null"))
                     .toInt(), 0);

        // Every row written has its change-log row.
        const Counts after = counts(db);
        // The root, Garden and House. The two rows of type Project give projects and no tasks.
        QCOMPARE(after.projects - before.projects, 3);
        // The root, Outside, Shed and outside.
        QCOMPARE(after.contexts - before.contexts, 4);
        QCOMPARE(after.items - before.items, 5);
        // Five tasks, but "No project" has no context either and so gets no link.
        QCOMPARE(after.links - before.links, 4);
        // 3 projects + 4 contexts + 5 tasks + 4 links = 16 log rows.
        QCOMPARE(after.log, 16);
        QCOMPARE(TestSql::changeLog(db).filter(QStringLiteral("INSERT nuitems ")).size(), 5);
        QCOMPARE(TestSql::changeLog(db).filter(QStringLiteral("INSERT nuitemcontext ")).size(), 4);

        // A second import of the same file is a second, independent set.
        QVERIFY(importer.processCSVFile(path));
        // Twice five tasks: the second run does not look for projects or tasks of the first by
        // name, it writes them all anew.
        QCOMPARE(count(db, "nuitems") - before.items, 10);
        QCOMPARE(TestSql::value(db, QStringLiteral("select count(*) from nuprojects where name = ?"),
                                { QStringLiteral("CSV Import - My Tasks.csv") }).toInt(), 2);
    }

    void headerOnlyMakesTheRoots()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        const Counts before = counts(db);
        QTemporaryDir dir;
        KyImportManager importer;
        QSignalSpy completed(&importer, &KyImportManager::importCompleted);
        // A header without records is a valid export, and the ending may be in capitals. The
        // import succeeds and still creates its two roots.
        QVERIFY(importer.processCSVFile(writeFile(dir, QStringLiteral("empty.CSV"), kHeader)));
        QCOMPARE(completed.size(), 1);
        const Counts after = counts(db);
        QCOMPARE(after.projects, before.projects + 1);
        QCOMPARE(after.contexts, before.contexts + 1);
        QCOMPARE(after.items, before.items);
    }

    void unrecognisedFileIsExplained_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("title");
        // The first five names are right, but there is one column too few, so the refusal has to
        // come from the count.
        QTest::newRow("ten columns") << QByteArray("Task ID,Type,Task,Project,Context,a,b,c,d,e\n1,Action,x,,,,,,,\n")
                                     << "This file cannot be imported";
        // Eleven columns this time, so the count is right and the names are what the importer must
        // object to.
        QTest::newRow("lower-case header")
            << QByteArray("task id,type,task,project,context,a,b,c,d,e,f\n") << "This file cannot be imported";
        QTest::newRow("empty file") << QByteArray() << "This file cannot be imported";
        QTest::newRow("missing file") << QByteArray("<none>") << "The file could not be read";
    }
    void unrecognisedFileIsExplained()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, title);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        const Counts before = counts(db);
        QTemporaryDir dir;
        const QString path = content == "<none>" ? dir.filePath(QStringLiteral("gone.csv"))
                                                 : writeFile(dir, QStringLiteral("other.csv"), content);
        KyImportManager importer;
        QSignalSpy completed(&importer, &KyImportManager::importCompleted);
        ModalAnswerer boxes(KyMessageBox::Confirmed);
        // A refused file gives false, one box and no signal, and the tables stay as they were.
        QVERIFY(!importer.processCSVFile(path));
        QCOMPARE(boxes.titles, QStringList{ title });
        if (content != "<none>") {
            // It says what it expected.
            QVERIFY(boxes.texts.first().contains(QStringLiteral("eleven columns")));
            QVERIFY(boxes.texts.first().contains(QStringLiteral("Task ID, Type, Task, Project and Context")));
        }
        // The box names the file in each of these cases, also when the file does not exist.
        QVERIFY(boxes.texts.first().contains(QFileInfo(path).fileName()));
        QCOMPARE(completed.size(), 0);
        QVERIFY(counts(db) == before);
    }

    // The database itself, under a name an export has, is not read: SQLite alone opens
    // it, since closing a descriptor of it here would drop SQLite's locks on it.
    void theDatabaseIsNotReadAsAnExport()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        const Counts before = counts(db);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tasks.csv"));
        // The link has the ending of an export but leads to the open database. A check of the name
        // alone would let it through; the importer has to see where the path leads.
        QVERIFY(QFile::link(tdb.sqliteFilePath(), path));
        // Without locks held at this point, the same check at the end of the test would prove
        // nothing.
        QVERIFY(ProcessLocks::heldOn(tdb.sqliteFilePath()) > 0);
        KyImportManager importer;
        QSignalSpy completed(&importer, &KyImportManager::importCompleted);
        ModalAnswerer boxes(KyMessageBox::Confirmed);
        QVERIFY(!importer.processCSVFile(path));
        QCOMPARE(boxes.titles, QStringList{ QStringLiteral("This file cannot be imported") });
        QVERIFY2(boxes.texts.first().contains(QStringLiteral("database")), qPrintable(boxes.texts.first()));
        QVERIFY(boxes.texts.first().contains(QStringLiteral("tasks.csv")));
        QCOMPARE(completed.size(), 0);
        QVERIFY(counts(db) == before);
        // A mere read and close would be enough to lose the locks, even though the import is
        // refused and the tables are unchanged.
        QVERIFY2(ProcessLocks::heldOn(tdb.sqliteFilePath()) > 0, "the locks on the database went");
    }

    // The export is UTF-8, or whatever its byte order mark names; a file in any
    // other encoding is refused whole, never stored with its letters replaced.
    void encodingsAreReadOrRefused_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("imported");
        // Both accented letters take two bytes in UTF-8 and one in Latin-1, so the same record can
        // be written in a readable and in a refused form.
        const QString rows = QStringLiteral("1.1,Action,Caf\u00e9,B\u00fcro,,,,,,,\n");
        const QByteArray utf8 = QByteArray(kHeader) + rows.toUtf8();
        // Without the byte order mark nothing in the file would say that it is UTF-16.
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        const QByteArray utf16Bytes = utf16(QString::fromLatin1(kHeader) + rows);
        for (const QString& driver : TestDatabase::drivers()) {
            // The driver's name goes in front of the row name, so that the rows of different
            // drivers can be told apart in the results.
            const QByteArray d = driver.toLatin1() + ", ";
            QTest::newRow(d + "utf-8") << driver << utf8 << true;
            QTest::newRow(d + "utf-8 with byte order mark") << driver << (QByteArray("\xef\xbb\xbf") + utf8) << true;
            QTest::newRow(d + "utf-16 with byte order mark") << driver << utf16Bytes << true;
            // In Latin-1 the accented e is the single byte E9 followed by a comma, which is not a
            // valid UTF-8 sequence.
            QTest::newRow(d + "latin-1") << driver << (QByteArray(kHeader) + rows.toLatin1()) << false;
            // The letter is C3 A9; the cut keeps C3 and drops A9. A decoder that works in pieces
            // may hold back such a half letter and wait for more, so the importer has to notice it
            // at the end of the input.
            QTest::newRow(d + "utf-8 ending inside a letter") << driver << utf8.left(utf8.indexOf("\xc3\xa9") + 1) << false;
        }
    }
    void encodingsAreReadOrRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, imported);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        const Counts before = counts(db);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("cafe.csv"), content);
        KyImportManager importer;
        QSignalSpy completed(&importer, &KyImportManager::importCompleted);
        ModalAnswerer boxes(KyMessageBox::Confirmed);
        QCOMPARE(importer.processCSVFile(path), imported);
        if (imported) {
            QVERIFY(boxes.titles.isEmpty());
            // One query checks both letters: the task is found by its accented name, and the
            // project's name is what it returns.
            QCOMPARE(TestSql::column(db, QStringLiteral("select p.name from nuitems i join nuprojects p "
                                                        "on p.uid = i.nuprojects_uid where i.name = ?"),
                                     { QStringLiteral("Caf\u00e9") }),
                     QStringList { QStringLiteral("B\u00fcro") });
            // The checks below hold for refused files only.
            return;
        }
        QCOMPARE(boxes.titles, QStringList { QStringLiteral("This file cannot be imported") });
        QVERIFY2(boxes.texts.first().contains(QStringLiteral("UTF-8")), qPrintable(boxes.texts.first()));
        QVERIFY(boxes.texts.first().contains(QFileInfo(path).fileName()));
        QCOMPARE(completed.size(), 0);
        QVERIFY(counts(db) == before);
    }

    // A note keeps its blanks, whatever the line ends of the file.
    void notesAreStoredAsWritten_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("note");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toLatin1() + ", ";
            // A note made of blanks alone is still a note: it is neither trimmed nor turned into
            // null.
            QTest::newRow(d + "three blanks") << driver << QByteArray("1.1,Action,N,,,,,,,,   \n") << QStringLiteral("   ");
            QTest::newRow(d + "blanks around") << driver << QByteArray("1.1,Action,N,,,,,,,,  two words \t\n")
                                              << QStringLiteral("  two words \t");
            // The line feeds inside the quotes belong to the note; the one after the closing quote
            // ends the record.
            QTest::newRow(d + "quoted, line feeds around") << driver << QByteArray("1.1,Action,N,,,,,,,,\"\nmiddle\n\"\n")
                                                          << QStringLiteral("\nmiddle\n");
            // The carriage return is part of the line end, so the note stops at the blank before
            // it.
            QTest::newRow(d + "carriage return and line feed") << driver << QByteArray("1.1,Action,N,,,,,,,, kept \r\n")
                                                              << QStringLiteral(" kept ");
        }
    }
    void notesAreStoredAsWritten()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, note);
        MERIVON_TEST_DATABASE(tdb);
        QTemporaryDir dir;
        KyImportManager importer;
        ModalAnswerer boxes(KyMessageBox::Confirmed);
        QVERIFY2(importer.processCSVFile(writeFile(dir, QStringLiteral("notes.csv"), QByteArray(kHeader) + record)),
                 qPrintable(importer.errorText()));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select comment from nuitems where name = 'N'")).toString(), note);
    }

    void refusedWriteLeavesNothing_data() { TestDatabase::addDriverColumn(); }
    void refusedWriteLeavesNothing()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        // Projects, contexts and tasks can still be written, and only the link table refuses. The
        // failure thus comes in the middle of the import, when there is something to undo.
        QVERIFY(TestSql::refuseWrites(db, QStringLiteral("nuitemcontext")));
        const Counts before = counts(db);
        QTemporaryDir dir;
        // The first task has no context and needs no link. The second names Desk, and its link is
        // the write that is refused.
        const QString path = writeFile(dir, QStringLiteral("t.csv"), QByteArray(kHeader) +
            "1.1,Action,First,Work,,,,,,,\n1.2,Action,Second,Work,Desk,,,,,,\n");
        KyImportManager importer;
        QSignalSpy completed(&importer, &KyImportManager::importCompleted);
        ModalAnswerer boxes(KyMessageBox::Confirmed);
        QVERIFY(!importer.processCSVFile(path));
        QCOMPARE(boxes.titles, QStringList{ QStringLiteral("The import failed") });
        QVERIFY(boxes.texts.first().contains(QStringLiteral("nothing was imported")));
        QCOMPARE(completed.size(), 0);
        QVERIFY(counts(db) == before);   // one transaction: the projects and the first task went too
    }

    void unreadableValuesAreLeftOutAndNamed()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        QTemporaryDir dir;
        // Three values fail: a word as start date, a day that February does not have, and a
        // duration that is no number. The empty fields do not count as unreadable.
        const QString path = writeFile(dir, QStringLiteral("t.csv"), QByteArray(kHeader) +
            "1.1,Action,Odd dates,,,someday,2011-02-30,,xyz,,\n");
        KyImportManager importer;
        ModalAnswerer boxes(KyMessageBox::Confirmed);
        // Unreadable values do not fail the import. It returns true, stores the task with nulls in
        // their place, and lists them in one box.
        QVERIFY(importer.processCSVFile(path));
        QCOMPARE(importer.skippedValues().size(), 3);
        QCOMPARE(boxes.titles, QStringList{ QStringLiteral("Some values could not be read") });
        QVERIFY(boxes.texts.first().contains(QStringLiteral("\"someday\"")));
        QVERIFY(boxes.texts.first().contains(QStringLiteral("\"xyz\"")));
        const QVariantList row = itemRow(db, QStringLiteral("Odd dates"));
        QVERIFY(row.at(3).isNull());
        QVERIFY(row.at(4).isNull());
        QVERIFY(row.at(6).isNull());
    }

    void recordHelpers()
    {
        KyImportManager importer;
        // Nine characters: the quoted comma is at 4, the line feed at 7 and the last letter at 8.
        QString text = QStringLiteral("a,\"b,c\"\nd");
        int position = 0;
        QCOMPARE(importer.processCSVRecord(&text, &position), QStringList({ "a", "b,c" }));
        // The position moves past the line feed to the start of the next record. The caller keeps
        // it between calls, and each call goes on from there.
        QCOMPARE(position, 8);
        QCOMPARE(importer.processCSVRecord(&text, &position), QStringList({ "d" }));
        QCOMPARE(position, 9);
        // At the end of the text the record is empty, which is how a loop over the records can
        // tell that it is done.
        QVERIFY(importer.processCSVRecord(&text, &position).isEmpty());
        QCOMPARE(KyImportManager::round(1.5f, 2), 1.5f);
        QCOMPARE(KyImportManager::round(0.3333333f, 2), 0.33f);
        QCOMPARE(KyImportManager::round(0.1666667f, 2), 0.17f);
        // 0.125 is exact in binary and lies halfway between the two results, so this fixes the
        // direction: halves go up to 0.13, not to the even 0.12.
        QCOMPARE(KyImportManager::round(0.125f, 2), 0.13f);
    }

    void addressCardBecomesContext_data() { TestDatabase::addDriverColumn(); }
    void addressCardBecomesContext()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, "context People  uid=CP");
        // Emptied after the fixture, so that the log compared below holds just what the card
        // wrote.
        TestSql::clearChangeLog(db);
        KyImportManager importer;
        // The lines end in carriage return and line feed as in real cards. The address has its
        // fixed order of seven parts, of which street, city, postcode and country are filled, and
        // its line carries the group prefix "item1.". Of the organisation only the part before the
        // semicolon is kept.
        const QString card = QStringLiteral(
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna O'Neill\r\nORG:Calverin;Sales\r\n"
            "EMAIL;type=INTERNET;type=pref:anna@example.org\r\nTEL;type=CELL;type=pref:+49 170 1\r\n"
            "item1.ADR;type=HOME;type=pref:;;Lindenweg 5;Berlin;;10115;Germany\r\nEND:VCARD\r\n");
        QVERIFY2(importer.addVCFDropAtContextUID(card, QStringLiteral("CP")), qPrintable(importer.errorText()));
        const QVariantList row = TestSql::row(db,
            QStringLiteral("select uid, subject, adr_acronym, adr_email, adr_phone, adr_company, location_street, "
                           "location_city, location_zip, location_country, super_uid from nucontexts "
                           "where subject = ?"), { QStringLiteral("Anna O'Neill") });
        QCOMPARE(row.size(), 11);
        QCOMPARE(row.mid(1).size(), 10);
        QStringList values;
        // The uid is new in each run, so it is left out of the comparison and used for the log
        // entry instead.
        for (const QVariant& value : row.mid(1))
            values << value.toString();
        // The full name fills two columns, the subject and adr_acronym.
        QCOMPARE(values, QStringList({ "Anna O'Neill", "Anna O'Neill", "anna@example.org", "+49 170 1", "Calverin",
                                       "Lindenweg 5", "Berlin", "10115", "Germany", "CP" }));
        QCOMPARE(TestSql::changeLog(db),
                 QStringList{ TestSql::logEntry("INSERT", "nucontexts", row.first().toString()) });

        // Without a parent the context stands at the top.
        QVERIFY(importer.addVCFDropAtContextUID(QStringLiteral("FN:Top\n"), QString()));
        QVERIFY(TestSql::value(db, QStringLiteral("select super_uid from nucontexts where subject = 'Top'"))
                    .isNull());
    }

    void addressCardsCardByCardAndFailures_data() { TestDatabase::addDriverColumn(); }
    void addressCardsCardByCardAndFailures()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        const int before = count(db, "nucontexts");
        KyImportManager importer;
        // The second card has no e-mail and its address stops after the street. The first card's
        // e-mail must not carry over to it, and the short address must still be read.
        const QString two = QStringLiteral("BEGIN:VCARD\nFN:One\nEMAIL;type=pref:one@example.org\nEND:VCARD\n"
                                           "BEGIN:VCARD\nFN:Two\nitem1.ADR;type=pref:;;Short St\nEND:VCARD\n");
        QVERIFY(importer.addVCFDropAtContextUID(two, QString()));
        QCOMPARE(count(db, "nucontexts"), before + 2);
        QCOMPARE(TestSql::value(db, QStringLiteral("select adr_email from nucontexts where subject = 'Two'"))
                     .toString(), QString());
        QCOMPARE(TestSql::value(db, QStringLiteral("select location_street from nucontexts where subject = 'Two'"))
                     .toString(), QStringLiteral("Short St"));

        // No card: nothing written, false.
        QVERIFY(!importer.addVCFDropAtContextUID(QStringLiteral("just some text"), QString()));
        QVERIFY(!importer.errorText().isEmpty());
        QCOMPARE(count(db, "nucontexts"), before + 2);

        // The database refuses: false, and not even the first card stays.
        QVERIFY(TestSql::refuseWrites(db, QStringLiteral("nusynclog")));
        QVERIFY(!importer.addVCFDropAtContextUID(two, QString()));
        QVERIFY(importer.errorText().contains(QStringLiteral("could not be stored")));
        QCOMPARE(count(db, "nucontexts"), before + 2);
    }
};

MERIVON_TEST_MAIN(TestKyImportManager)
#include "tst_kyimportmanager.moc"
