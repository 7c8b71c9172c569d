#include <QSqlQuery>
#include <QtTest>

#include "fixturetree.h"
#include "models/projectmodel.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

namespace {

QSqlDatabase master()
{
    return QSqlDatabase::database(QStringLiteral("MASTER"));
}

// "uid project parent" of every task, by uid; "-" for NULL.
QStringList tasks()
{
    QStringList rows;
    QSqlQuery query(master());
    query.exec(QStringLiteral("select uid, nuprojects_uid, super_uid from nuitems order by uid"));
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < 3; ++i)
            fields << (query.value(i).isNull() ? QStringLiteral("-") : query.value(i).toString());
        rows << fields.join(QLatin1Char(' '));
    }
    return rows;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

bool refuseTaskDeletes(const QString& driver)
{
    if (driver == QLatin1String("sqlite"))
        return TestSql::exec(master(), QStringLiteral("create trigger refuse_delete before delete on nuitems"
                                                      " begin select raise(abort, 'refused'); end"));
    return TestSql::exec(master(), QStringLiteral("create or replace function refuse_delete() returns trigger as"
                                                  " $$ begin raise exception 'refused'; end $$ language plpgsql"))
        && TestSql::exec(master(), QStringLiteral("create trigger refuse_delete before delete on nuitems"
                                                  " for each row execute function refuse_delete()"));
}

bool allowTaskDeletes(const QString& driver)
{
    return TestSql::exec(master(), driver == QLatin1String("sqlite")
                                       ? QStringLiteral("drop trigger refuse_delete")
                                       : QStringLiteral("drop trigger refuse_delete on nuitems"));
}

} // namespace

class TestEmptyTrash : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }

    void removesExactlyWhatTheTrashShows_data() { TestDatabase::addDriverColumn(); }

    // T is trashed with sub-tasks of every kind below it: O is open and was
    // moved to project Q, D is deleted (with a deleted and an open sub-task of
    // its own), S is deleted but protected above the unlocked level. K is an
    // open task with a deleted sub-task; G was dropped on the Trash.
    void removesExactlyWhatTheTrashShows()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        MERIVON_FIXTURE(tdb.db(), R"(
            context X  uid=cX
            project P  uid=P
              task T  uid=T  deleted
                link cX
                task O  uid=O  project=Q
                  attachment aO
                task D  uid=D  deleted
                  task DD  uid=DD  deleted
                    attachment aDD
                    link cX
                  task DO  uid=DO
                    link cX
                task S  uid=S  deleted  level=4
              task K  uid=K
                task KD  uid=KD  deleted
            project Q  uid=Q
            task G  uid=G  project=P  parent='GLOBAL DELETED'
            row nuitempredecessors  uid=r1  itemuid=K  predecessoruid=D
            row nuitempredecessors  uid=r2  itemuid=DO  predecessoruid=K
        )");
        const QStringList before = tasks();
        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QStringList shown = model.itemsInTrash();
        shown.sort();
        QCOMPARE(shown, QStringList({ "D", "DD", "G", "KD", "T" }));

        // All or nothing: a refused delete leaves every task and its parent link.
        QVERIFY(refuseTaskDeletes(driver));
        QVERIFY(!model.emptyTrash());
        QCOMPARE(tasks(), before);
        QVERIFY(TestSql::changeLog(master()).isEmpty());
        QVERIFY(allowTaskDeletes(driver));

        QVERIFY(model.emptyTrash());
        QCOMPARE(tasks(), QStringList({ "DO P -", "K P -", "O Q -", "S P -" }));
        QCOMPARE(sorted(TestSql::column(master(), QStringLiteral("select itemuid from nuitemcontext"))), QStringList({ "DO" }));
        QCOMPARE(sorted(TestSql::column(master(), QStringLiteral("select itemuid from nuattachments"))), QStringList({ "O" }));
        QCOMPARE(sorted(TestSql::column(master(), QStringLiteral("select uid from nuitempredecessors"))), QStringList({ "r2" }));
        QCOMPARE(sorted(TestSql::changeLog(master())), QStringList({ "DELETE nuitems D", "DELETE nuitems DD", "DELETE nuitems G",
                                            "DELETE nuitems KD", "DELETE nuitems T", "UPDATE nuitems DO",
                                            "UPDATE nuitems O", "UPDATE nuitems S" }));

        // At the universal level the protected task shows in the Trash and goes too.
        model.setAuthenticationLevel(99);
        QCOMPARE(model.itemsInTrash(), QStringList({ "S" }));
        QVERIFY(model.emptyTrash());
        QCOMPARE(tasks(), QStringList({ "DO P -", "K P -", "O Q -" }));
    }
};

MERIVON_TEST_MAIN(TestEmptyTrash)
#include "tst_emptytrash.moc"
