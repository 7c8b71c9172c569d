// Every registered fixed list, and every library header, names no project: tasks an
// earlier version filed under such an id are listed, counted and named under the Inbox.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "models/actionmodel.h"
#include "models/projectmodel.h"
#include "models/tasklistkind.h"
#include "models/tasklistparams.h"
#include "storage/kylistids.h"

// Files one task under each registered list id other than the Inbox's, and under four ids named by
// hand, and checks that they come out under the Inbox. The ids become lines of a text fixture,
// which fills the test database. The Inbox is then read twice, through the list model and through
// the project's own counter, and both must agree with the same expected uids.
class TestTaskListKinds : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }

    void fixedListIdsFileIntoTheInbox_data() { TestDatabase::addDriverColumn(); }
    void fixedListIdsFileIntoTheInbox()
    {
        MERIVON_TEST_DATABASE(tdb);
        QStringList ids = { KyListIds::Focus, KyListIds::Projects, KyListIds::Contexts, KyListIds::Archive };
        for (const TaskListKind& kind : TaskListKind::all()) {
            if (kind.id != KyListIds::Inbox)
                ids << QString(kind.id);
        }
        QString fixture = QStringLiteral("project Home  uid=pH\n  task Home task  uid=tHome\n"
                                         "task Inbox task  uid=t0  project='GLOBAL INBOX'\n");
        QStringList expected = { QStringLiteral("t0") };
        // t0 is the Inbox's own task, so the id at index 0 gets t1. An id met twice would just
        // file one more task.
        for (int i = 0; i < ids.size(); ++i) {
            const QString uid = QStringLiteral("t%1").arg(i + 1);
            fixture += QStringLiteral("task Filed %1  uid=%2  project='%3'\n").arg(i).arg(uid, ids.at(i));
            expected << uid;
        }
        MERIVON_FIXTURE(tdb.db(), fixture);

        TaskListParams inbox;
        inbox.listUID = QString(KyListIds::Inbox);
        inbox.completedFilter = TaskListParams::AllTasks;
        ActionModel model(tdb.db(), inbox);
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, KyTaskColumns::ColUid);
            shown << index.data().toString();
            QCOMPARE(index.data(ActionModel::ProjectNameRole).toString(), QStringLiteral("Inbox"));
        }
        // Sorted as text on both sides, t10 before t2, so the list's own order plays no part.
        shown.sort();
        expected.sort();
        QCOMPARE(shown, expected);
        // ids.size() + 1 tasks: tHome stays with its project.
        QCOMPARE(ProjectModel::countItemsForProject(QString(KyListIds::Inbox), 0), QString::number(expected.size()));
    }
};

MERIVON_TEST_MAIN(TestTaskListKinds)
#include "tst_tasklistkinds.moc"
