#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>

#include "fixturetree.h"
#include "librarybeside.h"
#include "../models/modelundertest.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/contextmodel.h"
#include "panels/nucontextinspector.h"

namespace {
QVariant panelProperty(NuPickerPopOver& picker, const char* name)
{
    return picker.view()->rootContext()->contextProperty(QString::fromLatin1(name));
}

// Row of a context in the picker's model, by uid.
int rowOf(ContextModel* model, const QString& uid)
{
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data(ContextModel::UidRole).toString() == uid)
            return row;
    return -1;
}
// Context uids of the pills a task row paints.
QStringList tokenUIDs(const QModelIndex& row)
{
    QStringList uids;
    for (const QStringList& token : row.data(ActionModel::ContextTokensRole).value<QList<QStringList>>())
        uids << token.value(0);
    return uids;
}
} // namespace

class TestNuContextInspector : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }

    void construction()
    {
        NuContextInspector picker;
        QCOMPARE(picker.view()->status(), QQuickWidget::Ready);
        QCOMPARE(picker.size(), QSize(250, 386));
        QCOMPARE(panelProperty(picker, "contextModel").toString(), QString());
        QCOMPARE(panelProperty(picker, "qtInputContextType").toString(), QString());
        QCOMPARE(panelProperty(picker, "qtPickerDirection").toInt(), 2);
        QVERIFY(!picker.contextModel());
    }

    void rolesAndToggles_data() { TestDatabase::addDriverColumn(); }
    void rolesAndToggles()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, R"(
            task Call Anna  uid=T project='GLOBAL INBOX'
              link cHome
              link cOffice  role=R
            context Home  uid=cHome
            context Office  uid=cOffice
            context Phone  uid=cPhone
        )");
        ModelUnderTest tasks(db, QStringLiteral("GLOBAL INBOX"));
        const QModelIndex row = tasks->indexForUID(QStringLiteral("T"));
        QVERIFY(row.isValid());

        NuContextInspector picker;
        picker.setModel(tasks.model.get());

        // The R button: the panel learns the role, and the model marks the R assignments only.
        picker.setSelectedTaskForContextType(row, QStringLiteral("T"), QStringLiteral("R"));
        QCOMPARE(panelProperty(picker, "qtInputContextType").toString(), QStringLiteral("R"));
        QCOMPARE(picker.view()->rootObject()->property("role").toString(), QStringLiteral("R"));
        ContextModel* roleModel = picker.contextModel();
        QVERIFY(roleModel);
        QCOMPARE(panelProperty(picker, "contextModel").value<QObject*>(), roleModel);
        QCOMPARE(roleModel->index(rowOf(roleModel, "cOffice"), 0).data(ContextModel::IsSelectedRole).toInt(), 1);
        QCOMPARE(roleModel->index(rowOf(roleModel, "cHome"), 0).data(ContextModel::IsSelectedRole).toInt(), 0);

        // The Context button: plain assignments, a new model object each time.
        picker.setSelectedTaskForContextType(row, QStringLiteral("T"), QString());
        ContextModel* plain = picker.contextModel();
        QVERIFY(plain && plain != roleModel);
        QCOMPARE(panelProperty(picker, "qtInputContextType").toString(), QString());
        QCOMPARE(plain->index(rowOf(plain, "cHome"), 0).data(ContextModel::IsSelectedRole).toInt(), 1);
        QCOMPARE(plain->index(rowOf(plain, "cOffice"), 0).data(ContextModel::IsSelectedRole).toInt(), 0);
        picker.setSelectedTaskForContextType(row, QStringLiteral("T"), QString());
        QVERIFY(picker.contextModel() != plain);

        // A click on Phone in the panel: the link is stored, the task's row is reported
        // changed and the library counts the task under Phone.
        TestSql::clearChangeLog(db);
        LibraryBeside library(db);
        QCOMPARE(library.count("cPhone"), 0);
        QSignalSpy rowChanged(tasks.model.get(), &QAbstractItemModel::dataChanged);
        const int phone = rowOf(picker.contextModel(), "cPhone");
        QVERIFY(QMetaObject::invokeMethod(picker.view()->rootObject(), "toggle", Q_ARG(QVariant, phone),
                                          Q_ARG(QVariant, QStringLiteral("cPhone"))));
        QCOMPARE(library.count("cPhone"), 1);
        // The picker reports the row, and the change feed has it read again: only that row.
        QVERIFY(!rowChanged.isEmpty());
        for (const QList<QVariant>& changed : std::as_const(rowChanged))
            QCOMPARE(changed.first().toModelIndex().row(), row.row());
        QCOMPARE(TestSql::value(db, "select type from nuitemcontext where contextuid='cPhone'").toString(), QString());
        QCOMPARE(TestSql::changeLog(db).size(), 1);
        // The row repainted on that report shows the new pill.
        QVERIFY(tokenUIDs(tasks->index(row.row(), 0, row.parent())).contains(QStringLiteral("cPhone")));

        // Toggled again: the link is gone.
        picker.setSelectedTaskForContextType(row, QStringLiteral("T"), QString());
        QVERIFY(QMetaObject::invokeMethod(picker.view()->rootObject(), "toggle",
                                          Q_ARG(QVariant, rowOf(picker.contextModel(), "cPhone")),
                                          Q_ARG(QVariant, QStringLiteral("cPhone"))));
        QCOMPARE(TestSql::value(db, "select count(*) from nuitemcontext where contextuid='cPhone'").toInt(), 0);
        QVERIFY(!tokenUIDs(tasks->index(row.row(), 0, row.parent())).contains(QStringLiteral("cPhone")));
        QCOMPARE(library.count("cPhone"), 0);
    }

    void aReplacedTaskModelIsNotTouched_data() { TestDatabase::addDriverColumn(); }
    void aReplacedTaskModelIsNotTouched()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), R"(
            task Call Anna  uid=T project='GLOBAL INBOX'
            context Home  uid=cHome
        )");
        LibraryBeside library(tdb.db());
        NuContextInspector picker;
        {
            ModelUnderTest tasks(tdb.db(), QStringLiteral("GLOBAL INBOX"));
            picker.setModel(tasks.model.get());
            picker.setSelectedTaskForContextType(tasks->indexForUID("T"), QStringLiteral("T"), QStringLiteral("A"));
        }
        // The task list was rebuilt and its old model is gone: a click in the panel still
        // stores the link, and the library counts it.
        QVERIFY(!picker.model());
        QCOMPARE(library.count("cHome"), 0);
        QVERIFY(QMetaObject::invokeMethod(picker.view()->rootObject(), "toggle",
                                          Q_ARG(QVariant, rowOf(picker.contextModel(), "cHome")),
                                          Q_ARG(QVariant, QStringLiteral("cHome"))));
        QCOMPARE(TestSql::value(tdb.db(), "select type from nuitemcontext where itemuid='T' and contextuid='cHome'")
                     .toString(),
                 QStringLiteral("A"));
        QCOMPARE(library.count("cHome"), 1);
        // Without a task model at all a report changes nothing and touches no model.
        NuContextInspector bare;
        bare.contextAssignmentChanged(QStringLiteral("cHome"));
        QCOMPARE(library.count("cHome"), 1);
    }
};

MERIVON_TEST_MAIN(TestNuContextInspector)
#include "tst_nucontextinspector.moc"
