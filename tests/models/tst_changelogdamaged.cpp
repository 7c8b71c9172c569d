// TEST_TIMEOUT: 300
// With the change-log table gone, no model write may take effect: a change
// that sync partners could never learn of is refused, announced, and the data
// stays as it was. Every write operation runs once on a sound database as
// well, to show it is a real write there.

#include "models/actionmodel.h"
#include "models/contextmodel.h"
#include "models/projectmodel.h"
#include "storage/kydberrornotifier.h"
#include "storage/kysqlrunner.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// Fixed uids let the operations below name their rows without searching. They are unique across
// the tables, and the ending tells the kind of row: p for projects, c for contexts, t for tasks, l
// for assignments, a for the attachment.
const QString kP1 = QStringLiteral("2026-01-05 10:00:00 001 +0000/fixture-p1");
const QString kP2 = QStringLiteral("2026-01-05 10:00:00 002 +0000/fixture-p2");
const QString kC1 = QStringLiteral("2026-01-05 10:00:01 +0000/fixture-c1");
const QString kC2 = QStringLiteral("2026-01-05 10:00:02 +0000/fixture-c2");
const QString kOpen = QStringLiteral("2026-01-05 10:00:00 010 +0000/fixture-t1");
const QString kDone = QStringLiteral("2026-01-05 10:00:00 011 +0000/fixture-t2");
const QString kTrashed = QStringLiteral("2026-01-05 10:00:00 012 +0000/fixture-t3");
const QString kOther = QStringLiteral("2026-01-05 10:00:00 013 +0000/fixture-t4");
const QString kLink = QStringLiteral("2026-01-05 10:00:00 020 +0000/fixture-l1");
const QString kProjectLink = QStringLiteral("2026-01-05 10:00:00 021 +0000/fixture-l2");
const QString kAttachment = QStringLiteral("2026-01-05 10:00:00 030 +0000/fixture-a1");

// The tables whose content must not change when a write is refused. The change log nusynclog is
// left out on purpose: it is renamed in half of the runs and counted separately in the others.
const char* const kDataTables[] = { "nuitems", "nuprojects", "nucontexts", "nuitemcontext",
                                    "nuprojectcontext", "nuattachments" };

// Two projects, two contexts, an open, a completed, a trashed and a second open
// task, a task and a project assignment, an attachment.
bool addFixtureRows(KySqlRunner& runner)
{
    // A completion date is what makes the second task a completed one; the trashed task is marked
    // by deleted_flag 1 instead.
    const QString done = QStringLiteral("2026-01-04 09:00:00 +0000");
    // Each entry carries its statement and the values for the question marks in the same order.
    // Projects, contexts and tasks come before the assignments and the attachment that refer to
    // them.
    const struct
    {
        const char* sql;
        QVariantList values;
    } rows[] = {
        { "insert into nuprojects (uid, name, type, deleted_flag) values (?, ?, 'P', 0)", { kP1, QStringLiteral("Home") } },
        { "insert into nuprojects (uid, name, type, deleted_flag) values (?, ?, 'P', 0)", { kP2, QStringLiteral("Work") } },
        { "insert into nucontexts (uid, subject, deleted_flag) values (?, ?, 0)", { kC1, QStringLiteral("Phone") } },
        { "insert into nucontexts (uid, subject, deleted_flag) values (?, ?, 0)", { kC2, QStringLiteral("Office") } },
        { "insert into nuitems (uid, nuprojects_uid, name, deleted_flag) values (?, ?, ?, 0)",
          { kOpen, kP1, QStringLiteral("Open task") } },
        { "insert into nuitems (uid, nuprojects_uid, name, completed_dt, deleted_flag) values (?, ?, ?, ?, 0)",
          { kDone, kP1, QStringLiteral("Done task"), done } },
        { "insert into nuitems (uid, nuprojects_uid, name, deleted_flag) values (?, ?, ?, 1)",
          { kTrashed, kP1, QStringLiteral("Trashed task") } },
        { "insert into nuitems (uid, nuprojects_uid, name, deleted_flag) values (?, ?, ?, 0)",
          { kOther, kP1, QStringLiteral("Other task") } },
        { "insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, '')", { kLink, kOpen, kC1 } },
        { "insert into nuprojectcontext (uid, projectuid, contextuid, type) values (?, ?, ?, '')",
          { kProjectLink, kP1, kC1 } },
        { "insert into nuattachments (uid, itemuid, link) values (?, ?, ?)",
          { kAttachment, kOpen, QStringLiteral("file:///tmp/fixture.txt") } },
    };
    // All rows go in as one transaction, and the first failing statement ends it with false, so
    // the test stops instead of working on half a fixture.
    return runner.transaction([&] {
        for (const auto& row : rows) {
            if (!runner.run(QLatin1String(row.sql), row.values))
                return false;
        }
        return true;
    });
}

// Turns the data tables into one text, a line per row such as "nucontexts:" followed by the column
// values joined with "|". Comparing two such texts shows whether any column of any row changed,
// without knowing which table an operation touches.
QString snapshot(KySqlRunner& runner)
{
    QStringList lines;
    for (const char* table : kDataTables) {
        // Without the order a database may return unchanged rows in another sequence, and the two
        // texts would differ for no reason.
        KySqlRows rows = runner.select(QStringLiteral("select * from %1 order by id").arg(QLatin1String(table)));
        // A failed read returns its error text in place of the rows, so the cause shows up in the
        // output of a failing comparison.
        if (!rows.ok())
            return QStringLiteral("cannot read %1: %2").arg(QLatin1String(table), rows.errorText());
        while (rows.next()) {
            QStringList values;
            // Null is written as a word of its own; otherwise a change from null to empty text
            // would not be seen.
            for (int i = 0; i < rows.columnCount(); ++i)
                values << (rows.value(i).isNull() ? QStringLiteral("<null>") : rows.value(i).toString());
            lines << QLatin1String(table) + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// The models a write operation works through.
struct Models
{
    // The three models work on the same database. The test creates them after the fixture rows are
    // in, because operations look up their rows by uid in what the models have loaded.
    std::unique_ptr<ProjectModel> library;
    std::unique_ptr<ActionModel> tasks;
    std::unique_ptr<ContextModel> picker;
    // Path of a small real file, set by the test. Adding an attachment needs one, since a link to
    // a missing file would be refused for that reason alone.
    QString attachmentFile;

    // An unknown uid gives an invalid index, and the sibling of that is invalid too, so the edit
    // then fails instead of hitting another row.
    QModelIndex taskCell(const QString& uid, int column) const
    {
        return tasks->indexForUID(uid).siblingAtColumn(column);
    }
    // Searches by uid because the row of a context depends on the order the picker shows. Returns
    // -1 when it is not there, which makes picker->index() invalid.
    int pickerRow(const QString& uid) const
    {
        for (int row = 0; row < picker->rowCount(); ++row)
            if (picker->data(picker->index(row, 0), ContextModel::UidRole).toString() == uid)
                return row;
        return -1;
    }
};

using Write = std::function<bool(Models&)>;

// The name appears in the test row. The function performs one write and returns what the model
// reported, true for success, so that the test can hold the claim against the data.
struct Operation
{
    const char* name;
    Write write;
};

const QList<Operation>& operations()
{
    // Built once and then kept, so the position passed as test data still means the same operation
    // when the test function looks it up. A new write method of the models is covered by adding an
    // entry here.
    static const QList<Operation> list = {
        // task list
        { "task: new task", [](Models& m) {
              // Methods that create a row return its uid, and an empty one means refused; the
              // negation turns that into the common true for success.
              return !m.tasks->appendRowAsSibling(0, QModelIndex(), -1, QStringLiteral("New"), QString(), QString(),
                                                  kP1, true).isEmpty(); } },
        { "task: new sub-task", [](Models& m) { return m.tasks->appendRowAsChild(0, m.tasks->indexForUID(kOpen)); } },
        { "task: new task from template", [](Models& m) {
              return m.tasks->appendRowAsSiblingUsingTemplate(0, m.tasks->indexForUID(kOpen), kOpen); } },
        { "task: new collection row", [](Models& m) {
              return !m.tasks->appendRowToCollection(kP1, QStringLiteral("Tag"), QString(), QString()).isEmpty(); } },
        { "task: edit name", [](Models& m) {
              return m.tasks->setData(m.taskCell(kOpen, KyTaskColumns::ColName), QStringLiteral("Renamed"), Qt::EditRole); } },
        { "task: edit comment", [](Models& m) {
              return m.tasks->setData(m.taskCell(kOpen, KyTaskColumns::ColComment), QStringLiteral("Note"), Qt::EditRole); } },
        { "task: complete", [](Models& m) { return m.tasks->checkAndMarkAsCompleted(kOpen); } },
        { "task: uncomplete", [](Models& m) { return m.tasks->uncompleteItem(kDone); } },
        { "task: delete", [](Models& m) { return m.tasks->checkAndMarkAsDeleted(kOpen); } },
        { "task: restore", [](Models& m) { return m.tasks->undeleteItem(kTrashed); } },
        { "task: make sub-task", [](Models& m) { return m.tasks->setSuperUIDForUID(kOpen, kOther); } },
        { "task: move to project", [](Models& m) { return m.tasks->moveNuItemToNuProject(kOpen, kP2); } },
        { "task: review date", [](Models& m) {
              return m.tasks->setReviewDateForUID(QDateTime(QDate(2027, 2, 1), QTime(9, 0), Qt::UTC), kOpen); } },
        { "task: remove row", [](Models& m) {
              // The open task is a top-level row of the list, hence the empty parent with the row
              // number taken from its index.
              return m.tasks->removeRows(m.tasks->indexForUID(kOpen).row(), 1, QModelIndex()); } },
        { "task: assign context", [](Models& m) { return m.tasks->addContextToUID(kC2, kOpen, QString()); } },
        { "task: unassign context", [](Models& m) { return m.tasks->removeContextFromUID(kC1, kOpen, QString()); } },
        { "task: add attachment", [](Models& m) {
              // The attachment row and its log entry belong together: with the log gone, the
              // copied content must not stay behind either.
              return m.tasks->addAttachmentToUID(QUrl::fromLocalFile(m.attachmentFile).toString(), kOpen); } },
        { "task: remove attachment", [](Models& m) { return m.tasks->removeAttachment(kAttachment); } },
        // library
        { "library: new project", [](Models& m) {
              return m.library->appendRowAsChild(0, QModelIndex(), QStringLiteral("New"), QString(), QStringLiteral("P")); } },
        { "library: new sub-project", [](Models& m) {
              return m.library->appendRowAsChild(0, m.library->indexForUID(kP1), QStringLiteral("New"), QString(),
                                                 QStringLiteral("P")); } },
        { "library: new sibling project", [](Models& m) {
              return m.library->appendRowAsSibling(0, m.library->indexForUID(kP1), QStringLiteral("New"), QString(),
                                                   QStringLiteral("P")); } },
        { "library: new sub-context", [](Models& m) {
              // Starts from a context, so the new row has type C, while the project entries above
              // pass P.
              return !m.library->appendRowAsChildReturningUID(0, m.library->indexForUID(kC1), QStringLiteral("New"),
                                                              QString(), QStringLiteral("C")).isEmpty(); } },
        { "library: rename project", [](Models& m) {
              return m.library->setData(m.library->indexForUID(kP1), QStringLiteral("Renamed"), Qt::EditRole); } },
        { "library: rename context", [](Models& m) {
              return m.library->setData(m.library->indexForUID(kC1), QStringLiteral("Renamed"), Qt::EditRole); } },
        { "library: move project", [](Models& m) {
              // Puts the project Work under Home; both are top-level in the fixture, so this is a
              // real change.
              return m.library->moveNuProjectToNuProject(m.library->indexForUID(kP2), QString(), kP2, kP1); } },
        { "library: move context", [](Models& m) {
              return m.library->moveNuContextToNuContext(m.library->indexForUID(kC2), QString(), kC2, kC1); } },
        { "library: delete project", [](Models& m) { return m.library->checkAndMarkProjectAsDeleted(kP2); } },
        { "library: delete context", [](Models& m) { return m.library->checkAndMarkContextAsDeleted(kC2); } },
        { "library: remove context assignments", [](Models& m) {
              // Uses the first context because both the task assignment and the project assignment
              // of the fixture point to it.
              return m.library->removeContextAssignmentsForContextUID(kC1); } },
        { "library: completed to trash", [](Models& m) { return m.library->moveAllCompletedToTrash(); } },
        { "library: empty trash", [](Models& m) { return m.library->emptyTrash(); } },
        { "library: move task", [](Models& m) { return m.library->moveNuItemToNuProject(kOpen, kP2, false, false); } },
        { "library: remove row", [](Models& m) {
              // Row and parent are taken from the same index, as a project need not sit at the top
              // level of the library tree.
              const QModelIndex index = m.library->indexForUID(kP2);
              return m.library->removeRows(index.row(), 1, index.parent()); } },
        // context picker of the open task
        { "picker: new context", [](Models& m) {
              return !m.picker->appendRowAsChild(0, QModelIndex(), QStringLiteral("New")).isEmpty(); } },
        { "picker: new sibling context", [](Models& m) {
              return !m.picker->appendRowAsSibling(0, m.picker->index(m.pickerRow(kC1), 0), QStringLiteral("New"),
                                                   QString()).isEmpty(); } },
        { "picker: rename context", [](Models& m) {
              return m.picker->setData(m.picker->index(m.pickerRow(kC1), 0), QStringLiteral("Renamed"), Qt::EditRole); } },
        { "picker: select context", [](Models& m) {
              // The second context is not assigned to the open task, so switching it selects it;
              // with the first one the same call would take an assignment away.
              const int row = m.pickerRow(kC2);
              m.picker->switchSelectionOnItem(row);
              // The result is read back from the model, not from the call: after a refused write
              // the row must not show as selected.
              return m.picker->data(m.picker->index(row, 0), ContextModel::IsSelectedRole).toBool(); } },
        { "picker: move task", [](Models& m) { return m.picker->moveNuItemToNuProject(kOpen, kP2); } },
    };
    return list;
}

} // namespace

// Runs one operation on a fresh database per data row, either with a sound change log or with its
// table gone, and compares what the model reported, what the data shows and what was announced.
class TestChangeLogDamaged : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }
    void writeNeedsItsChangeLogRow_data();
    void writeNeedsItsChangeLogRow();
};

void TestChangeLogDamaged::writeNeedsItsChangeLogRow_data()
{
    // Only the position in operations() is passed, as a std::function is not a type that QTest
    // columns take without registration.
    QTest::addColumn<QString>("driver");
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("damaged");
    for (const char* driver : { "sqlite", "postgres" }) {
        // Two drivers, 38 operations and two states of the log give 2 x 38 x 2 = 152 rows, each
        // with its own database.
        for (int i = 0; i < operations().size(); ++i) {
            QTest::addRow("%s %s, sound log", driver, operations().at(i).name) << QString::fromLatin1(driver) << i << false;
            QTest::addRow("%s %s, log gone", driver, operations().at(i).name) << QString::fromLatin1(driver) << i << true;
        }
    }
}

void TestChangeLogDamaged::writeNeedsItsChangeLogRow()
{
    QFETCH(QString, driver);
    QFETCH(int, operation);
    QFETCH(bool, damaged);
    // Declared before the runner and the models, so it is destroyed after them and they never
    // outlive the connection they use.
    TestDatabase tdb;
    QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
    KySqlRunner runner;
    QVERIFY(addFixtureRows(runner));

    QTemporaryDir dir;
    Models models;
    models.attachmentFile = dir.filePath(QStringLiteral("note.txt"));
    {
        // The inner block closes the file before any model reads it, so its content is written out
        // by then.
        QFile file(models.attachmentFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a note");
    }
    models.library = std::make_unique<ProjectModel>(tdb.db(), QString(), QString(), 5);
    TaskListParams project;
    // The list shows the project that holds all four fixture tasks.
    project.listUID = kP1;
    project.protectionLevel = 5;
    models.tasks = std::make_unique<ActionModel>(tdb.db(), project);
    // The picker is opened for the open task, so its selection stands for the contexts assigned to
    // that task.
    models.picker = std::make_unique<ContextModel>(tdb.db(), kOpen, QString());
    // If the rows were not loaded, a write would fail for the wrong reason, and in the damaged
    // runs that would look like the expected refusal.
    QVERIFY(models.tasks->indexForUID(kOpen).isValid());
    QVERIFY(models.library->indexForUID(kC1).isValid());

    // The log goes only after the fixture and the models are ready, so the operation is the first
    // model write to meet the damage. Renaming takes the table out of reach while the rest of the
    // database stays usable.
    if (damaged)
        QVERIFY(runner.run(QStringLiteral("alter table nusynclog rename to nusynclog_gone")));
    const QString before = snapshot(runner);
    // The count is used in the sound runs only; in the damaged ones there is no table to count, so
    // 0 stands in.
    const int logBefore = damaged ? 0 : runner.value(QStringLiteral("select count(*) from nusynclog")).toInt();

    // Attached right before the write, so notices from setting up are not counted.
    QSignalSpy announced(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
    const bool reported = operations().at(operation).write(models);
    // Taken before the first check and straight from the database, so it shows what was stored and
    // not what the models believe.
    const QString after = snapshot(runner);

    if (!damaged) {
        QVERIFY2(reported, qPrintable(QStringLiteral("refused: ") + KyDBErrorNotifier::instance()->lastMessage()));
        // Guards the damaged runs: an operation that changes nothing even on a sound database
        // would pass them without proving anything.
        QVERIFY2(after != before, "the write changed nothing");
        // Greater instead of exactly one more, because a single operation may write several rows,
        // each with its own log entry.
        QVERIFY(runner.value(QStringLiteral("select count(*) from nusynclog")).toInt() > logBefore);
        QCOMPARE(announced.count(), 0);
        return;
    }
    // The three checks belong together: the caller is told of the failure, the data equals the
    // earlier snapshot, and the user hears of it.
    QVERIFY2(!reported, "a write without its change-log row reported success");
    QCOMPARE(after, before);
    // Exactly one notice per operation, even where several statements are involved; a second would
    // report the same failure twice.
    QCOMPARE(announced.count(), 1);
    // The first argument of the signal is the message, which must not be empty.
    QVERIFY(!announced.at(0).at(0).toString().isEmpty());
}

MERIVON_TEST_MAIN(TestChangeLogDamaged)
#include "tst_changelogdamaged.moc"
