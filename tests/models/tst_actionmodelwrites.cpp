// TEST_ZONES: UTC Europe/Berlin
#include "testdatabase.h"
#include "testenvironment.h"
#include "taskwritefixture.h"

#include "models/actionmodel.h"
#include "models/taskling.h"
#include "storage/kyclock.h"

#include <QSignalSpy>
#include <QTimeZone>

using namespace fixture;

class TestActionModelWrites : public QObject
{
    Q_OBJECT

private:
    const QString kNow = QStringLiteral("2026-03-10 14:30:00 +0000");

    // Project P with defaults (priority 3, type 2, level 1) and two default contexts.
    bool addProjectWithDefaults(QSqlDatabase db)
    {
        return insertProject(db, QStringLiteral("P"), QStringLiteral("Garden"),
                             { { QStringLiteral("task_priority"), 3 }, { QStringLiteral("task_type"), 2 },
                               { QStringLiteral("protectionlevel"), 1 } })
            && insertContext(db, QStringLiteral("C1"), QStringLiteral("Home"))
            && insertContext(db, QStringLiteral("C2"), QStringLiteral("Anna"))
            && insertLink(db, QStringLiteral("nuprojectcontext"), QStringLiteral("PC1"), QStringLiteral("P"),
                          QStringLiteral("C1"), QStringLiteral(""))
            && insertLink(db, QStringLiteral("nuprojectcontext"), QStringLiteral("PC2"), QStringLiteral("P"),
                          QStringLiteral("C2"), QStringLiteral("R"));
    }

private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 3, 10), QTime(14, 30), Qt::UTC));
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void projectDefaults_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        for (const QString driver : { QStringLiteral("sqlite"), QStringLiteral("postgres") }) {
            const QByteArray d = driver.toLatin1();
            QTest::newRow(d + " digit") << driver << QVariant(3) << "3";
            QTest::newRow(d + " null") << driver << QVariant(QMetaType::fromType<int>()) << "0";
            QTest::newRow(d + " two digits") << driver << QVariant(10) << "0";
            QTest::newRow(d + " negative") << driver << QVariant(-1) << "0";
        }
    }
    void projectDefaults()
    {
        QFETCH(QString, driver);
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(insertProject(db, QStringLiteral("P"), QStringLiteral("P"),
                              { { QStringLiteral("task_priority"), stored }, { QStringLiteral("task_type"), stored },
                                { QStringLiteral("protectionlevel"), stored } }));
        ModelUnderTest m(db, QStringLiteral("P"));
        QCOMPARE(m->defaultTaskPriorityForProjectUID(QStringLiteral("P")), expected);
        QCOMPARE(m->defaultTaskTypeForProjectUID(QStringLiteral("P")), expected);
        QCOMPARE(m->defaultTaskSecurityLevelForProjectUID(QStringLiteral("P")), expected);
        // A list that is no project, and a project uid holding a quote, give "0".
        QCOMPARE(m->defaultTaskPriorityForProjectUID(QStringLiteral("INTERNAL REVIEW NEXT STEPS")), QStringLiteral("0"));
        QCOMPARE(m->defaultTaskTypeForProjectUID(QStringLiteral("P' or '1'='1")), QStringLiteral("0"));
    }

    void appendSiblingStoresRowDefaultsAndContexts_data() { TestDatabase::addDriverColumn(); }
    void appendSiblingStoresRowDefaultsAndContexts()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(addProjectWithDefaults(db));
        ModelUnderTest m(db, QStringLiteral("P"));
        QCOMPARE(m->rowCount(), 0);
        QSignalSpy inserted(m.model.get(), &QAbstractItemModel::rowsInserted);

        const QString name = QStringLiteral("Bob's list");
        const QString uid = m->appendRowAsSibling(1, QModelIndex(), -1, name, QString(), QString(), QString(), true);
        QVERIFY(!uid.isEmpty());
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(m->rowCount(), 1);
        const QModelIndex row = m->index(0, 0);
        QCOMPARE(row.data().toString(), name);
        QCOMPARE(m->index(0, ActionModel::ColUid).data().toString(), uid);
        QCOMPARE(m->index(0, ActionModel::ColTaskType).data().toString(), QStringLiteral("2"));
        QCOMPARE(m->index(0, ActionModel::ColPriority).data().toString(), QStringLiteral("3"));
        QCOMPARE(m->index(0, ActionModel::ColProtectionLevel).data().toString(), QStringLiteral("1"));
        QCOMPARE(m->index(0, ActionModel::ColProjectUid).data().toString(), QStringLiteral("P"));
        QVERIFY(!m->index(0, ActionModel::ColProgressPercent).data().isValid());

        QSqlQuery q(db);
        q.prepare(QStringLiteral("select nuprojects_uid, name, super_uid, task_type, priority, protectionlevel, url, "
                                 "created_dt, review_dt, flagged from nuitems where uid=?"));
        q.addBindValue(uid);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("P"));
        QCOMPARE(q.value(1).toString(), name);
        QVERIFY(q.value(2).isNull());
        QCOMPARE(q.value(3).toInt(), 2);
        QCOMPARE(q.value(4).toInt(), 3);
        QCOMPARE(q.value(5).toInt(), 1);
        QCOMPARE(q.value(6).toString(), QString());
        QCOMPARE(q.value(7).toString(), kNow);
        QVERIFY(q.value(8).isNull());
        QCOMPARE(q.value(9).toInt(), 0);

        QCOMPARE(column(db, QStringLiteral("select type from nuitemcontext where itemuid=? order by contextuid"), { uid }),
                 QStringList({ QString(), QStringLiteral("R") }));
        const QStringList linkUIDs =
            column(db, QStringLiteral("select uid from nuitemcontext where itemuid=? order by id"), { uid });
        QCOMPARE(linkUIDs.size(), 2);
        QCOMPARE(changeLog(db), QStringList({ logEntry("INSERT", "nuitems", uid),
                                              logEntry("INSERT", "nuitemcontext", linkUIDs.at(0)),
                                              logEntry("INSERT", "nuitemcontext", linkUIDs.at(1)) }));

        // An explicit type wins over the project's default; a review date and a link are stored.
        const QString second = m->appendRowAsSibling(1, QModelIndex(), 1, QStringLiteral("Read"),
                                                     QStringLiteral("https://example.org/a'b"),
                                                     QStringLiteral("2026-03-11 08:00:00 +0000"), QString(), true);
        QVERIFY(!second.isEmpty());
        QCOMPARE(value(db, QStringLiteral("select task_type from nuitems where uid=?"), { second }).toInt(), 1);
        QCOMPARE(value(db, QStringLiteral("select review_dt from nuitems where uid=?"), { second }).toString(),
                 QStringLiteral("2026-03-11 08:00:00 +0000"));
        QCOMPARE(value(db, QStringLiteral("select link from nuattachments where itemuid=? and att_type='URL'"), { second })
                     .toString(),
                 QStringLiteral("https://example.org/a'b"));
        QCOMPARE(m->index(1, ActionModel::ColReviewDt).data().toString(), QStringLiteral("2026-03-11 08:00:00 +0000"));
    }

    void appendSiblingBesideSubtaskAndOutsideTree_data() { TestDatabase::addDriverColumn(); }
    void appendSiblingBesideSubtaskAndOutsideTree()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(insertProject(db, QStringLiteral("P"), QStringLiteral("P")));
        QVERIFY(insertTask(db, QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("Parent")));
        QVERIFY(insertTask(db, QStringLiteral("S"), QStringLiteral("P"), QStringLiteral("Child"),
                           { { QStringLiteral("super_uid"), QStringLiteral("T") } }));
        ModelUnderTest m(db, QStringLiteral("P"));
        const QModelIndex sub = m->indexForUID(QStringLiteral("S"));
        QVERIFY(sub.isValid());
        QVERIFY(sub.parent().isValid());

        const QString uid = m->appendRowAsSibling(1, sub, 0, QStringLiteral("Beside"), QString(), QString(),
                                                  QString(), true);
        QVERIFY(!uid.isEmpty());
        QCOMPARE(value(db, QStringLiteral("select super_uid from nuitems where uid=?"), { uid }).toString(),
                 QStringLiteral("T"));
        const QModelIndex parent = m->indexForUID(QStringLiteral("T"));
        QCOMPARE(m->rowCount(parent), 2);
        QCOMPARE(m->index(1, ActionModel::ColUid, parent).data().toString(), uid);
        // Defaults of a project without any: all "0".
        QCOMPARE(value(db, QStringLiteral("select priority from nuitems where uid=?"), { uid }).toInt(), 0);

        // Stored only: no row appears, the views hear nothing.
        QSignalSpy inserted(m.model.get(), &QAbstractItemModel::rowsInserted);
        const int topRows = m->rowCount();
        const QString hidden = m->appendRowAsSibling(1, QModelIndex(), -1, QStringLiteral("Hidden"), QString(),
                                                     QString(), QStringLiteral("GLOBAL INBOX"), false);
        QVERIFY(!hidden.isEmpty());
        QCOMPARE(m->rowCount(), topRows);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(value(db, QStringLiteral("select nuprojects_uid from nuitems where uid=?"), { hidden }).toString(),
                 QStringLiteral("GLOBAL INBOX"));
    }

    void creationRefusedLeavesNothing_data() { TestDatabase::addDriverColumn(); }
    void creationRefusedLeavesNothing()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(addProjectWithDefaults(db));
        QVERIFY(insertTask(db, QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("Template")));
        ModelUnderTest m(db, QStringLiteral("P"));
        QCOMPARE(m->rowCount(), 1);
        const int before = value(db, QStringLiteral("select count(*) from nuitems")).toInt();

        // The context links cannot be written: the task itself must not stay behind either.
        QVERIFY(exec(db, QStringLiteral("drop table nuitemcontext")));
        QSignalSpy inserted(m.model.get(), &QAbstractItemModel::rowsInserted);
        QCOMPARE(m->appendRowAsSibling(1, QModelIndex(), 0, QStringLiteral("x"), QString(), QString(), QString(), true),
                 QString());
        QCOMPARE(m->appendRowToCollection(QStringLiteral("P"), QStringLiteral("y"), QString(), QString()), QString());
        QVERIFY(!m->appendRowAsChild(1, m->index(0, 0)));
        QVERIFY(!m->appendRowAsSiblingUsingTemplate(1, QModelIndex(), QStringLiteral("T")));
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->rowCount(m->index(0, 0)), 0);
        QCOMPARE(value(db, QStringLiteral("select count(*) from nuitems")).toInt(), before);
        QCOMPARE(changeLog(db), QStringList());

        // The task table itself refuses.
        QVERIFY(exec(db, QStringLiteral("drop table nuitems")));
        QCOMPARE(m->appendRowAsSibling(1, QModelIndex(), 0, QStringLiteral("x"), QString(), QString(), QString(), true),
                 QString());
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(changeLog(db), QStringList());
    }

    void appendChild_data() { TestDatabase::addDriverColumn(); }
    void appendChild()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(addProjectWithDefaults(db));
        QVERIFY(insertTask(db, QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("Parent")));
        ModelUnderTest m(db, QStringLiteral("P"));

        QVERIFY(m->appendRowAsChild(1, m->indexForUID(QStringLiteral("T"))));
        const QModelIndex parent = m->indexForUID(QStringLiteral("T"));
        QCOMPARE(m->rowCount(parent), 1);
        const QString child = m->index(0, ActionModel::ColUid, parent).data().toString();
        QCOMPARE(m->index(0, 0, parent).data().toString(), QStringLiteral("untitled"));
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select super_uid, nuprojects_uid, task_type, priority, protectionlevel, url "
                                 "from nuitems where uid=?"));
        q.addBindValue(child);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("T"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("P"));
        QCOMPARE(q.value(2).toInt(), 2);
        QCOMPARE(q.value(3).toInt(), 3);
        QCOMPARE(q.value(4).toInt(), 1);
        QVERIFY(q.value(5).isNull());
        QCOMPARE(column(db, QStringLiteral("select count(*) from nuitemcontext where itemuid=?"), { child }),
                 QStringList({ QStringLiteral("2") }));

        QVERIFY(m->appendRowAsChild(1, QModelIndex()));
        QCOMPARE(m->rowCount(), 2);
        const QString top = m->index(1, ActionModel::ColUid).data().toString();
        QVERIFY(value(db, QStringLiteral("select super_uid from nuitems where uid=?"), { top }).isNull());
    }

    void duplicateCopiesTaskAndEveryContextLink_data() { TestDatabase::addDriverColumn(); }
    void duplicateCopiesTaskAndEveryContextLink()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(insertProject(db, QStringLiteral("P"), QStringLiteral("P")));
        QVERIFY(insertTask(db, QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("Report"),
                           { { QStringLiteral("comment"), QString("") },
                             { QStringLiteral("progresspercent"), 50 },
                             { QStringLiteral("priority"), 2 },
                             { QStringLiteral("flagged"), 1 },
                             { QStringLiteral("location"), QStringLiteral("Desk") },
                             { QStringLiteral("end_dt"), QStringLiteral("2026-04-01 10:00:00 +0000") } }));
        for (const QString c : { QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3") })
            QVERIFY(insertContext(db, c, c));
        QVERIFY(insertLink(db, "nuitemcontext", "L1", "T", "C1", QString()));
        QVERIFY(insertLink(db, "nuitemcontext", "L2", "T", "C1", QStringLiteral("R")));
        QVERIFY(insertLink(db, "nuitemcontext", "L3", "T", "C2", QStringLiteral("I")));
        QVERIFY(insertLink(db, "nuitemcontext", "L4", "T", "C3", QVariant(QMetaType::fromType<QString>())));
        ModelUnderTest m(db, QStringLiteral("P"));
        QCOMPARE(m->rowCount(), 1);

        QVERIFY(!m->appendRowAsSiblingUsingTemplate(1, QModelIndex(), QString()));
        QVERIFY(!m->appendRowAsSiblingUsingTemplate(1, QModelIndex(), QStringLiteral("nobody")));
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(changeLog(db), QStringList());

        QVERIFY(m->appendRowAsSiblingUsingTemplate(1, QModelIndex(), QStringLiteral("T")));
        QCOMPARE(m->rowCount(), 2);
        const QString copy = m->index(1, ActionModel::ColUid).data().toString();
        QVERIFY(!copy.isEmpty());
        QVERIFY(copy != QStringLiteral("T"));
        QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("Report"));
        QCOMPARE(m->index(1, ActionModel::ColLocation).data().toString(), QStringLiteral("Desk"));

        QSqlQuery q(db);
        q.prepare(QStringLiteral("select name, comment, progresspercent, priority, flagged, end_dt, created_dt, "
                                 "nuprojects_uid from nuitems where uid=?"));
        q.addBindValue(copy);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Report"));
        QVERIFY(q.value(1).isNull());
        QVERIFY(q.value(2).isNull());
        QCOMPARE(q.value(3).toInt(), 2);
        QCOMPARE(q.value(4).toInt(), 1);
        QCOMPARE(q.value(5).toString(), QStringLiteral("2026-04-01 10:00:00 +0000"));
        QCOMPARE(q.value(6).toString(), kNow);
        QCOMPARE(q.value(7).toString(), QStringLiteral("P"));

        // Every link comes along, the role links included; a NULL letter becomes a plain link.
        QCOMPARE(column(db, QStringLiteral("select contextuid || ':' || coalesce(type, '-') from nuitemcontext "
                                           "where itemuid=? order by contextuid, type"),
                        { copy }),
                 QStringList({ QStringLiteral("C1:"), QStringLiteral("C1:R"), QStringLiteral("C2:I"),
                               QStringLiteral("C3:") }));
        const QStringList log = changeLog(db);
        QCOMPARE(log.size(), 5);
        QCOMPARE(log.first(), logEntry("INSERT", "nuitems", copy));
        QCOMPARE(log.filter(QStringLiteral("INSERT nuitemcontext")).size(), 4);
    }

    void collectionTaskIsStoredWithoutNode_data() { TestDatabase::addDriverColumn(); }
    void collectionTaskIsStoredWithoutNode()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(addProjectWithDefaults(db));
        ModelUnderTest m(db, QStringLiteral("GLOBAL INBOX"));
        const int rows = m->rowCount();
        const QString uid = m->appendRowToCollection(QStringLiteral("P"), QStringLiteral("Site"),
                                                     QStringLiteral("https://example.org"),
                                                     QStringLiteral("2026-03-12 00:00:00 +0000"));
        QVERIFY(!uid.isEmpty());
        QCOMPARE(m->rowCount(), rows);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select nuprojects_uid, name, url, review_dt, priority, super_uid from nuitems "
                                 "where uid=?"));
        q.addBindValue(uid);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("P"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Site"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("https://example.org"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("2026-03-12 00:00:00 +0000"));
        QCOMPARE(q.value(4).toInt(), 3);
        QVERIFY(q.value(5).isNull());
        QCOMPARE(m->getAttachmentCountForUID(uid), 1);
        QCOMPARE(value(db, QStringLiteral("select count(*) from nuitemcontext where itemuid=?"), { uid }).toInt(), 2);
    }

    void completionAndDeletion_data() { TestDatabase::addDriverColumn(); }
    void completionAndDeletion()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(insertProject(db, QStringLiteral("P"), QStringLiteral("P")));
        QVERIFY(insertTask(db, QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("Task")));
        ModelUnderTest m(db, QStringLiteral("P"));
        const QString completed = QStringLiteral("select completed_dt from nuitems where uid='T'");

        QVERIFY(m->checkAndMarkAsCompleted(QStringLiteral("T")));
        QCOMPARE(value(db, completed).toString(), kNow);
        QCOMPARE(changeLog(db), QStringList({ logEntry("UPDATE", "nuitems", "T") }));
        // A second completion keeps the first time and logs nothing.
        KyClock::advanceMSecs(60000);
        QVERIFY(m->checkAndMarkAsCompleted(QStringLiteral("T")));
        QCOMPARE(value(db, completed).toString(), kNow);
        QCOMPARE(changeLog(db).size(), 1);

        QVERIFY(m->uncompleteItem(QStringLiteral("T")));
        QVERIFY(value(db, completed).isNull());
        QCOMPARE(changeLog(db).size(), 2);
        // Reopening an open task still runs and logs.
        QVERIFY(m->uncompleteItem(QStringLiteral("T")));
        QCOMPARE(changeLog(db).size(), 3);

        QVERIFY(m->checkAndMarkAsDeleted(QStringLiteral("T")));
        QCOMPARE(value(db, QStringLiteral("select deleted_flag from nuitems where uid='T'")).toInt(), 1);
        QCOMPARE(value(db, QStringLiteral("select deleted_dt from nuitems where uid='T'")).toString(),
                 QStringLiteral("2026-03-10 14:31:00 +0000"));
        QCOMPARE(changeLog(db).size(), 4);
        QVERIFY(m->checkAndMarkAsDeleted(QStringLiteral("T")));
        QCOMPARE(changeLog(db).size(), 4);
        QVERIFY(m->undeleteItem(QStringLiteral("T")));
        QVERIFY(value(db, QStringLiteral("select deleted_flag from nuitems where uid='T'")).isNull());
        QVERIFY(value(db, QStringLiteral("select deleted_dt from nuitems where uid='T'")).isNull());
        QCOMPARE(changeLog(db).size(), 5);

        // A uid of no task changes no row and leaves no change-log row.
        QVERIFY(m->uncompleteItem(QStringLiteral("nobody")));
        QVERIFY(m->undeleteItem(QStringLiteral("nobody")));
        QVERIFY(m->checkAndMarkAsCompleted(QStringLiteral("nobody")));
        QCOMPARE(changeLog(db).size(), 5);

        // A refused statement answers false and logs nothing.
        QVERIFY(exec(db, QStringLiteral("drop table nuitems")));
        QVERIFY(!m->checkAndMarkAsCompleted(QStringLiteral("T")));
        QVERIFY(!m->checkAndMarkAsDeleted(QStringLiteral("T")));
        QVERIFY(!m->undeleteItem(QStringLiteral("T")));
        QCOMPARE(changeLog(db).size(), 5);
    }

    void writeBatches_data() { TestDatabase::addDriverColumn(); }
    void writeBatches()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(insertProject(db, QStringLiteral("P"), QStringLiteral("P")));
        QVERIFY(insertTask(db, "T1", "P", "T1"));
        QVERIFY(insertTask(db, "T2", "P", "T2"));
        ModelUnderTest m(db, QStringLiteral("P"));
        const QString open = QStringLiteral("select count(*) from nuitems where completed_dt is null");

        // Given up: nothing of the batch stays, nested creation included.
        QVERIFY(m->beginWriteBatch());
        QVERIFY(m->checkAndMarkAsCompleted("T1"));
        QVERIFY(m->checkAndMarkAsCompleted("T2"));
        QVERIFY(!m->appendRowToCollection("P", "new", QString(), QString()).isEmpty());
        QVERIFY(!m->finishWriteBatch(false));
        QCOMPARE(value(db, open).toInt(), 2);
        QCOMPARE(value(db, QStringLiteral("select count(*) from nuitems")).toInt(), 2);
        QCOMPARE(changeLog(db), QStringList());

        QVERIFY(m->beginWriteBatch());
        QVERIFY(m->checkAndMarkAsCompleted("T1"));
        QVERIFY(m->checkAndMarkAsCompleted("T2"));
        QVERIFY(m->finishWriteBatch(true));
        QCOMPARE(value(db, open).toInt(), 0);
        QCOMPARE(changeLog(db).size(), 2);
    }

    void movesToListsAndProjects_data() { TestDatabase::addDriverColumn(); }
    void movesToListsAndProjects()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(insertProject(db, QStringLiteral("P"), QStringLiteral("P")));
        QVERIFY(insertProject(db, QStringLiteral("Q"), QStringLiteral("Q")));
        QVERIFY(insertTask(db, QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("Task")));
        ModelUnderTest m(db, QStringLiteral("P"));

        QVERIFY(m->moveNuItemToNuProject(QStringLiteral("T"), QStringLiteral("GLOBAL DELETED")));
        QCOMPARE(value(db, QStringLiteral("select deleted_flag from nuitems where uid='T'")).toInt(), 1);
        QVERIFY(value(db, QStringLiteral("select deleted_dt from nuitems where uid='T'")).isNull());
        QCOMPARE(value(db, QStringLiteral("select nuprojects_uid from nuitems where uid='T'")).toString(),
                 QStringLiteral("P"));
        QVERIFY(m->moveNuItemToNuProject(QStringLiteral("T"), QStringLiteral("GLOBAL COMPLETED")));
        QCOMPARE(value(db, QStringLiteral("select completed_dt from nuitems where uid='T'")).toString(), kNow);

        // Into a project: open and undeleted afterwards.
        QVERIFY(m->moveNuItemToNuProject(QStringLiteral("T"), QStringLiteral("Q")));
        QCOMPARE(value(db, QStringLiteral("select nuprojects_uid from nuitems where uid='T'")).toString(),
                 QStringLiteral("Q"));
        QVERIFY(value(db, QStringLiteral("select deleted_flag from nuitems where uid='T'")).isNull());
        QVERIFY(value(db, QStringLiteral("select completed_dt from nuitems where uid='T'")).isNull());
        QCOMPARE(changeLog(db), QStringList(3, logEntry("UPDATE", "nuitems", "T")));

        QVERIFY(exec(db, QStringLiteral("drop table nuitems")));
        QVERIFY(!m->moveNuItemToNuProject(QStringLiteral("T"), QStringLiteral("P")));
        QCOMPARE(changeLog(db).size(), 3);
    }

    void reviewDates_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QVariant>("stored");
        for (const QString driver : { QStringLiteral("sqlite"), QStringLiteral("postgres") }) {
            const QByteArray d = driver.toLatin1();
            QTest::newRow(d + " two hours ahead")
                << driver << QDateTime(QDate(2026, 6, 1), QTime(9, 0), QTimeZone(7200))
                << QVariant(QStringLiteral("2026-06-01 07:00:00 +0000"));
            QTest::newRow(d + " local") << driver << QDateTime(QDate(2026, 6, 1), QTime(9, 0)).toUTC().toLocalTime()
                                        << QVariant(QDateTime(QDate(2026, 6, 1), QTime(9, 0)).toUTC().toString(
                                               QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")));
            QTest::newRow(d + " invalid") << driver << QDateTime() << QVariant();
        }
    }
    void reviewDates()
    {
        QFETCH(QString, driver);
        QFETCH(QDateTime, date);
        QFETCH(QVariant, stored);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(insertTask(db, QStringLiteral("T"), QStringLiteral("GLOBAL INBOX"), QStringLiteral("Task"),
                           { { QStringLiteral("review_dt"), QStringLiteral("2020-01-01 00:00:00 +0000") } }));
        ModelUnderTest m(db, QStringLiteral("GLOBAL INBOX"));
        QVERIFY(m->setReviewDateForUID(date, QStringLiteral("T")));
        const QVariant review = value(db, QStringLiteral("select review_dt from nuitems where uid='T'"));
        if (stored.isValid())
            QCOMPARE(review.toString(), stored.toString());
        else
            QVERIFY(review.isNull());
        QCOMPARE(changeLog(db), QStringList({ logEntry("UPDATE", "nuitems", "T") }));
    }

    void subtaskTestsAndWalk_data() { TestDatabase::addDriverColumn(); }
    void subtaskTestsAndWalk()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        const QString p = QStringLiteral("P");
        QVERIFY(insertProject(db, p, p));
        QVERIFY(insertTask(db, "T", p, "T"));
        QVERIFY(insertTask(db, "A", p, "A", { { "super_uid", "T" } }));
        QVERIFY(insertTask(db, "A1", p, "A1", { { "super_uid", "A" }, { "deleted_flag", 1 } }));
        QVERIFY(insertTask(db, "B", p, "B", { { "super_uid", "T" } }));
        QVERIFY(insertTask(db, "D", p, "D"));
        QVERIFY(insertTask(db, "D1", p, "D1", { { "super_uid", "D" }, { "deleted_flag", 1 } }));
        QVERIFY(insertTask(db, "E", p, "E"));
        QVERIFY(insertTask(db, "E1", p, "E1", { { "super_uid", "E" }, { "completed_dt", QString("") } }));
        ModelUnderTest m(db, p);

        QCOMPARE(m->getSubtasksUIDListForTaskUID("T"), QStringList({ "A", "A1", "B" }));
        QCOMPARE(m->getSubtasksUIDListForTaskUID("B"), QStringList());
        QVERIFY(m->hasOpenSubtasks("T"));
        QVERIFY(!m->hasOpenSubtasks("D"));
        QVERIFY(!m->hasOpenSubtasks("E"));
        QVERIFY(m->hasUndeletedSubtasks("E"));
        QVERIFY(!m->hasUndeletedSubtasks("D"));
        QVERIFY(!m->hasUndeletedSubtasks("nobody"));

        // A cycle that came from elsewhere: the walk ends and never lists the task itself.
        QVERIFY(exec(db, QStringLiteral("update nuitems set super_uid='A1' where uid='T'")));
        QCOMPARE(m->getSubtasksUIDListForTaskUID("T"), QStringList({ "A", "A1", "B" }));
        QCOMPARE(m->getSubtasksUIDListForTaskUID("A"), QStringList({ "A1", "T", "B" }));
    }

    void reparenting_data() { TestDatabase::addDriverColumn(); }
    void reparenting()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        const QString p = QStringLiteral("P");
        QVERIFY(insertProject(db, p, p));
        QVERIFY(insertTask(db, "T", p, "T"));
        QVERIFY(insertTask(db, "A", p, "A", { { "super_uid", "T" } }));
        QVERIFY(insertTask(db, "A1", p, "A1", { { "super_uid", "A" } }));
        QVERIFY(insertTask(db, "U", p, "U"));
        ModelUnderTest m(db, p);
        QCOMPARE(m->rowCount(), 2);

        // Below itself or below one of its descendants: refused, nothing written.
        QVERIFY(!m->setSuperUIDForUID(QStringLiteral("T"), QStringLiteral("T")));
        QVERIFY(!m->setSuperUIDForUID(QStringLiteral("A1"), QStringLiteral("T")));
        QVERIFY(!m->setSuperUIDForUID(m->indexForUID(QStringLiteral("A1")), QStringLiteral("T")));
        QVERIFY(value(db, QStringLiteral("select super_uid from nuitems where uid='T'")).isNull());
        QCOMPARE(changeLog(db), QStringList());

        // Under another row of the tree, then back to the top level.
        QSignalSpy reset(m.model.get(), &QAbstractItemModel::modelReset);
        QVERIFY(m->setSuperUIDForUID(m->indexForUID(QStringLiteral("U")), QStringLiteral("T")));
        QCOMPARE(value(db, QStringLiteral("select super_uid from nuitems where uid='T'")).toString(),
                 QStringLiteral("U"));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(m->rowCount(), 1);
        QVERIFY(m->indexForUID(QStringLiteral("T")).parent().isValid());

        QVERIFY(m->setSuperUIDForUID(QModelIndex(), QStringLiteral("T")));
        QVERIFY(value(db, QStringLiteral("select super_uid from nuitems where uid='T'")).isNull());
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(changeLog(db), QStringList(2, logEntry("UPDATE", "nuitems", "T")));

        // A cycle already stored: walks end, and closing another one is refused.
        QVERIFY(exec(db, QStringLiteral("update nuitems set super_uid='A1' where uid='T'")));
        QVERIFY(!m->setSuperUIDForUID(QStringLiteral("A"), QStringLiteral("A1")));
    }

    void removingRows_data() { TestDatabase::addDriverColumn(); }
    void removingRows()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        const QString p = QStringLiteral("P");
        QVERIFY(insertProject(db, p, p));
        for (const char* uid : { "T1", "T2", "T3", "T4" })
            QVERIFY(insertTask(db, uid, p, uid));
        QVERIFY(insertTask(db, "S", p, "S", { { "super_uid", "T1" } }));
        ModelUnderTest m(db, p);
        QCOMPARE(m->rowCount(), 4);

        const QModelIndex t1 = m->indexForUID(QStringLiteral("T1"));
        QVERIFY(m->removeRows(0, 1, t1));
        QCOMPARE(m->rowCount(m->indexForUID(QStringLiteral("T1"))), 0);
        QCOMPARE(value(db, QStringLiteral("select deleted_flag from nuitems where uid='S'")).toInt(), 1);

        const QString second = m->index(1, ActionModel::ColUid).data().toString();
        const QString third = m->index(2, ActionModel::ColUid).data().toString();
        QVERIFY(m->removeRows(1, 2, QModelIndex()));
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(value(db, QStringLiteral("select deleted_flag from nuitems where uid=?"), { second }).toInt(), 1);
        QCOMPARE(value(db, QStringLiteral("select deleted_flag from nuitems where uid=?"), { third }).toInt(), 1);
        QCOMPARE(changeLog(db).size(), 3);

        // Out of range: refused, nothing happens.
        QVERIFY(!m->removeRows(2, 1, QModelIndex()));
        QVERIFY(!m->removeRows(-1, 1, QModelIndex()));

        // Taken out of the view only.
        const QString last = m->index(1, ActionModel::ColUid).data().toString();
        QVERIFY(m->removeRowFromView(1, QModelIndex()));
        QCOMPARE(m->rowCount(), 1);
        QVERIFY(value(db, QStringLiteral("select deleted_flag from nuitems where uid=?"), { last }).isNull());
        QCOMPARE(changeLog(db).size(), 3);

        // The database refuses: the row stays.
        QVERIFY(exec(db, QStringLiteral("drop table nuitems")));
        QVERIFY(!m->removeRows(0, 1, QModelIndex()));
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(changeLog(db).size(), 3);
    }

    void reloadProjectName_data() { TestDatabase::addDriverColumn(); }
    void reloadProjectName()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(insertProject(db, QStringLiteral("P"), QStringLiteral("P")));
        QVERIFY(insertTask(db, "T", "P", "T"));
        ModelUnderTest m(db, QStringLiteral("P"));
        QVERIFY(exec(db, QStringLiteral("update nuitems set nuprojects_uid='Q' where uid='T'")));
        m->reloadProjectNameForIndexFromDatabase(m->indexForUID(QStringLiteral("T")));
        QCOMPARE(m->index(0, ActionModel::ColProjectUid).data().toString(), QStringLiteral("Q"));
        QCOMPARE(changeLog(db), QStringList({ logEntry("UPDATE", "nuitems", "T") }));
    }
};

MERIVON_TEST_MAIN(TestActionModelWrites)
#include "tst_actionmodelwrites.moc"
