#include <QAbstractItemModelTester>
#include <QFont>
#include <QIcon>
#include <QSignalSpy>
#include <functional>
#include <QSqlError>
#include <QSqlQuery>

#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "storage/kyclock.h"
#include "testdatabase.h"
#include "testsql.h"
#include "testenvironment.h"

namespace {

QVariant nullValue()
{
    return TestSql::nullText();
}

bool exec(const QString& sql, const QVariantList& values = QVariantList())
{
    return TestSql::exec(QSqlDatabase::database(QStringLiteral("MASTER")), sql, values);
}

QVariant scalar(const QString& sql, const QVariantList& values = QVariantList())
{
    return TestSql::value(QSqlDatabase::database(QStringLiteral("MASTER")), sql, values);
}

qint64 count(const QString& sql, const QVariantList& values = QVariantList())
{
    return scalar(sql, values).toLongLong();
}

// Change-log rows as "TYPE table uid", in order of writing.
QStringList changeLog()
{
    QStringList rows;
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("MASTER")));
    query.exec(QStringLiteral("select changetype, tablename, uid from nusynclog order by id"));
    while (query.next())
        rows << query.value(0).toString() + QLatin1Char(' ') + query.value(1).toString() + QLatin1Char(' ')
                + query.value(2).toString();
    return rows;
}

void project(const QString& uid, const QString& name, const QVariant& superUID = nullValue(),
             const QString& extraColumns = QString(), const QVariantList& extra = QVariantList())
{
    QString columns = QStringLiteral("uid, name, super_uid");
    QString marks = QStringLiteral("?, ?, ?");
    if (!extraColumns.isEmpty()) {
        columns += QStringLiteral(", ") + extraColumns;
        for (int i = 0; i < extra.size(); ++i)
            marks += QStringLiteral(", ?");
    }
    QVERIFY(exec(QStringLiteral("insert into nuprojects (%1) values (%2)").arg(columns, marks),
                 QVariantList() << uid << name << superUID << extra));
}

void context(const QString& uid, const QString& subject, const QVariant& superUID = nullValue(), int deleted = 0)
{
    QVERIFY(exec(QStringLiteral("insert into nucontexts (uid, subject, super_uid, deleted_flag) values (?, ?, ?, ?)"),
                 QVariantList() << uid << subject << superUID << deleted));
}

// A task; state is "open", "done", "deleted".
void task(const QString& uid, const QString& projectUID, const QString& state = QStringLiteral("open"),
          const QVariant& level = QVariant(QMetaType(QMetaType::Int)), const QVariant& superUID = nullValue())
{
    QVERIFY(exec(QStringLiteral("insert into nuitems (uid, nuprojects_uid, name, deleted_flag, completed_dt,"
                                " protectionlevel, super_uid) values (?, ?, 'task', ?, ?, ?, ?)"),
                 QVariantList() << uid << projectUID << (state == QLatin1String("deleted") ? 1 : 0)
                                << (state == QLatin1String("done") ? QVariant(QStringLiteral("2026-01-01 10:00:00 +0000"))
                                                                   : nullValue())
                                << level << superUID));
}

void link(const QString& uid, const QString& task, const QString& contextUID, const QString& role = QString())
{
    QVERIFY(exec(QStringLiteral("insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)"),
                 QVariantList() << uid << task << contextUID << role));
}

// Makes the database refuse every write to a table, as a full disk or a
// read-only server would.
bool refuseWrites(const QString& driver, const QString& table)
{
    if (driver == QLatin1String("sqlite")) {
        return exec(QStringLiteral("create trigger refuse_i_%1 before insert on %1 begin select raise(abort, 'refused'); end").arg(table))
            && exec(QStringLiteral("create trigger refuse_u_%1 before update on %1 begin select raise(abort, 'refused'); end").arg(table))
            && exec(QStringLiteral("create trigger refuse_d_%1 before delete on %1 begin select raise(abort, 'refused'); end").arg(table));
    }
    return exec(QStringLiteral("create or replace function refuse_write() returns trigger as $$ begin raise exception 'refused'; end $$ language plpgsql"))
        && exec(QStringLiteral("create trigger refuse_%1 before insert or update or delete on %1 for each row execute function refuse_write()").arg(table));
}

QStringList childTexts(const QAbstractItemModel& model, const QModelIndex& parent, int column = 0)
{
    QStringList texts;
    for (int i = 0; i < model.rowCount(parent); ++i)
        texts << model.index(i, column, parent).data().toString();
    return texts;
}

QStringList rowTexts(const QAbstractItemModel& model, const QModelIndex& index)
{
    QStringList texts;
    for (int c = 0; c < model.columnCount(index.parent()); ++c)
        texts << model.index(index.row(), c, index.parent()).data().toString();
    return texts;
}

QModelIndex header(const ProjectModel& model, int row)
{
    return model.index(row, 0);
}

} // namespace

class TestProjectModel : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }

    void emptyDatabaseGivesTheFixedTree_data() { TestDatabase::addDriverColumn(); }
    void emptyDatabaseGivesTheFixedTree()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(childTexts(model, QModelIndex()),
                 QStringList({ "FOCUS", "PROJECTS", "CONTEXTS", "ARCHIVE" }));
        QCOMPARE(childTexts(model, QModelIndex(), 2),
                 QStringList({ "INTERNAL FOCUS", "INTERNAL PROJECTS", "INTERNAL CONTEXTS", "INTERNAL ARCHIVE" }));
        QCOMPARE(childTexts(model, header(model, 0)),
                 QStringList({ "Inbox", "Project Dashboard", "Review Next Steps", "Review Flagged", "Review Everything" }));
        QCOMPARE(childTexts(model, header(model, 0), 1), QStringList({ "F", "R", "R", "R", "R" }));
        QCOMPARE(childTexts(model, header(model, 0), 2),
                 QStringList({ "GLOBAL INBOX", "INTERNAL PROJECT DASHBOARD", "INTERNAL REVIEW NEXT STEPS",
                               "INTERNAL REVIEW FLAGGED", "INTERNAL REVIEW EVERYTHING" }));
        QCOMPARE(childTexts(model, header(model, 0), 3), QStringList({ "0", "-1", "-1", "-1", "-1" }));
        QCOMPARE(model.rowCount(header(model, 1)), 0);
        QCOMPARE(model.rowCount(header(model, 2)), 0);
        QCOMPARE(childTexts(model, header(model, 3)), QStringList({ "COMPLETED", "TRASH" }));
        QCOMPARE(childTexts(model, header(model, 3), 2), QStringList({ "GLOBAL COMPLETED", "GLOBAL DELETED" }));
        QCOMPARE(rowTexts(model, header(model, 0)),
                 QStringList({ "FOCUS", "I", "INTERNAL FOCUS", "-1", "0", "0", "0", "0", "0", "0" }));
        QCOMPARE(rowTexts(model, model.index(1, 0, header(model, 3))),
                 QStringList({ "TRASH", "F", "GLOBAL DELETED", "-1", "0", "0", "0", "0", "0", "0" }));

        QCOMPARE(model.columnCount(), 10);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Project"));
        QCOMPARE(model.headerData(9, Qt::Horizontal).toString(), QStringLiteral("task_type"));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
        QCOMPARE(model.rowCount(model.index(0, 1)), 0);
        QVERIFY(model.flags(header(model, 0)) & Qt::ItemIsEditable);
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    }

    // Without a usable connection the fixed rows stand alone and counts stay empty.
    void closedConnectionGivesTheFixedRowsOnly()
    {
        ProjectModel model(QSqlDatabase(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.rowCount(header(model, 0)), 5);
        QCOMPARE(model.rowCount(header(model, 1)), 0);
        QCOMPARE(model.rowCount(header(model, 2)), 0);
        QCOMPARE(model.index(0, 3, header(model, 0)).data().toString(), QString());
        QVERIFY(!model.appendRowAsSibling(1, QModelIndex(), QStringLiteral("x"), QString(), QStringLiteral("P")));
        QVERIFY(!model.emptyTrash());
        QVERIFY(!model.moveAllCompletedToTrash());
        QCOMPARE(model.rowCount(header(model, 1)), 0);
    }

    void loadsTheTreeWithCounts_data() { TestDatabase::addDriverColumn(); }
    void loadsTheTreeWithCounts()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        project(QStringLiteral("pB"), QStringLiteral("Beta"));
        project(QStringLiteral("pA"), QStringLiteral("Alpha"), QString(), QStringLiteral("category, flagged, status, runstatus, task_priority, task_type"),
                QVariantList() << 1 << 1 << 2 << 1 << 3 << 2);
        project(QStringLiteral("pA1"), QStringLiteral("Alpha child"), QStringLiteral("pA"));
        project(QStringLiteral("pA11"), QStringLiteral("Alpha grandchild"), QStringLiteral("pA1"));
        project(QStringLiteral("pZ"), QStringLiteral("First by order"), nullValue(), QStringLiteral("colorder"), QVariantList() << 1);
        project(QStringLiteral("pDel"), QStringLiteral("Deleted"), nullValue(), QStringLiteral("deleted_flag"), QVariantList() << 1);
        project(QStringLiteral("pDelChild"), QStringLiteral("Below deleted"), QStringLiteral("pDel"));
        project(QStringLiteral("pOrphan"), QStringLiteral("Orphan"), QStringLiteral("missing"));
        project(QStringLiteral("pX"), QStringLiteral("Cycle X"), QStringLiteral("pY"));
        project(QStringLiteral("pY"), QStringLiteral("Cycle Y"), QStringLiteral("pX"));
        project(QStringLiteral("pSecret"), QStringLiteral("Secret"), nullValue(), QStringLiteral("protectionlevel"), QVariantList() << 3);
        project(QStringLiteral("pSecretChild"), QStringLiteral("Below secret"), QStringLiteral("pSecret"));
        QVERIFY(exec(QStringLiteral("update nuprojects set super_uid='pA' where uid='GLOBAL INBOX'")));

        context(QStringLiteral("cHome"), QStringLiteral("Home"));
        context(QStringLiteral("cZero"), QStringLiteral("Zero parent"), QStringLiteral("0"));
        context(QStringLiteral("cEmpty"), QStringLiteral("Empty parent"), QString(""));
        context(QStringLiteral("cRoom"), QStringLiteral("Room"), QStringLiteral("cHome"));
        context(QStringLiteral("cGone"), QStringLiteral("Gone"), nullValue(), 1);
        context(QStringLiteral("cGoneChild"), QStringLiteral("Below gone"), QStringLiteral("cGone"));

        task(QStringLiteral("t1"), QStringLiteral("pA"));
        task(QStringLiteral("t2"), QStringLiteral("pA"));
        task(QStringLiteral("t3"), QStringLiteral("pA"), QStringLiteral("done"));
        task(QStringLiteral("t4"), QStringLiteral("pA"), QStringLiteral("deleted"));
        task(QStringLiteral("t5"), QStringLiteral("pA"), QStringLiteral("open"), 3);
        task(QStringLiteral("t6"), QStringLiteral("pA1"));
        task(QStringLiteral("t7"), QStringLiteral("GLOBAL INBOX"));
        task(QStringLiteral("t8"), QStringLiteral("pSecret"));
        task(QStringLiteral("t9"), QStringLiteral("pSecretChild"));
        link(QStringLiteral("l1"), QStringLiteral("t1"), QStringLiteral("cHome"));
        link(QStringLiteral("l2"), QStringLiteral("t1"), QStringLiteral("cHome"), QStringLiteral("R"));
        link(QStringLiteral("l3"), QStringLiteral("t2"), QStringLiteral("cHome"), QStringLiteral("A"));
        link(QStringLiteral("l4"), QStringLiteral("t3"), QStringLiteral("cHome"));
        link(QStringLiteral("l5"), QStringLiteral("t8"), QStringLiteral("cHome"));
        link(QStringLiteral("l6"), QStringLiteral("t9"), QStringLiteral("cRoom"));
        link(QStringLiteral("l7"), QStringLiteral("t5"), QStringLiteral("cRoom"));

        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex projects = header(model, 1);
        // The stored cycle X <-> Y shows once, cut above its lowest uid (pX).
        QCOMPARE(childTexts(model, projects), QStringList({ "Alpha", "Beta", "Cycle X", "First by order" }));
        QCOMPARE(childTexts(model, model.indexForUID(QStringLiteral("pX"))), QStringList({ "Cycle Y" }));
        const QModelIndex alpha = model.index(0, 0, projects);
        QCOMPARE(rowTexts(model, alpha), QStringList({ "Alpha", "P", "pA", "2", "1", "1", "2", "1", "3", "2" }));
        QCOMPARE(childTexts(model, alpha), QStringList({ "Alpha child" }));
        QCOMPARE(childTexts(model, model.index(0, 0, alpha)), QStringList({ "Alpha grandchild" }));
        QCOMPARE(model.index(0, 3, alpha).data().toString(), QStringLiteral("1"));
        QCOMPARE(rowTexts(model, model.index(1, 0, projects)),
                 QStringList({ "Beta", "P", "pB", "0", "", "", "", "", "", "" }));
        QCOMPARE(model.index(0, 3, header(model, 0)).data().toString(), QStringLiteral("1"));

        const QModelIndex contexts = header(model, 2);
        QCOMPARE(childTexts(model, contexts), QStringList({ "Empty parent", "Home", "Zero parent" }));
        const QModelIndex home = model.index(1, 0, contexts);
        // t1 twice and t2 once count two tasks; the done task and the secret project's task do not count.
        QCOMPARE(rowTexts(model, home), QStringList({ "Home", "C", "cHome", "2", "-1", "-1", "-1", "-1", "-1", "-1" }));
        QCOMPARE(childTexts(model, home), QStringList({ "Room" }));
        QCOMPARE(model.index(0, 3, home).data().toString(), QStringLiteral("0"));

        QVERIFY(!model.indexForUID(QStringLiteral("pSecret")).isValid());
        QVERIFY(!model.indexForUID(QStringLiteral("pOrphan")).isValid());
        QVERIFY(!model.indexForUID(QStringLiteral("pDelChild")).isValid());
        QVERIFY(!model.indexForUID(QStringLiteral("cGoneChild")).isValid());

        // Unlocking level 3 lists the secret project and counts its tasks.
        QSignalSpy reloads(&model, &ProjectModel::projectListDidReload);
        model.setAuthenticationLevel(3, false);
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(childTexts(model, projects), QStringList({ "Alpha", "Beta", "Cycle X", "Secret", "First by order" }));
        QCOMPARE(model.index(0, 3, projects).data().toString(), QStringLiteral("3"));
        const QModelIndex secret = model.indexForUID(QStringLiteral("pSecret"));
        QCOMPARE(secret.sibling(secret.row(), 3).data().toString(), QStringLiteral("1"));
        QCOMPARE(childTexts(model, secret), QStringList({ "Below secret" }));
        QCOMPARE(model.indexForUID(QStringLiteral("cHome")).siblingAtColumn(3).data().toString(), QStringLiteral("3"));
        QCOMPARE(model.indexForUID(QStringLiteral("cRoom")).siblingAtColumn(3).data().toString(), QStringLiteral("2"));

        // Back at level 0 the branch is pruned again.
        model.setAuthenticationLevel(0, false);
        QVERIFY(!model.indexForUID(QStringLiteral("pSecret")).isValid());
        QCOMPARE(model.indexForUID(QStringLiteral("cHome")).siblingAtColumn(3).data().toString(), QStringLiteral("2"));
    }

    void countStatements_data() { TestDatabase::addDriverColumn(); }
    void countStatements()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        project(QStringLiteral("it's"), QStringLiteral("Quoted"));
        project(QStringLiteral("pHidden"), QStringLiteral("Hidden"), nullValue(), QStringLiteral("protectionlevel"), QVariantList() << 4);
        context(QStringLiteral("c'1"), QStringLiteral("Quoted context"));
        task(QStringLiteral("a"), QStringLiteral("it's"));
        task(QStringLiteral("b"), QStringLiteral("it's"), QStringLiteral("open"), 3);
        task(QStringLiteral("c"), QStringLiteral("it's"), QStringLiteral("open"), 5);
        task(QStringLiteral("d"), QStringLiteral("it's"), QStringLiteral("done"));
        task(QStringLiteral("e"), QStringLiteral("pHidden"));
        link(QStringLiteral("l1"), QStringLiteral("a"), QStringLiteral("c'1"), QStringLiteral("R"));
        link(QStringLiteral("l2"), QStringLiteral("a"), QStringLiteral("c'1"), QStringLiteral("I"));
        link(QStringLiteral("l3"), QStringLiteral("b"), QStringLiteral("c'1"));
        link(QStringLiteral("l4"), QStringLiteral("e"), QStringLiteral("c'1"));
        if (driver == QLatin1String("sqlite"))
            QVERIFY(exec(QStringLiteral("insert into nuitems (uid, nuprojects_uid, protectionlevel) values ('f', 'it''s', '')")));

        const int empties = driver == QLatin1String("sqlite") ? 1 : 0;
        QCOMPARE(ProjectModel::countItemsForProject(QStringLiteral("it's"), 0), QString::number(1 + empties));
        QCOMPARE(ProjectModel::countItemsForProject(QStringLiteral("it's"), 2), QString::number(1 + empties));
        QCOMPARE(ProjectModel::countItemsForProject(QStringLiteral("it's"), 3), QString::number(2 + empties));
        QCOMPARE(ProjectModel::countItemsForProject(QStringLiteral("it's"), 99), QString::number(3 + empties));
        QCOMPARE(ProjectModel::countItemsForProject(QStringLiteral("nobody"), 0), QStringLiteral("0"));
        QCOMPARE(ProjectModel::countItemsForProject(QStringLiteral("pHidden"), 0), QStringLiteral("0"));
        QCOMPARE(ProjectModel::countItemsForProject(QStringLiteral("pHidden"), 4), QStringLiteral("1"));
        QCOMPARE(ProjectModel::countItemsForContext(QStringLiteral("c'1"), 0), QStringLiteral("1"));
        QCOMPARE(ProjectModel::countItemsForContext(QStringLiteral("c'1"), 3), QStringLiteral("2"));
        QCOMPARE(ProjectModel::countItemsForContext(QStringLiteral("c'1"), 99), QStringLiteral("3"));
    }

    // Past a few hundred hidden projects the context counts take another path.
    void manyHiddenProjects_data() { TestDatabase::addDriverColumn(); }
    void manyHiddenProjects()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(db.transaction());
        for (int i = 0; i < 520; ++i) {
            const QString p = QStringLiteral("hidden%1").arg(i);
            project(p, p, nullValue(), QStringLiteral("protectionlevel"), QVariantList() << 5);
            task(QStringLiteral("t") + p, p);
            link(QStringLiteral("l") + p, QStringLiteral("t") + p, QStringLiteral("c"));
        }
        project(QStringLiteral("open"), QStringLiteral("Open"));
        task(QStringLiteral("v1"), QStringLiteral("open"));
        task(QStringLiteral("v2"), QStringLiteral("GLOBAL INBOX"));
        link(QStringLiteral("lv1"), QStringLiteral("v1"), QStringLiteral("c"));
        link(QStringLiteral("lv2"), QStringLiteral("v2"), QStringLiteral("c"), QStringLiteral("R"));
        link(QStringLiteral("lv3"), QStringLiteral("v2"), QStringLiteral("c"), QStringLiteral("A"));
        context(QStringLiteral("c"), QStringLiteral("Desk"));
        QVERIFY(db.commit());

        ProjectModel model(db, QString(), QString(), 0);
        QCOMPARE(model.rowCount(header(model, 1)), 1);
        QCOMPARE(model.indexForUID(QStringLiteral("c")).siblingAtColumn(3).data().toString(), QStringLiteral("2"));
        QCOMPARE(ProjectModel::countItemsForContext(QStringLiteral("c"), 0), QStringLiteral("2"));
        model.setAuthenticationLevel(5);
        QCOMPARE(model.rowCount(header(model, 1)), 521);
        QCOMPARE(model.indexForUID(QStringLiteral("c")).siblingAtColumn(3).data().toString(), QStringLiteral("522"));
    }

    void lookupsAndRoles()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.open(QStringLiteral("sqlite")), qPrintable(tdb.errorText()));
        project(QStringLiteral("p1"), QStringLiteral("A hold"), nullValue(), QStringLiteral("runstatus, category, flagged"), QVariantList() << 1 << 1 << 0);
        project(QStringLiteral("p2"), QStringLiteral("B cancelled below hold"), QStringLiteral("p1"), QStringLiteral("runstatus"), QVariantList() << 2);
        project(QStringLiteral("p3"), QStringLiteral("C hold"), nullValue(), QStringLiteral("runstatus, category, flagged"), QVariantList() << 1 << 2 << 1);
        context(QStringLiteral("c1"), QStringLiteral("Desk"));
        ProjectModel model(tdb.db(), QString(), QString(), 0);

        QCOMPARE(model.indexForUID(QStringLiteral("INTERNAL PROJECTS")), header(model, 1));
        QVERIFY(!model.indexForUID(QString()).isValid());
        QVERIFY(!model.indexForUID(QStringLiteral("P1")).isValid());
        QCOMPARE(model.indexForUID(QStringLiteral("GLOBAL DELETED")).data().toString(), QStringLiteral("TRASH"));
        QStringList nonActive;
        for (const QModelIndex& index : model.indexListForNonActiveRunstatus())
            nonActive << index.data().toString();
        QCOMPARE(nonActive, QStringList({ "A hold", "C hold", "B cancelled below hold" }));

        QCOMPARE(ProjectModel::getFieldNameFromColumn(3), QStringLiteral("COUNT"));
        QCOMPARE(ProjectModel::getColumnFromFieldName(QStringLiteral("COUNT")), 3);
        QCOMPARE(ProjectModel::getColumnFromFieldName(QStringLiteral("runstatus")), 7);
        QCOMPARE(ProjectModel::getColumnFromFieldName(QStringLiteral("Name")), -1);
        QCOMPARE(ProjectModel::getColumnFromFieldName(QStringLiteral("protectionlevel")), -1);
        QVERIFY(ProjectModel::getFieldNameFromColumn(-1).isEmpty());
        QVERIFY(ProjectModel::getFieldNameFromColumn(10).isEmpty());

        const QModelIndex focus = header(model, 0);
        const QModelIndex inbox = model.index(0, 0, focus);
        QCOMPARE(focus.data(Qt::FontRole).value<QFont>().weight(), QFont::Black);
        QCOMPARE(inbox.data(Qt::FontRole).value<QFont>().weight(), QFont::Normal);
        QCOMPARE(focus.data(Qt::SizeHintRole).toSize(), QSize(-1, 26));
        QCOMPARE(inbox.data(Qt::SizeHintRole).toSize(), QSize(-1, 20));
        QCOMPARE(focus.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGray));
        QCOMPARE(inbox.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
        QVERIFY(!inbox.data(Qt::ToolTipRole).isValid());
        QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
        QVERIFY(focus.data(Qt::DecorationRole).value<QPixmap>().isNull());
        // Every other row shows its image, with a white form for the selected row.
        QStringList seen;
        std::function<void(const QModelIndex&)> visit = [&](const QModelIndex& parent) {
            for (int i = 0; i < model.rowCount(parent); ++i) {
                const QModelIndex index = model.index(i, 0, parent);
                const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
                QVERIFY2(!icon.pixmap(22, 22).isNull(), qPrintable(index.data().toString()));
                const QImage normal = icon.pixmap(22, 22).toImage();
                const QImage selected = icon.pixmap(QSize(22, 22), QIcon::Selected).toImage();
                QVERIFY2(normal != selected, qPrintable(index.data().toString()));
                seen << index.data().toString();
                visit(index);
            }
        };
        for (int h = 0; h < model.rowCount(); ++h)
            visit(header(model, h));
        QCOMPARE(seen.size(), 5 + 3 + 1 + 2);
        const QImage holdMeeting = model.indexForUID(QStringLiteral("p3")).data(Qt::DecorationRole).value<QIcon>().pixmap(22, 22).toImage();
        QCOMPARE(holdMeeting, QImage(QStringLiteral(":/icons2/FolderIconMonoMeetingFlagged22.png")).convertToFormat(holdMeeting.format()));
        const QImage folder = model.indexForUID(QStringLiteral("p1")).data(Qt::DecorationRole).value<QIcon>().pixmap(22, 22).toImage();
        QCOMPARE(folder, QImage(QStringLiteral(":/icons2/FolderIconMonoFolder22.png")).convertToFormat(folder.format()));
    }

    void createsProjectsAndContexts_data() { TestDatabase::addDriverColumn(); }
    void createsProjectsAndContexts()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        project(QStringLiteral("top"), QStringLiteral("Top"));
        project(QStringLiteral("sub"), QStringLiteral("Sub"), QStringLiteral("top"));
        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex projects = header(model, 1);

        // No index: a top-level project, last under PROJECTS.
        QVERIFY(model.appendRowAsSibling(1, QModelIndex(), QStringLiteral("It's 'quoted'"), QString(), QStringLiteral("P")));
        QCOMPARE(model.rowCount(projects), 2);
        const QModelIndex created = model.index(1, 0, projects);
        const QString uid = created.siblingAtColumn(2).data().toString();
        QCOMPARE(rowTexts(model, created), QStringList({ "It's 'quoted'", "P", uid, "0", "0", "0", "0", "0", "0", "0" }));
        QCOMPARE(scalar(QStringLiteral("select name from nuprojects where uid=?"), { uid }).toString(), QStringLiteral("It's 'quoted'"));
        QVERIFY(scalar(QStringLiteral("select super_uid from nuprojects where uid=?"), { uid }).isNull());
        QVERIFY(scalar(QStringLiteral("select category from nuprojects where uid=?"), { uid }).isNull());

        // Beside a top-level project: top level again; under a sub-project: its child.
        QVERIFY(model.appendRowAsSibling(1, model.index(0, 0, projects), QStringLiteral("untitled"), QString(), QStringLiteral("P")));
        const QString sibling = model.index(2, 2, projects).data().toString();
        QVERIFY(scalar(QStringLiteral("select super_uid from nuprojects where uid=?"), { sibling }).isNull());
        const QModelIndex sub = model.indexForUID(QStringLiteral("sub"));
        const QString child = model.appendRowAsChildReturningUID(1, sub, QStringLiteral("untitled"), QString(), QStringLiteral("P"));
        QVERIFY(!child.isEmpty());
        QCOMPARE(scalar(QStringLiteral("select super_uid from nuprojects where uid=?"), { child }).toString(), QStringLiteral("sub"));
        QCOMPARE(model.index(model.rowCount(sub) - 1, 2, sub).data().toString(), child);

        // Under the CONTEXTS header: a top-level context; under that context: its child.
        const QModelIndex contexts = header(model, 2);
        QVERIFY(model.appendRowAsChild(1, contexts, QStringLiteral("Office"), QString(), QStringLiteral("P")));
        const QModelIndex office = model.index(0, 0, contexts);
        QCOMPARE(office.siblingAtColumn(1).data().toString(), QStringLiteral("C"));
        const QString officeUID = office.siblingAtColumn(2).data().toString();
        QVERIFY(scalar(QStringLiteral("select super_uid from nucontexts where uid=?"), { officeUID }).isNull());
        const QString desk = model.appendRowAsChildReturningUID(1, office, QStringLiteral("Desk"), QString(), QStringLiteral("P"));
        QCOMPARE(scalar(QStringLiteral("select super_uid from nucontexts where uid=?"), { desk }).toString(), officeUID);
        QCOMPARE(scalar(QStringLiteral("select subject from nucontexts where uid=?"), { desk }).toString(), QStringLiteral("Desk"));

        QCOMPARE(changeLog(), QStringList({ "INSERT nuprojects " + uid, "INSERT nuprojects " + sibling,
                                            "INSERT nuprojects " + child, "INSERT nucontexts " + officeUID,
                                            "INSERT nucontexts " + desk }));
        // The identifiers made in quick succession stay distinct.
        QCOMPARE(QSet<QString>({ uid, sibling, child, officeUID, desk }).size(), 5);

        // Beside the Inbox, a review list or a header row, and under the FOCUS header: nothing.
        const QModelIndex focus = header(model, 0);
        QVERIFY(!model.appendRowAsSibling(1, model.index(0, 0, focus), QStringLiteral("x"), QString(), QStringLiteral("P")));
        QVERIFY(!model.appendRowAsSibling(1, model.index(2, 0, focus), QStringLiteral("x"), QString(), QStringLiteral("P")));
        QVERIFY(!model.appendRowAsSibling(1, projects, QStringLiteral("x"), QString(), QStringLiteral("P")));
        QVERIFY(!model.appendRowAsChild(1, focus, QStringLiteral("x"), QString(), QStringLiteral("P")));
        QVERIFY(model.appendRowAsChildReturningUID(1, model.index(0, 0, focus), QStringLiteral("x"), QString(), QStringLiteral("P")).isEmpty());
        QCOMPARE(changeLog().size(), 5);
        QCOMPARE(count(QStringLiteral("select count(*) from nuprojects")), qint64(3 + 5));
    }

    void refusedWritesLeaveEverythingAsItWas_data() { TestDatabase::addDriverColumn(); }
    void refusedWritesLeaveEverythingAsItWas()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        project(QStringLiteral("p1"), QStringLiteral("One"));
        project(QStringLiteral("p2"), QStringLiteral("Two"));
        context(QStringLiteral("c1"), QStringLiteral("Desk"));
        task(QStringLiteral("t1"), QStringLiteral("p1"));
        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(refuseWrites(driver, QStringLiteral("nuprojects")));
        QVERIFY(refuseWrites(driver, QStringLiteral("nucontexts")));
        QVERIFY(refuseWrites(driver, QStringLiteral("nuitems")));
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);

        const QModelIndex projects = header(model, 1);
        QVERIFY(!model.appendRowAsSibling(1, QModelIndex(), QStringLiteral("new"), QString(), QStringLiteral("P")));
        QVERIFY(model.appendRowAsChildReturningUID(1, header(model, 2), QStringLiteral("new"), QString(), QStringLiteral("C")).isEmpty());
        QVERIFY(!model.setData(model.index(0, 0, projects), QStringLiteral("Renamed")));
        QVERIFY(!model.setData(model.index(0, 6, projects), QStringLiteral("2")));
        QVERIFY(!model.setData(model.index(0, 0, header(model, 2)), QStringLiteral("Renamed")));
        QVERIFY(!model.removeRows(0, 1, projects));
        QVERIFY(!model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("p2"), QStringLiteral("p1")));
        QVERIFY(!model.checkAndMarkProjectAsDeleted(QStringLiteral("p1")));
        QVERIFY(!model.moveNuItemToNuProject(QStringLiteral("t1"), QStringLiteral("p2"), true, false));

        QCOMPARE(childTexts(model, projects), QStringList({ "One", "Two" }));
        QCOMPARE(childTexts(model, header(model, 2)), QStringList({ "Desk" }));
        QCOMPARE(model.index(0, 6, projects).data().toString(), QString());
        QCOMPARE(changes.count(), 0);
        QCOMPARE(inserts.count(), 0);
        QCOMPARE(removals.count(), 0);
        QVERIFY(changeLog().isEmpty());
        QCOMPARE(scalar(QStringLiteral("select nuprojects_uid from nuitems where uid='t1'")).toString(), QStringLiteral("p1"));
    }

    void editsProjectAndContextRows_data() { TestDatabase::addDriverColumn(); }
    void editsProjectAndContextRows()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        project(QStringLiteral("p1"), QStringLiteral("One"));
        context(QStringLiteral("c1"), QStringLiteral("Desk"));
        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex row = model.indexForUID(QStringLiteral("p1"));
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        QVERIFY(model.setData(row, QStringLiteral("Bob's plan")));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(row.data().toString(), QStringLiteral("Bob's plan"));
        QCOMPARE(scalar(QStringLiteral("select name from nuprojects where uid='p1'")).toString(), QStringLiteral("Bob's plan"));

        changes.clear();
        QVERIFY(model.setData(row.siblingAtColumn(6), QStringLiteral("2")));
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.at(1).at(0).value<QModelIndex>(), row.siblingAtColumn(0));
        QCOMPARE(changes.at(1).at(1).value<QModelIndex>(), row.siblingAtColumn(9));
        QCOMPARE(scalar(QStringLiteral("select status from nuprojects where uid='p1'")).toInt(), 2);
        QVERIFY(model.setData(row.siblingAtColumn(5), 1));
        QVERIFY(model.setData(row.siblingAtColumn(7), QStringLiteral("3")));
        QCOMPARE(scalar(QStringLiteral("select flagged from nuprojects where uid='p1'")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("select runstatus from nuprojects where uid='p1'")).toInt(), 3);
        QCOMPARE(model.indexListForNonActiveRunstatus().size(), 1);

        // The row type, uid and count are the tree's own; text in a number field is refused.
        changes.clear();
        QVERIFY(!model.setData(row.siblingAtColumn(3), QStringLiteral("9")));
        QVERIFY(!model.setData(row.siblingAtColumn(2), QStringLiteral("other")));
        QVERIFY(!model.setData(row.siblingAtColumn(1), QStringLiteral("C")));
        QVERIFY(!model.setData(row.siblingAtColumn(4), QStringLiteral("folder")));
        QVERIFY(!model.setData(header(model, 1), QStringLiteral("x")));
        QVERIFY(!model.setData(model.index(0, 0, header(model, 0)), QStringLiteral("x")));
        QVERIFY(!model.setData(QModelIndex(), QStringLiteral("x")));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(row.siblingAtColumn(3).data().toString(), QStringLiteral("0"));

        // Any column of a context row renames the context.
        const QModelIndex desk = model.indexForUID(QStringLiteral("c1"));
        QVERIFY(model.setData(desk.siblingAtColumn(5), QStringLiteral("Bench")));
        QCOMPARE(desk.data().toString(), QStringLiteral("Bench"));
        QCOMPARE(desk.siblingAtColumn(5).data().toString(), QStringLiteral("-1"));
        QCOMPARE(scalar(QStringLiteral("select subject from nucontexts where uid='c1'")).toString(), QStringLiteral("Bench"));

        QCOMPARE(changeLog(), QStringList({ "UPDATE nuprojects p1", "UPDATE nuprojects p1", "UPDATE nuprojects p1",
                                            "UPDATE nuprojects p1", "UPDATE nucontexts c1" }));
    }

    void movesRefuseCyclesAndUnknownRows_data() { TestDatabase::addDriverColumn(); }
    void movesRefuseCyclesAndUnknownRows()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        project(QStringLiteral("a"), QStringLiteral("A"));
        project(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"));
        project(QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("b"));
        project(QStringLiteral("d"), QStringLiteral("D"));
        project(QStringLiteral("gone"), QStringLiteral("Gone"), nullValue(), QStringLiteral("deleted_flag"), QVariantList() << 1);
        context(QStringLiteral("ca"), QStringLiteral("CA"));
        context(QStringLiteral("cb"), QStringLiteral("CB"), QStringLiteral("ca"));
        context(QStringLiteral("cc"), QStringLiteral("CC"), QStringLiteral("cb"));
        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        QVERIFY(model.isProjectUIDSuperOfProjectUID(QStringLiteral("a"), QStringLiteral("c")));
        QVERIFY(!model.isProjectUIDSuperOfProjectUID(QStringLiteral("c"), QStringLiteral("a")));
        QVERIFY(model.isProjectUIDSuperOfProjectUID(QStringLiteral("a"), QStringLiteral("a")));
        QVERIFY(model.isContextUIDSuperOfContextUID(QStringLiteral("ca"), QStringLiteral("cc")));
        QVERIFY(!model.isContextUIDSuperOfContextUID(QStringLiteral("cc"), QStringLiteral("ca")));

        QSignalSpy reloads(&model, &ProjectModel::projectListDidReload);
        QVERIFY(!model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("a"), QStringLiteral("a")));
        QVERIFY(!model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("a"), QStringLiteral("c")));
        QVERIFY(!model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("a"), QStringLiteral("nowhere")));
        QVERIFY(!model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("a"), QStringLiteral("gone")));
        QVERIFY(!model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("nobody"), QStringLiteral("d")));
        QVERIFY(!model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("GLOBAL INBOX"), QStringLiteral("d")));
        QVERIFY(!model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("a"), QStringLiteral("GLOBAL DELETED")));
        QVERIFY(!model.moveNuContextToNuContext(QModelIndex(), QString(), QStringLiteral("ca"), QStringLiteral("cc")));
        QCOMPARE(reloads.count(), 0);
        QVERIFY(changeLog().isEmpty());

        QVERIFY(model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("b"), QStringLiteral("d")));
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(scalar(QStringLiteral("select super_uid from nuprojects where uid='b'")).toString(), QStringLiteral("d"));
        QCOMPARE(childTexts(model, model.indexForUID(QStringLiteral("d"))), QStringList({ "B" }));
        QCOMPARE(model.rowCount(model.indexForUID(QStringLiteral("a"))), 0);
        QVERIFY(model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("c"), QStringLiteral("INTERNAL PROJECTS")));
        QVERIFY(scalar(QStringLiteral("select super_uid from nuprojects where uid='c'")).isNull());
        QCOMPARE(childTexts(model, header(model, 1)), QStringList({ "A", "C", "D" }));
        QVERIFY(model.moveNuContextToNuContext(QModelIndex(), QString(), QStringLiteral("cc"), QStringLiteral("INTERNAL CONTEXTS")));
        QVERIFY(model.moveNuContextToNuContext(QModelIndex(), QString(), QStringLiteral("ca"), QStringLiteral("cc")));
        QCOMPARE(childTexts(model, header(model, 2)), QStringList({ "CC" }));
        QCOMPARE(changeLog(), QStringList({ "UPDATE nuprojects b", "UPDATE nuprojects c", "UPDATE nucontexts cc",
                                            "UPDATE nucontexts ca" }));

        // A cycle stored by a sync partner hangs no walk and loads once, cut above its lowest uid.
        project(QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("y"));
        project(QStringLiteral("y"), QStringLiteral("Y"), QStringLiteral("x"));
        QVERIFY(!model.isProjectUIDSuperOfProjectUID(QStringLiteral("a"), QStringLiteral("x")));
        QVERIFY(model.isProjectUIDSuperOfProjectUID(QStringLiteral("y"), QStringLiteral("x")));
        QCOMPARE(model.getSubprojectUIDListForProjectUID(QStringLiteral("x")), QStringList({ "y" }));
        model.reloadProjects();
        QCOMPARE(model.parent(model.indexForUID(QStringLiteral("x"))), header(model, 1));
        QCOMPARE(childTexts(model, model.indexForUID(QStringLiteral("x"))), QStringList({ "Y" }));
    }

    void listsAndLookups_data() { TestDatabase::addDriverColumn(); }
    void listsAndLookups()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        project(QStringLiteral("p"), QStringLiteral("P"));
        project(QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("p"));
        project(QStringLiteral("y"), QStringLiteral("Y"), QStringLiteral("p"));
        project(QStringLiteral("z"), QStringLiteral("Z"), QStringLiteral("x"));
        context(QStringLiteral("c1"), QStringLiteral("Bravo"));
        context(QStringLiteral("c2"), QStringLiteral("Alpha"));
        context(QStringLiteral("c3"), QStringLiteral("Charlie"), QStringLiteral("c1"));
        QVERIFY(exec(QStringLiteral("insert into nuprojectcontext (uid, projectuid, contextuid, type) values"
                                    " ('l1', 'p', 'c1', ''), ('l2', 'p', 'c2', null), ('l3', 'p', 'c3', 'R')")));
        task(QStringLiteral("t1"), QStringLiteral("p"));
        task(QStringLiteral("t2"), QStringLiteral("p"));
        ProjectModel model(tdb.db(), QString(), QString(), 0);

        QCOMPARE(model.getSubprojectUIDListForProjectUID(QStringLiteral("p")), QStringList({ "x", "z", "y" }));
        QCOMPARE(model.getSubcontextUIDListForContextUID(QStringLiteral("c1")), QStringList({ "c3" }));
        QCOMPARE(model.getContextsForUID(QStringLiteral("p"), QString()), QStringLiteral("Alpha, Bravo"));
        QCOMPARE(model.getContextsForUID(QStringLiteral("p"), QStringLiteral("R")), QStringLiteral("Charlie"));
        QCOMPARE(model.getContextsForUID(QStringLiteral("p"), QStringLiteral("A")), QString());
        QCOMPARE(model.getProjectUIDForActionUID(QStringLiteral("t1")), QStringLiteral("p"));
        QCOMPARE(model.getProjectUIDForActionUID(QStringLiteral("none")), QString());
        QCOMPARE(model.getProjectNameForProjectUID(QStringLiteral("z")), QStringLiteral("Z"));
        QStringList tasks = model.getTasksUIDListForProjectUID(QStringLiteral("p"));
        tasks.sort();
        QCOMPARE(tasks, QStringList({ "t1", "t2" }));
    }

    void deletesRowsAndAssignments_data() { TestDatabase::addDriverColumn(); }
    void deletesRowsAndAssignments()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        project(QStringLiteral("p"), QStringLiteral("P"));
        project(QStringLiteral("ps"), QStringLiteral("Sub"), QStringLiteral("p"));
        context(QStringLiteral("c"), QStringLiteral("Desk"));
        task(QStringLiteral("t1"), QStringLiteral("p"));
        task(QStringLiteral("t2"), QStringLiteral("p"));
        link(QStringLiteral("l1"), QStringLiteral("t1"), QStringLiteral("c"));
        link(QStringLiteral("l2"), QStringLiteral("t2"), QStringLiteral("c"), QStringLiteral("R"));
        QVERIFY(exec(QStringLiteral("insert into nuprojectcontext (uid, projectuid, contextuid) values ('l3', 'p', 'c')")));
        QVERIFY(exec(QStringLiteral("insert into nuitemcontext (itemuid, contextuid) values ('t2', 'c')")));
        link(QStringLiteral("other"), QStringLiteral("t1"), QStringLiteral("elsewhere"));
        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        const QModelIndex projects = header(model, 1);
        QVERIFY(!model.removeRows(0, 1, header(model, 0)));
        QVERIFY(!model.removeRows(1, 1, header(model, 0)));
        QVERIFY(!model.removeRows(0, 1, header(model, 3)));
        QVERIFY(!model.removeRows(0, 1, QModelIndex()));
        QVERIFY(model.removeRows(0, 1, projects));
        QCOMPARE(model.rowCount(projects), 0);
        QCOMPARE(scalar(QStringLiteral("select deleted_flag from nuprojects where uid='p'")).toInt(), 1);
        QVERIFY(scalar(QStringLiteral("select deleted_flag from nuprojects where uid='ps'")).isNull());
        QVERIFY(model.checkAndMarkProjectAsDeleted(QStringLiteral("ps")));
        QVERIFY(!model.checkAndMarkProjectAsDeleted(QStringLiteral("GLOBAL INBOX")));
        QVERIFY(!model.checkAndMarkProjectAsDeleted(QStringLiteral("unknown")));

        QVERIFY(model.removeRows(0, 1, header(model, 2)));
        QVERIFY(model.removeContextAssignmentsForContextUID(QStringLiteral("c")));
        QCOMPARE(count(QStringLiteral("select count(*) from nuitemcontext where contextuid='c'")), qint64(0));
        QCOMPARE(count(QStringLiteral("select count(*) from nuprojectcontext")), qint64(0));
        QCOMPARE(count(QStringLiteral("select count(*) from nuitemcontext")), qint64(1));
        QVERIFY(!model.checkAndMarkContextAsDeleted(QStringLiteral("missing")));
        QCOMPARE(changeLog(), QStringList({ "UPDATE nuprojects p", "UPDATE nuprojects ps", "UPDATE nucontexts c",
                                            "DELETE nuitemcontext l1", "DELETE nuitemcontext l2",
                                            "DELETE nuprojectcontext l3" }));
        QVERIFY(model.removeRowFromView(0, header(model, 3)));
        QCOMPARE(model.rowCount(header(model, 3)), 1);
        QVERIFY(!model.removeRowFromView(1, QModelIndex()));
        QCOMPARE(model.rowCount(), 4);
        QVERIFY(model.removeRowFromView(0, header(model, 0)));
        model.setAuthenticationLevel(3);
        QCOMPARE(model.rowCount(header(model, 0)), 4);
    }

    void emptyTrashRemovesWhatTheTrashShows_data() { TestDatabase::addDriverColumn(); }
    void emptyTrashRemovesWhatTheTrashShows()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        project(QStringLiteral("p"), QStringLiteral("P"));
        task(QStringLiteral("top"), QStringLiteral("p"), QStringLiteral("deleted"));
        task(QStringLiteral("child"), QStringLiteral("p"), QStringLiteral("open"), QVariant(QMetaType(QMetaType::Int)), QStringLiteral("top"));
        task(QStringLiteral("grandchild"), QStringLiteral("p"), QStringLiteral("open"), QVariant(QMetaType(QMetaType::Int)), QStringLiteral("child"));
        task(QStringLiteral("keep"), QStringLiteral("p"));
        task(QStringLiteral("deletedSub"), QStringLiteral("p"), QStringLiteral("deleted"), QVariant(QMetaType(QMetaType::Int)), QStringLiteral("keep"));
        task(QStringLiteral("trashed"), QStringLiteral("p"), QStringLiteral("open"), QVariant(QMetaType(QMetaType::Int)), QStringLiteral("GLOBAL DELETED"));
        task(QStringLiteral("secret"), QStringLiteral("p"), QStringLiteral("deleted"), 4);
        link(QStringLiteral("l1"), QStringLiteral("top"), QStringLiteral("c"));
        link(QStringLiteral("l2"), QStringLiteral("grandchild"), QStringLiteral("c"));
        link(QStringLiteral("l3"), QStringLiteral("keep"), QStringLiteral("c"));
        QVERIFY(exec(QStringLiteral("insert into nuattachments (uid, itemuid, att_type) values ('a1', 'child', 'URL'), ('a2', 'keep', 'URL')")));
        QVERIFY(exec(QStringLiteral("insert into nuitempredecessors (uid, itemuid, predecessoruid) values"
                                    " ('r1', 'keep', 'top'), ('r2', 'deletedSub', 'keep'), ('r3', 'keep', 'secret')")));
        ProjectModel model(tdb.db(), QString(), QString(), 0);

        QStringList shown = model.itemsInTrash();
        shown.sort();
        QCOMPARE(shown, QStringList({ "deletedSub", "top", "trashed" }));
        QVERIFY(model.emptyTrash());
        QStringList left;
        QSqlQuery query(tdb.db());
        QVERIFY(query.exec(QStringLiteral("select uid from nuitems order by uid")));
        while (query.next())
            left << query.value(0).toString();
        // The open sub-task of the trashed task stays, now at the top level of its project.
        QCOMPARE(left, QStringList({ "child", "grandchild", "keep", "secret" }));
        QVERIFY(scalar(QStringLiteral("select super_uid from nuitems where uid='child'")).isNull());
        QCOMPARE(scalar(QStringLiteral("select super_uid from nuitems where uid='grandchild'")).toString(), QStringLiteral("child"));
        QCOMPARE(count(QStringLiteral("select count(*) from nuitemcontext")), qint64(2));
        QCOMPARE(count(QStringLiteral("select count(*) from nuattachments")), qint64(2));
        QCOMPARE(scalar(QStringLiteral("select uid from nuitempredecessors")).toString(), QStringLiteral("r3"));
        QStringList log = changeLog();
        log.sort();
        QCOMPARE(log, QStringList({ "DELETE nuitems deletedSub", "DELETE nuitems top", "DELETE nuitems trashed",
                                    "UPDATE nuitems child" }));

        // An empty Trash writes nothing.
        QVERIFY(model.emptyTrash());
        QCOMPARE(changeLog().size(), 4);

        // A refused delete leaves every row of the Trash in place.
        model.setAuthenticationLevel(99);
        QVERIFY(exec(QStringLiteral("insert into nuitemcontext (uid, itemuid, contextuid) values ('l9', 'secret', 'c')")));
        QVERIFY(refuseWrites(driver, QStringLiteral("nuitems")));
        QVERIFY(!model.emptyTrash());
        QCOMPARE(count(QStringLiteral("select count(*) from nuitems")), qint64(4));
        QCOMPARE(count(QStringLiteral("select count(*) from nuitemcontext where uid='l9'")), qint64(1));
        QCOMPARE(count(QStringLiteral("select count(*) from nuitempredecessors")), qint64(1));
        QCOMPARE(changeLog().size(), 4);
    }

    void movesTasks_data() { TestDatabase::addDriverColumn(); }
    void movesTasks()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
        project(QStringLiteral("p"), QStringLiteral("P"));
        project(QStringLiteral("q"), QStringLiteral("Q"));
        project(QStringLiteral("gone"), QStringLiteral("Gone"), nullValue(), QStringLiteral("deleted_flag"), QVariantList() << 1);
        task(QStringLiteral("parent"), QStringLiteral("p"));
        task(QStringLiteral("t"), QStringLiteral("p"), QStringLiteral("open"), QVariant(QMetaType(QMetaType::Int)), QStringLiteral("parent"));
        task(QStringLiteral("d"), QStringLiteral("p"), QStringLiteral("deleted"));
        task(QStringLiteral("done"), QStringLiteral("p"), QStringLiteral("done"));
        ProjectModel model(tdb.db(), QString(), QString(), 0);

        QVERIFY(model.moveNuItemToNuProject(QStringLiteral("t"), QStringLiteral("GLOBAL COMPLETED"), true, false));
        QCOMPARE(scalar(QStringLiteral("select completed_dt from nuitems where uid='t'")).toString(), QStringLiteral("2026-03-04 05:06:07 +0000"));
        QVERIFY(scalar(QStringLiteral("select super_uid from nuitems where uid='t'")).isNull());
        QCOMPARE(scalar(QStringLiteral("select nuprojects_uid from nuitems where uid='t'")).toString(), QStringLiteral("p"));

        QVERIFY(model.moveNuItemToNuProject(QStringLiteral("d"), QStringLiteral("q"), false, true));
        QVERIFY(scalar(QStringLiteral("select deleted_flag from nuitems where uid='d'")).isNull());
        QCOMPARE(scalar(QStringLiteral("select nuprojects_uid from nuitems where uid='d'")).toString(), QStringLiteral("q"));

        QVERIFY(model.moveNuItemToNuProject(QStringLiteral("done"), QStringLiteral("GLOBAL DELETED"), false, true));
        QCOMPARE(scalar(QStringLiteral("select deleted_flag from nuitems where uid='done'")).toInt(), 1);
        QVERIFY(!scalar(QStringLiteral("select completed_dt from nuitems where uid='done'")).isNull());
        QVERIFY(model.moveNuItemToNuProject(QStringLiteral("parent"), QStringLiteral("GLOBAL INBOX"), true, false));

        // Uids from a drag are looked up: unknown tasks and projects, deleted projects and the fixed lists' own uids.
        QVERIFY(!model.moveNuItemToNuProject(QStringLiteral("nothing"), QStringLiteral("q"), true, false));
        QVERIFY(!model.moveNuItemToNuProject(QStringLiteral("parent"), QStringLiteral("nowhere"), true, false));
        QVERIFY(!model.moveNuItemToNuProject(QStringLiteral("parent"), QStringLiteral("gone"), true, false));
        QVERIFY(!model.moveNuItemToNuProject(QStringLiteral("parent"), QStringLiteral("GLOBAL SOMETHING"), true, false));
        QCOMPARE(changeLog(), QStringList({ "UPDATE nuitems t", "UPDATE nuitems d", "UPDATE nuitems done", "UPDATE nuitems parent" }));

        // All completed tasks to the Trash.
        QVERIFY(model.moveAllCompletedToTrash());
        QCOMPARE(scalar(QStringLiteral("select deleted_flag from nuitems where uid='t'")).toInt(), 1);
        QCOMPARE(changeLog().last(), QStringLiteral("UPDATE nuitems t"));
        QCOMPARE(changeLog().size(), 5);
        KyClock::setFixedDateTime(QDateTime());
    }

    void recountsFollowChanges_data() { TestDatabase::addDriverColumn(); }
    void recountsFollowChanges()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        project(QStringLiteral("p"), QStringLiteral("P"));
        context(QStringLiteral("c"), QStringLiteral("Desk"));
        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        task(QStringLiteral("t1"), QStringLiteral("p"));
        task(QStringLiteral("t2"), QStringLiteral("GLOBAL INBOX"));
        link(QStringLiteral("l1"), QStringLiteral("t1"), QStringLiteral("c"));

        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        const QModelIndex p = model.indexForUID(QStringLiteral("p"));
        const QModelIndex c = model.indexForUID(QStringLiteral("c"));
        model.recountItemsForAllProjects();
        QCOMPARE(p.siblingAtColumn(3).data().toString(), QStringLiteral("1"));
        QCOMPARE(c.siblingAtColumn(3).data().toString(), QStringLiteral("0"));
        model.recountItemsForAllContexts();
        QCOMPARE(c.siblingAtColumn(3).data().toString(), QStringLiteral("1"));
        QCOMPARE(changes.count(), 2);

        const QModelIndex inbox = model.indexForUID(QStringLiteral("GLOBAL INBOX"));
        QCOMPARE(inbox.siblingAtColumn(3).data().toString(), QStringLiteral("0"));
        changes.clear();
        model.updateCountForIndex(inbox);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(inbox.siblingAtColumn(3).data().toString(), QStringLiteral("1"));
        const QModelIndex review = model.indexForUID(QStringLiteral("INTERNAL REVIEW FLAGGED"));
        model.updateCountForIndex(review);
        QCOMPARE(review.siblingAtColumn(3).data().toString(), QStringLiteral("0"));
        QCOMPARE(model.indexForUID(QStringLiteral("GLOBAL DELETED")).siblingAtColumn(3).data().toString(), QStringLiteral("-1"));
    }
};

MERIVON_TEST_MAIN(TestProjectModel)
#include "tst_projectmodel.moc"
