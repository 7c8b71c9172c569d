// TEST_TIMEOUT: 300
#include "testdatabase.h"
#include "testenvironment.h"
#include "fixturetree.h"
#include "modelundertest.h"
#include "otherconnection.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "storage/kyclock.h"
#include "storage/kydberrornotifier.h"
#include "storage/kywritebatch.h"
#include "storage/kysqlrunner.h"

#include <QScopeGuard>
#include <QSignalSpy>

namespace {

// Statements sent through here bypass the model, which is how the tests change rows without its
// knowledge. The values fill the ? marks in order. The result has to be checked, since a setup
// statement that failed would leave the later checks meaningless.
bool exec(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    return TestSql::exec(db, sql, values);
}

QVariant value(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    return TestSql::value(db, sql, values);
}

// The tests compare the whole list, so an extra log row fails them just as a missing one does.
// They also count on writeTree() leaving no log rows, because the log is expected to be empty
// straight after a fixture is written.
QStringList changeLog(QSqlDatabase db)
{
    return TestSql::changeLog(db);
}

QString logEntry(const QString& type, const QString& table, const QString& uid)
{
    return TestSql::logEntry(type, table, uid);
}

// The reason for a failure is printed here because the QVERIFY around the call would show just the
// failed expression.
bool writeTree(QSqlDatabase db, const QString& text)
{
    QString error;
    if (FixtureTree::write(db, text, &error))
        return true;
    qWarning("%s", qPrintable(error));
    return false;
}

} // namespace

// Writes of the task model that must fail, say why and leave rows, log and tree as they were.
class TestTaskWriteFaults : public QObject
{
    Q_OBJECT

private:
    // A chain of tasks C0 <- C1 <- ... <- C(depth-1), each the sub-task of the one before.
    static bool insertChain(QSqlDatabase db, int depth)
    {
        // For depth 3 this gives C0 without a parent, C1 with parent=C0 and C2 with parent=C1.
        // Each parent is thus named on a line before its sub-task.
        QString text = QStringLiteral("project P\n");
        for (int i = 0; i < depth; ++i)
            text += i ? QStringLiteral("task c  uid=C%1 project=P parent=C%2\n").arg(i).arg(i - 1)
                      : QStringLiteral("task c  uid=C0 project=P\n");
        return writeTree(db, text);
    }

    // The uids run from C(first) to C(depth-1), top down, in the order the walk is expected to
    // return them: chainBelow(2998, 3000) is C2998, C2999. The first one is included, so the tasks
    // below Cn are chainBelow(n + 1, depth).
    static QStringList chainBelow(int first, int depth)
    {
        QStringList uids;
        for (int i = first; i < depth; ++i)
            uids << QStringLiteral("C%1").arg(i);
        return uids;
    }

private slots:
    // Qt Test runs this before each data row, not just once per test function, so a row for one
    // driver cannot pass settings or a clock reading on to the next.
    void init()
    {
        TestEnvironment::clearSettings();
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 3, 10), QTime(14, 30), Qt::UTC));
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    // Another instance deleted the task: the edit fails, logs nothing, is announced, and the row
    // keeps showing what it showed.
    void editOfVanishedTaskFails_data() { TestDatabase::addDriverColumn(); }
    void editOfVanishedTaskFails()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(writeTree(db, QStringLiteral("project P\n  task Before  uid=T\n")));
        // The model has to be built before the row is deleted, so that it still holds a task the
        // database no longer has. The row count confirms that the task was really loaded.
        ModelUnderTest m(db, QStringLiteral("P"));
        QCOMPARE(m->rowCount(), 1);
        QVERIFY(exec(db, QStringLiteral("delete from nuitems where uid='T'")));

        // Both spies are created after the setup, so they count just what the edits below cause.
        // The notifier is a shared instance; a spy created earlier would also pick up
        // announcements made during setup.
        QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        QSignalSpy changed(m.model.get(), &QAbstractItemModel::dataChanged);
        const QModelIndex name = m->index(0, KyTaskColumns::ColName);
        QVERIFY(!m->setData(name, QStringLiteral("After")));
        // Read through the same index after the refused edit, this shows that the new name was
        // neither kept in memory nor announced by dataChanged.
        QCOMPARE(name.data().toString(), QStringLiteral("Before"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(changeLog(db), QStringList());
        QCOMPARE(failed.count(), 1);
        QVERIFY(!failed.first().first().toString().isEmpty());

        // The same for the other single-task changes that must find their row.
        QVERIFY(!m->setReviewDateForUID(QDateTime(QDate(2026, 4, 1), QTime(9, 0), Qt::UTC), QStringLiteral("T")));
        QVERIFY(!m->moveNuItemToNuProject(QStringLiteral("T"), QStringLiteral("GLOBAL DELETED")));
        // The parent is empty here, so the one task that can be missing is T itself.
        QVERIFY(!m->setSuperUIDForUID(QString(), QStringLiteral("T")));
        QCOMPARE(changeLog(db), QStringList());
        // One announcement for the refused name and one for each of the three calls above: 1 + 3 =
        // 4.
        QCOMPARE(failed.count(), 4);

        // A task that is there is still edited and logged once.
        QVERIFY(writeTree(db, QStringLiteral("task Other  uid=U project=P\n")));
        // U was inserted by SQL behind the model's back, so the model must reload before it can
        // find the task. The row is then looked up by uid, which keeps the check free of any
        // assumption about its position.
        m->reloadItems();
        QVERIFY(m->setData(m->index(m->indexForUID(QStringLiteral("U")).row(), KyTaskColumns::ColName),
                           QStringLiteral("Renamed")));
        QCOMPARE(changeLog(db), QStringList({ logEntry("UPDATE", "nuitems", "U") }));
    }

    // Another instance deleted the task and emptied its Trash while this one still shows it:
    // completing, reopening, deleting or restoring it fails, says so once and logs nothing.
    void changeOfVanishedTaskFails_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("task");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toLatin1();
            // The task named in each row is in the state its change starts from: an open task to
            // complete or delete, a completed one to reopen, a deleted one to restore. Otherwise a
            // change could end for some reason other than the vanished row.
            QTest::newRow(d + " complete") << driver << QStringLiteral("complete") << QStringLiteral("Open");
            QTest::newRow(d + " reopen") << driver << QStringLiteral("reopen") << QStringLiteral("Done");
            QTest::newRow(d + " delete") << driver << QStringLiteral("delete") << QStringLiteral("Open");
            QTest::newRow(d + " restore") << driver << QStringLiteral("restore") << QStringLiteral("Gone");
            // The title says "delete rows" but the value is "remove rows". It is the value that
            // the test compares, and it reaches removeRows() through the final else.
            QTest::newRow(d + " delete rows") << driver << QStringLiteral("remove rows") << QStringLiteral("Open");
        }
    }
    void changeOfVanishedTaskFails()
    {
        QFETCH(QString, driver);
        QFETCH(QString, change);
        QFETCH(QString, task);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        // Tasks written without uid= are addressed by their names below, so "Open" in a data row
        // serves as the uid too. Kept is never deleted and serves for the check at the end.
        QVERIFY(writeTree(db, QStringLiteral("project P\n  task Open\n  task Done  completed\n"
                                             "  task Gone  deleted\n  task Kept\n")));
        ModelUnderTest m(db, QStringLiteral("P"));
        // The delete goes through a second connection, as it would from another running program.
        // The model's own connection takes no part in it and the model still lists the task.
        const OtherConnection otherProgram(tdb, QStringLiteral("OTHER"));
        QVERIFY2(otherProgram.isOpen(), qPrintable(otherProgram.errorText()));
        QSqlDatabase other = otherProgram.db();
        QVERIFY(exec(other, QStringLiteral("delete from nuitems where uid=?"), { task }));

        QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        // Starting from true means that the check below passes just when the chosen call itself
        // returned false.
        bool ok = true;
        // Four of the changes take the uid. removeRows() takes a row number, which can still be
        // looked up because the model has not been reloaded since the delete.
        if (change == QLatin1String("complete"))
            ok = m->checkAndMarkAsCompleted(task);
        else if (change == QLatin1String("reopen"))
            ok = m->uncompleteItem(task);
        else if (change == QLatin1String("delete"))
            ok = m->checkAndMarkAsDeleted(task);
        else if (change == QLatin1String("restore"))
            ok = m->undeleteItem(task);
        else
            ok = m->removeRows(m->indexForUID(task).row(), 1, QModelIndex());
        QVERIFY(!ok);
        QCOMPARE(failed.count(), 1);
        // The wording is checked as well as the count, so that a failure for another reason, such
        // as a faulty statement, does not pass for the expected one.
        QVERIFY2(failed.first().first().toString().contains(QStringLiteral("deleted meanwhile")),
                 qPrintable(failed.first().first().toString()));
        // The log is read through both connections. A row left in an unfinished transaction would
        // show on the model's connection alone, a committed one on both.
        QCOMPARE(changeLog(db), QStringList());
        QCOMPARE(changeLog(other), QStringList());
        // An invalid value means that no such row was found: the refused change must not have
        // brought the deleted task back.
        QVERIFY(!value(other, QStringLiteral("select uid from nuitems where uid=?"), { task }).isValid());
        // A row the refused change took along stays shown.
        if (change == QLatin1String("remove rows"))
            QVERIFY(m->indexForUID(task).isValid());

        // The other task, which is still there, changes as asked, with one log row.
        QVERIFY(m->checkAndMarkAsCompleted(QStringLiteral("Kept")));
        // Reading through the other connection shows that the change was committed, and that the
        // refusal before it left no transaction open that would hold it back.
        QCOMPARE(changeLog(other), QStringList({ logEntry("UPDATE", "nuitems", "Kept") }));
        QCOMPARE(failed.count(), 1);
    }

    // Completing a completed task or deleting a deleted one is a quiet success: nothing is
    // written, logged or announced, and the stored values stay as they were. (Reopening and
    // restoring run and log whatever the task's state, as before.)
    void changeAlreadyMadeIsQuiet_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("task");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toLatin1();
            QTest::newRow(d + " complete completed") << driver << QStringLiteral("complete") << QStringLiteral("Done");
            QTest::newRow(d + " delete deleted") << driver << QStringLiteral("delete") << QStringLiteral("Gone");
        }
    }
    void changeAlreadyMadeIsQuiet()
    {
        QFETCH(QString, driver);
        QFETCH(QString, change);
        QFETCH(QString, task);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        // The deletion date 2026-02-01 differs from the fixed clock's 2026-03-10. If deleting Gone
        // again wrote a new date, the comparison at the end would show it.
        QVERIFY(writeTree(db, QStringLiteral("project P\n  task Open\n  task Done  completed\n"
                                             "  task Gone  deleted deleted_dt=2026-02-01\n")));
        ModelUnderTest m(db, QStringLiteral("P"));
        const QString columns = QStringLiteral("select completed_dt, deleted_flag, deleted_dt from nuitems where uid=?");
        const QVariantList before = TestSql::row(db, columns, { task });
        // Three values mean that the task was found. Without this check, two empty results before
        // and after would compare as equal and prove nothing.
        QCOMPARE(before.size(), 3);

        QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        const bool ok = change == QLatin1String("complete") ? m->checkAndMarkAsCompleted(task)
                                                            : m->checkAndMarkAsDeleted(task);
        // Success with no announcement and no log row sets this case apart from a vanished task,
        // where the same calls return false and announce it.
        QVERIFY(ok);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(changeLog(db), QStringList());
        QCOMPARE(TestSql::row(db, columns, { task }), before);
    }

    // A context is assigned only while both the task and the context are there: otherwise the
    // assignment fails, says so, and no link row (which sync partners would receive) is written.
    void contextLinkNeedsTaskAndContext_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("vanished");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toLatin1();
            QTest::newRow(d + " task deleted meanwhile") << driver << QStringLiteral("task");
            QTest::newRow(d + " context deleted meanwhile") << driver << QStringLiteral("context");
        }
    }
    void contextLinkNeedsTaskAndContext()
    {
        QFETCH(QString, driver);
        QFETCH(QString, vanished);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        // T and C are the pair that loses one half in each data row. U and O are touched by
        // neither delete, so they can show afterwards that linking still works on the same model.
        QVERIFY(writeTree(db, QStringLiteral("project P\n  task T\n  task U\ncontext Home  uid=C\n"
                                             "context Office  uid=O\n")));
        ModelUnderTest m(db, QStringLiteral("P"));
        const OtherConnection otherProgram(tdb, QStringLiteral("OTHER"));
        QVERIFY2(otherProgram.isOpen(), qPrintable(otherProgram.errorText()));
        QSqlDatabase other = otherProgram.db();
        // Just one of the two rows is removed in each case, so a check that looked at the task
        // alone or at the context alone would let one of the data rows through.
        if (vanished == QLatin1String("task"))
            QVERIFY(exec(other, QStringLiteral("delete from nuitems where uid='T'")));
        else
            QVERIFY(exec(other, QStringLiteral("delete from nucontexts where uid='C'")));

        QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        QVERIFY(!m->addContextToUID(QStringLiteral("C"), QStringLiteral("T"), QString()));
        QCOMPARE(failed.count(), 1);
        QVERIFY2(failed.first().first().toString().contains(QStringLiteral("deleted meanwhile")),
                 qPrintable(failed.first().first().toString()));
        // The fixture holds no task links, so counting the whole table is enough: a link written
        // for any pair would make this 1.
        QCOMPARE(value(other, QStringLiteral("select count(*) from nuitemcontext")).toInt(), 0);
        QCOMPARE(changeLog(other), QStringList());

        // Between a task and a context that are both there the link is written and logged.
        QVERIFY(m->addContextToUID(QStringLiteral("O"), QStringLiteral("U"), QString()));
        // The uid of the new link is not known beforehand, so it is read back here to build the
        // log entry expected below. Finding it through the other connection also shows that the
        // link was committed.
        const QString link = value(other, QStringLiteral("select uid from nuitemcontext where itemuid='U' "
                                                         "and contextuid='O'")).toString();
        QVERIFY(!link.isEmpty());
        QCOMPARE(changeLog(other), QStringList({ logEntry("INSERT", "nuitemcontext", link) }));
        QCOMPARE(failed.count(), 1);
    }

    // A project's default context, or a template's context, that another instance removed is
    // left out of a new task's links; the task itself is made.
    void vanishedContextIsNotCopiedToNewTask_data() { TestDatabase::addDriverColumn(); }
    void vanishedContextIsNotCopiedToNewTask()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        // The links indented under the project are its default contexts, those under Template
        // belong to that task. Both lists hold C and D, so once C is gone each way of making a
        // task should leave D alone.
        QVERIFY(writeTree(db, QStringLiteral("project P\n  link C\n  link D\n  task Template  uid=T\n    link C\n"
                                             "    link D\ncontext Gone  uid=C\ncontext Kept  uid=D\n")));
        ModelUnderTest m(db, QStringLiteral("P"));
        const OtherConnection otherProgram(tdb, QStringLiteral("OTHER"));
        QVERIFY2(otherProgram.isOpen(), qPrintable(otherProgram.errorText()));
        QVERIFY(exec(otherProgram.db(), QStringLiteral("delete from nucontexts where uid='C'")));

        QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        // The call returns the uid of the new task, or an empty string if none was made. The uid
        // is needed to read that task's links below.
        const QString made = m->appendRowAsSibling(1, QModelIndex(), 0, QStringLiteral("New"), QString(), QString(),
                                                   QString(), true);
        QVERIFY(!made.isEmpty());
        QCOMPARE(TestSql::column(db, QStringLiteral("select contextuid from nuitemcontext where itemuid=?"), { made }),
                 QStringList({ QStringLiteral("D") }));
        // The index is fetched after New was added, because a plain QModelIndex is not meant to be
        // kept across inserted rows.
        const QModelIndex templateRow = m->indexForUID(QStringLiteral("T"));
        QVERIFY(templateRow.isValid());
        QVERIFY(m->appendRowAsSiblingUsingTemplate(templateRow.row(), templateRow, QStringLiteral("T")));
        // The copy carries the template's name, and its uid is not known here, so it is found as
        // the task called Template that is not T.
        const QString copy = value(db, QStringLiteral("select uid from nuitems where name='Template' and uid <> 'T'"))
                                 .toString();
        QVERIFY(!copy.isEmpty());
        QCOMPARE(TestSql::column(db, QStringLiteral("select contextuid from nuitemcontext where itemuid=?"), { copy }),
                 QStringList({ QStringLiteral("D") }));
        // Leaving out a vanished context counts as a normal outcome: neither of the two new tasks
        // may cause an announcement.
        QCOMPARE(failed.count(), 0);
    }

    // Text that would not read back as written is refused before it reaches the database.
    void unstorableTextIsRefused_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        // QString holds UTF-16 units. 0xD800 followed by 0xDC00 would form one valid character,
        // U+10000, but either unit alone stands for no character and has no valid UTF-8 form.
        // U+FFFE and U+FFFF are single units that Unicode sets aside as noncharacters.
        const QString high = QString(QChar(0xD800));
        const QString low = QString(QChar(0xDC00));
        const QString fffe = QString(QChar(0xFFFE));
        const QString ffff = QString(QChar(0xFFFF));
        for (const QString driver : { QStringLiteral("sqlite"), QStringLiteral("postgres") }) {
            const QByteArray d = driver.toLatin1();
            // The high surrogate is followed by "b" instead of a low surrogate, so the fault sits
            // in the middle of otherwise plain text. The other rows have it at the end or as the
            // whole text.
            QTest::newRow(d + " title, lone high surrogate") << driver << int(KyTaskColumns::ColName)
                                                             << QStringLiteral("a") + high + QStringLiteral("b");
            QTest::newRow(d + " title, lone low surrogate") << driver << int(KyTaskColumns::ColName) << low;
            QTest::newRow(d + " comment, U+FFFE") << driver << int(KyTaskColumns::ColComment)
                                                  << QStringLiteral("note ") + fffe;
            QTest::newRow(d + " comment, U+FFFF") << driver << int(KyTaskColumns::ColComment) << ffff;
        }
    }
    void unstorableTextIsRefused()
    {
        QFETCH(QString, driver);
        QFETCH(int, column);
        QFETCH(QString, text);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(writeTree(db, QStringLiteral("project P\n  task Title  uid=T comment=Note\n")));
        ModelUnderTest m(db, QStringLiteral("P"));
        const QModelIndex cell = m->index(0, column);
        // The old value must not be empty, or "unchanged" could not be told from "never loaded" in
        // the comparisons below.
        const QVariant shown = cell.data();
        QVERIFY(!shown.toString().isEmpty());
        // The data row gives a column of the model. The field name is needed for the select below,
        // where it is put in as text because SQL cannot bind a column name to a ? mark.
        const QString field = ActionModel::getFieldNameFromColumn(column);

        QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        QSignalSpy changed(m.model.get(), &QAbstractItemModel::dataChanged);
        QVERIFY(!m->setData(cell, text));
        QCOMPARE(cell.data(), shown);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(failed.count(), 1);
        QVERIFY(failed.first().first().toString().contains(QStringLiteral("cannot be stored")));
        // The stored value is compared with what the cell showed before the edit, so the database
        // and the model must both still hold the old text.
        QCOMPARE(value(db, QStringLiteral("select %1 from nuitems where uid='T'").arg(field)), shown);
        QCOMPARE(changeLog(db), QStringList());

        // A new task with such a name is not made either.
        QCOMPARE(m->appendRowAsSibling(1, QModelIndex(), 0, text, QString(), QString(), QString(), true), QString());
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(value(db, QStringLiteral("select count(*) from nuitems")).toInt(), 1);
        QCOMPARE(changeLog(db), QStringList());
    }

    // The database refuses the attachment row: the caller learns why.
    void refusedAttachmentRowSaysWhy_data() { TestDatabase::addDriverColumn(); }
    void refusedAttachmentRowSaysWhy()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(writeTree(db, QStringLiteral("task Task  uid=T project='GLOBAL INBOX'\n")));
        ModelUnderTest m(db, QStringLiteral("GLOBAL INBOX"));
        // This attachment is stored while the table still exists. It shows that the error text is
        // empty after a success, and it accounts for the single log row expected at the end.
        QVERIFY(m->addAttachmentToUID(QStringLiteral("https://example.org/a"), QStringLiteral("T")));
        QVERIFY(m->attachmentErrorText().isEmpty());

        // The file really exists and is closed before use, so that attaching it can fail because
        // of the database and not because of an unreadable path.
        const QString path = TestEnvironment::instance()->makeFolder(QStringLiteral("att")) + QStringLiteral("/a.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("abc") == 3);
        file.close();

        // With the table gone, storing an attachment row must fail, and the database's message
        // names the table. That is why the error text is searched for it below.
        QVERIFY(exec(db, QStringLiteral("drop table nuattachments")));
        QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        // A web link and a local file are both tried, since each kind must pass on the database's
        // reason.
        for (const QString& link : { QStringLiteral("https://example.org/b"), QUrl::fromLocalFile(path).toString() }) {
            QVERIFY(!m->addAttachmentToUID(link, QStringLiteral("T")));
            QVERIFY2(m->attachmentErrorText().contains(QStringLiteral("nuattachments")),
                     qPrintable(m->attachmentErrorText()));
        }
        QCOMPARE(failed.count(), 2);
        // Only the stored attachment was logged.
        QCOMPARE(changeLog(db).size(), 1);
        // The uid that ends the entry is not known here, so just its beginning is compared.
        QVERIFY(changeLog(db).first().startsWith(QStringLiteral("INSERT nuattachments ")));
    }

    void unstorableAttachmentLinkIsRefused_data() { TestDatabase::addDriverColumn(); }
    void unstorableAttachmentLinkIsRefused()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(writeTree(db, QStringLiteral("task Task  uid=T project='GLOBAL INBOX'\n")));
        ModelUnderTest m(db, QStringLiteral("GLOBAL INBOX"));
        // The link is fine except for its last character, U+FFFF, so the refusal must come from
        // the text check and not from a malformed address.
        QVERIFY(!m->addAttachmentToUID(QStringLiteral("https://example.org/") + QChar(0xFFFF), QStringLiteral("T")));
        QVERIFY(m->attachmentErrorText().contains(QStringLiteral("cannot be stored")));
        QCOMPARE(m->getAttachmentCountForUID(QStringLiteral("T")), 0);
        QCOMPARE(changeLog(db), QStringList());
        // The next success clears the reason.
        QVERIFY(m->addAttachmentToUID(QStringLiteral("https://example.org/c"), QStringLiteral("T")));
        QVERIFY(m->attachmentErrorText().isEmpty());
    }

    // The walk below a task runs the same statements however deep the tree, and a stored cycle ends it.
    void subtaskWalkIsOneStatement_data() { TestDatabase::addDriverColumn(); }
    void subtaskWalkIsOneStatement()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        const int depth = 3000;
        QVERIFY(insertChain(db, depth));
        // S is a second sub-task of C0, stored after the whole chain. A depth-first walk therefore
        // reaches it last, after C2999.
        QVERIFY(writeTree(db, QStringLiteral("task s  uid=S project=P parent=C0\n")));
        // The model is opened on another project than P, so the chain's tasks are not in the list
        // it shows.
        ModelUnderTest m(db, QStringLiteral("GLOBAL INBOX"));

        // The counter is a running total, so each walk is measured as the difference between two
        // readings.
        quint64 before = KySqlRunner::statementCount();
        // The walk starts at C2997 and has two tasks below it, C2998 and C2999. The start itself
        // is not listed.
        QCOMPARE(m->getSubtasksUIDListForTaskUID(QStringLiteral("C%1").arg(depth - 3)),
                 chainBelow(depth - 2, depth));
        const quint64 shallow = KySqlRunner::statementCount() - before;
        // If nothing had been counted, the comparison with the long walk below would be 0 against
        // 0 and prove nothing.
        QVERIFY(shallow > 0);

        before = KySqlRunner::statementCount();
        // Below C0 lie C1 to C2999 and S, 3000 tasks in all. The number of statements must still
        // match that of the two-task walk; one query per level would need thousands.
        QCOMPARE(m->getSubtasksUIDListForTaskUID(QStringLiteral("C0")), chainBelow(1, depth) << QStringLiteral("S"));
        QCOMPARE(KySqlRunner::statementCount() - before, shallow);

        // The deepest task made the parent of the top one closes a cycle: refused, nothing written.
        QVERIFY(!m->setSuperUIDForUID(QStringLiteral("C%1").arg(depth - 1), QStringLiteral("C0")));
        QVERIFY(value(db, QStringLiteral("select super_uid from nuitems where uid='C0'")).isNull());
        QCOMPARE(changeLog(db), QStringList());

        // Such a cycle stored by a sync partner: every walk ends, no task is listed twice.
        QVERIFY(exec(db, QStringLiteral("update nuitems set super_uid=? where uid='C0'"),
                     { QStringLiteral("C%1").arg(depth - 1) }));
        // From C1500 the walk lists C1501 to C2999 (1499 tasks), follows the stored link to C0,
        // goes on to C1499 (1500 more) and adds S: 3000, the same number as depth. It stops on
        // coming back to C1500, which is not listed.
        const QStringList fromMiddle = m->getSubtasksUIDListForTaskUID(QStringLiteral("C1500"));
        QCOMPARE(fromMiddle.size(), depth);   // every other chain task and S
        QCOMPARE(fromMiddle.first(), QStringLiteral("C1501"));
        QVERIFY(!fromMiddle.contains(QStringLiteral("C1500")));
        // A set drops duplicates, so the size stays 3000 only if no uid was listed twice.
        QCOMPARE(QSet<QString>(fromMiddle.cbegin(), fromMiddle.cend()).size(), depth);
    }

    // One refused write inside a grouped command undoes the whole command.
    void refusedWriteUndoesItsBatch_data() { TestDatabase::addDriverColumn(); }
    void refusedWriteUndoesItsBatch()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(writeTree(db, QStringLiteral("project P\n  task T1\n  task T2\n")));
        ModelUnderTest m(db, QStringLiteral("P"));

        QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        {
            // A check that fails leaves no batch open for the next driver's row.
            KyWriteBatch batch(m->connection());
            // The batch is opened on the model's own connection, because the model's writes have
            // to fall inside it.
            QVERIFY(batch.isOpen());
            // This write succeeds within the batch. It is the one that the failure on the next
            // line has to undo.
            QVERIFY(m->checkAndMarkAsCompleted(QStringLiteral("T1")));
            QVERIFY(!m->moveNuItemToNuProject(QStringLiteral("gone"), QStringLiteral("P")));
            // The batch is lost already: what follows in it takes no effect and says so.
            QVERIFY(!m->checkAndMarkAsCompleted(QStringLiteral("T2")));
            QVERIFY(!batch.commit());
            QVERIFY(!batch.errorText().isEmpty());
        }
        // The move of the unknown task is the one announced failure. The refused change of T2 and
        // the failed commit that follow from it add none.
        QCOMPARE(failed.count(), 1);
        // Both tasks are open again, so T1's completion was taken back although that call had
        // returned true. A caller may rely on a grouped write only once commit() has succeeded.
        QCOMPARE(value(db, QStringLiteral("select count(*) from nuitems where completed_dt is null")).toInt(), 2);
        QCOMPARE(changeLog(db), QStringList());

        // A batch committed twice: the second is no success, and leaves the next batch unharmed.
        KyWriteBatch first(m->connection());
        QVERIFY(first.commit());
        QVERIFY(!first.commit());
        // The first batch object is still alive here and is destroyed after this one, as locals go
        // in reverse order. Having been committed, it must not disturb what is written in the
        // meantime.
        KyWriteBatch batch(m->connection());
        QVERIFY(batch.isOpen());
        QVERIFY(m->checkAndMarkAsCompleted(QStringLiteral("T1")));
        QVERIFY(batch.commit());
        QCOMPARE(changeLog(db), QStringList({ logEntry("UPDATE", "nuitems", "T1") }));
    }
};

// Q_OBJECT is used in a .cpp file, so the .moc include below must stay and must follow the class:
// it supplies the meta-object through which Qt Test finds the slots.
MERIVON_TEST_MAIN(TestTaskWriteFaults)
#include "tst_taskwritefaults.moc"
