/*
 * Checks CSV import at two levels. At the lower one, KyCsvRecordReader::readRecord cuts one record
 * at a given position and moves that position to the next record. At the upper one,
 * KyCsvExportReader::read takes a whole export, accepts or refuses its header, and then offers
 * tasks, project names, context names and a record count. Most of the upper tests put rows
 * straight after a shared header, so that header must end in a line break.
 */
#include "output/kycsvexportreader.h"
#include "output/kycsvrecordreader.h"
#include "testenvironment.h"

namespace {
// Eleven columns. The header rows below show that the first five names and the total count matter,
// while the other six names are free.
const char* const kHeader =
    "Task ID,Type,Task,Project,Context,Start Date,Due Date,Completion Date,Duration,Flagged,Notes\n";

QStringList names(const QList<KyCsvExportReader::Task>& tasks)
{
    QStringList out;
    for (const KyCsvExportReader::Task& task : tasks)
        out << task.name;
    return out;
}
} // namespace

class TestKyCsvExportReader : public QObject
{
    Q_OBJECT

private slots:
    void records_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        // The offset just past the record's line end, or the text length when no line end follows.
        // In "a,b,c\nd" the line break is at 5, so the next record starts at 6.
        QTest::addColumn<int>("next");
        QTest::newRow("plain") << "a,b,c\nd" << QStringList{ "a", "b", "c" } << 6;
        QTest::newRow("empty fields") << ",,\n" << QStringList{ "", "", "" } << 3;
        QTest::newRow("quoted comma and line break") << "\"x, y\nz\",b\nc" << QStringList{ "x, y\nz", "b" } << 11;
        // A doubled quote gives one quote character and leaves quoting on, so the comma after "hi"
        // stays in the field. The record runs to the end of the text, 18 characters.
        QTest::newRow("doubled quotes keep quoting on")
            << "\"say \"\"hi\"\", ok\",b" << QStringList{ "say \"hi\", ok", "b" } << 18;
        // Two quotes with nothing between them give one quote character, not an empty field, and
        // the comma after them still separates.
        QTest::newRow("two quotes alone") << "\"\",x" << QStringList{ "\"", "x" } << 4;
        QTest::newRow("no final line end") << "a,b" << QStringList{ "a", "b" } << 3;
        QTest::newRow("carriage return and line feed") << "a,b\r\nc" << QStringList{ "a", "b" } << 5;
        QTest::newRow("lone carriage return is text") << "a\rb\n" << QStringList{ "a\rb" } << 4;
        // A form feed ends a record just as a line feed does: it is at 3, so the next record
        // starts at 4.
        QTest::newRow("form feed") << "a,b\fc" << QStringList{ "a", "b" } << 4;
        QTest::newRow("open quote runs to the end") << "\"abc\nd,e" << QStringList{ "abc\nd,e" } << 8;
        // A blank line is a record with one empty field, which keeps it distinct from the empty
        // list returned at the end of the text.
        QTest::newRow("blank line") << "\nx" << QStringList{ "" } << 1;
    }
    void records()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        QFETCH(int, next);
        qsizetype position = 0;
        QCOMPARE(KyCsvRecordReader::readRecord(text, &position), fields);
        QCOMPARE(position, qsizetype(next));
    }

    void endOfText()
    {
        // Position 3 is the length of "a,b", so there is nothing left to read and the position
        // must stay put. A negative position also gives an empty list.
        qsizetype position = 3;
        QVERIFY(KyCsvRecordReader::readRecord(QStringLiteral("a,b"), &position).isEmpty());
        QCOMPARE(position, qsizetype(3));
        position = -4;
        QVERIFY(KyCsvRecordReader::readRecord(QStringLiteral("a,b"), &position).isEmpty());
    }

    void header_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("recognised");
        QTest::newRow("eleven") << QString::fromLatin1(kHeader) << true;
        QTest::newRow("other names after the fifth")
            << "Task ID,Type,Task,Project,Context,a,b,c,d,e,f\n" << true;
        QTest::newRow("with byte order mark") << QChar(0xFEFF) + QString::fromLatin1(kHeader) << true;
        QTest::newRow("windows line ends") << "Task ID,Type,Task,Project,Context,a,b,c,d,e,f\r\n" << true;
        QTest::newRow("ten") << "Task ID,Type,Task,Project,Context,a,b,c,d,e\n" << false;
        QTest::newRow("twelve") << "Task ID,Type,Task,Project,Context,a,b,c,d,e,f,g\n" << false;
        QTest::newRow("lower case") << "task id,Type,Task,Project,Context,a,b,c,d,e,f\n" << false;
        QTest::newRow("empty file") << QString() << false;
        QTest::newRow("another export") << "Name,Due,Notes\nBuy milk,,\n" << false;
    }
    void header()
    {
        QFETCH(QString, header);
        QFETCH(bool, recognised);
        KyCsvExportReader reader;
        QCOMPARE(reader.read(header), recognised);
        QCOMPARE(reader.errorText().isEmpty(), recognised);
        if (!recognised)
            QVERIFY(reader.errorText().contains(QStringLiteral("Task ID, Type, Task, Project, Context")));
        // Holds for accepted headers too, since a header with no rows after it is a valid export
        // without tasks.
        QVERIFY(reader.tasks().isEmpty());
    }

    void outlineNesting()
    {
        const QString text = QString::fromLatin1(kHeader) + QStringLiteral(
            "1,Project,Garden,Garden,,,,,,,\n"
            "1.1,Action,Cut hedge,Garden,Outside,,,,,,\n"
            "1.1.1,Action,Sharpen shears,Garden,Shed,,,,,,\n"
            "1.1.1.1,action,Find stone,Garden,,,,,,,\n"
            "1.2,Action,Plant tulips,Garden,Outside,,,,,,\n"
            "10,Action,Top level,,,,,,,,\n"
            "10.1,Action,Under ten,,,,,,,,\n"
            "2,Project,House,House,,,,,,,\n"
            "2.1,Action,First,House,,,,,,,\n"
            "2.1,Action,Second,House,,,,,,,\n"
            "2.1.1,Action,Under second,House,,,,,,,\n"
            "3.1.1,Action,Orphan,House,,,,,,,\n");
        KyCsvExportReader reader;
        QVERIFY(reader.read(text));
        const QList<KyCsvExportReader::Task>& tasks = reader.tasks();
        QCOMPARE(names(tasks), QStringList({ "Cut hedge", "Sharpen shears", "Find stone", "Plant tulips", "Top level",
                                             "Under ten", "First", "Second", "Under second", "Orphan" }));
        // Each entry is an index into the task list, with -1 for no parent task. "1.1" gets -1
        // because "1" is a project, "10.1" finds "10" at 4, "2.1.1" takes the later of the two
        // "2.1" rows at 7, and "3.1.1" gets -1 because no "3.1" exists.
        const QList<int> parents{ -1, 0, 1, -1, -1, 4, -1, -1, 7, -1 };
        for (int i = 0; i < tasks.size(); ++i)
            QCOMPARE(tasks.at(i).parent, parents.at(i));
        // Names are listed once each, in order of first appearance.
        QCOMPARE(reader.projectNames(), QStringList({ "Garden", "House" }));
        QCOMPARE(reader.contextNames(), QStringList({ "Outside", "Shed" }));
        // Ten tasks and two projects: project rows count as records but do not become tasks.
        QCOMPARE(reader.recordCount(), 12);
    }

    void values()
    {
        const QString text = QString::fromLatin1(kHeader) + QStringLiteral(
            "1.1,Action,O'Brien's \"plan\",Work,work,2011-06-08,2011-06-09 17:00,,90m,1,\"  Line one\nline two  \"\n"
            "1.2,Action,Flag zero,Work,Work,,,2011-06-01,5,0,\n"
            "1.3,Action,Flag text,,,,,,,yes,\n"
            "1.4,Action\n"
            "\n\n"
            "1.5,Action,After blank lines,,,,,,,2,\n");
        KyCsvExportReader reader;
        QVERIFY(reader.read(text));
        const QList<KyCsvExportReader::Task>& tasks = reader.tasks();
        QCOMPARE(tasks.size(), 5);
        const KyCsvExportReader::Task& first = tasks.at(0);
        QCOMPARE(first.name, QStringLiteral("O'Brien's plan"));   // quotes inside a field switch quoting
        QCOMPARE(first.project, QStringLiteral("Work"));
        QCOMPARE(first.context, QStringLiteral("work"));
        QCOMPARE(first.start, QStringLiteral("2011-06-08"));
        QCOMPARE(first.due, QStringLiteral("2011-06-09 17:00"));
        QVERIFY(first.completed.isEmpty());
        QCOMPARE(first.duration, QStringLiteral("90m"));
        QVERIFY(first.flagged);
        QCOMPARE(first.note, QStringLiteral("  Line one\nline two  "));   // as written
        QVERIFY(!tasks.at(1).flagged);
        QCOMPARE(tasks.at(1).completed, QStringLiteral("2011-06-01"));
        // Of the flag values tried, 1 and 2 set the flag, while 0, the word "yes" and a missing
        // field's neighbour cases do not count as set.
        QVERIFY(!tasks.at(2).flagged);
        QVERIFY(tasks.at(2).project.isEmpty());
        QVERIFY(tasks.at(3).name.isEmpty());      // a record of two fields
        QVERIFY(tasks.at(4).flagged);
        // Names differing in letter case are distinct.
        QCOMPARE(reader.contextNames(), QStringList({ "work", "Work" }));
        // The two blank lines are skipped and not counted, while the short record "1.4,Action" is
        // counted and becomes a task with an empty name.
        QCOMPARE(reader.recordCount(), 5);
    }
};

MERIVON_TEST_MAIN(TestKyCsvExportReader)
#include "tst_kycsvexportreader.moc"
