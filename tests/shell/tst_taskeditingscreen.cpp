// TEST_LOCKS: xvfb_screen
// TEST_ZONES: Europe/Berlin
// The task list's add, rename and editor closing in the main window on a real X
// display, where focus and activation follow the window system.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "windowfocus.h"
#include "xvfbscreen.h"

#include "models/actionmodel.h"
#include "shell/mainwindow.h"
#include "storage/kyclock.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kyactionbarbutton.h"
#include "widgets/kymessagebox.h"
#include "widgets/nuactiondetailsviewdelegate.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
const char* const kFixture = R"(
project Home  uid=pH
  task First  uid=T1
)";

const char* const kParentFixture = R"(
project Solo  uid=pS
  task Parent  uid=P1
    task Child  uid=C1
)";

QLineEdit* openTitle(NuActionTreeWidget* tree)
{
    for (QLineEdit* field : tree->viewport()->findChildren<QLineEdit*>(QStringLiteral("titleLineEdit"))) {
        if (field->isVisible())
            return field;
    }
    return nullptr;
}
} // namespace

class TestTaskEditingScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }
    void init()
    {
        TestEnvironment::clearSettingsPastFirstRun();
    }

    // Each way of adding opens the editor on the new row with its title selected, so
    // that typing replaces "untitled"; Return saves and the row goes back to its height.
    void addedTaskTitleIsSelected_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("menu") << "menu";
        QTest::newRow("shortcut") << "shortcut";
        QTest::newRow("action bar") << "action bar";
    }
    void addedTaskTitleIsSelected()
    {
        QFETCH(QString, way);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        window.setGeometry(40, 40, 1100, 650);
        window.listNavigator()->goToProject(QStringLiteral("pH"));
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        QVERIFY(giveFocus(&window, tree));

        if (way == QLatin1String("menu")) {
            window.action("addTask")->trigger();
        } else if (way == QLatin1String("shortcut")) {
            QTest::keyClick(tree, Qt::Key_Plus, Qt::ControlModifier);
        } else {
            QWidget* button = window.actionDock()->actionBar()->addButton();
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        }
        QTRY_VERIFY(openTitle(tree));
        QLineEdit* title = openTitle(tree);
        QTRY_VERIFY(title->hasFocus());
        // What painting and the window system do next must leave the editor as it is.
        QTest::qWait(200);
        QCOMPARE(title->selectedText(), QStringLiteral("untitled"));
        QTest::keyClicks(title, QStringLiteral("Buy milk"));
        QTest::qWait(100);
        QTest::keyClick(title, Qt::Key_Return);
        QTRY_VERIFY(!openTitle(tree));
        QCOMPARE(tree->model()->rowCount(), 2);
        QCOMPARE(tree->model()->index(1, 0).data().toString(), QStringLiteral("Buy milk"));
        const QString uid = tree->model()->index(1, KyTaskColumns::ColUid).data().toString();
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select name from nuitems where uid=?"), { uid }).toString(),
                 QStringLiteral("Buy milk"));
        QTest::qWait(100);
        for (int row = 0; row < 2; ++row)
            QCOMPARE(tree->visualRect(tree->model()->index(row, 0)).height(), 42);
        window.close();
    }

    // Auto-Complete confirmed by a click in the question's own window; back in the tree the
    // Undo key takes back the last record, the sub-task's completion.
    void undoShortcutWorksAfterTheQuestion()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kParentFixture);
        MainWindow window;
        window.setGeometry(40, 40, 1100, 650);
        window.listNavigator()->goToProject(QStringLiteral("pS"));
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        QVERIFY(giveFocus(&window, tree));
        const auto completed = [&tdb](const char* uid) {
            return !TestSql::value(tdb.db(), QStringLiteral("select completed_dt from nuitems where uid=?"),
                                   { QString::fromLatin1(uid) })
                        .isNull();
        };

        const QModelIndex parent = window.actionDock()->actionModel()->indexForUID(QStringLiteral("P1"));
        const QRect rect = tree->visualRect(parent);
        // The question takes the focus, as a shown window does, and its confirm button is clicked.
        QString title;
        QTimer::singleShot(0, [&title] {
            auto* box = qobject_cast<KyMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->text();
            box->activateWindow();
            QApplication::setActiveWindow(box);
            if (!QTest::qWaitFor([box] { return box->isActiveWindow(); })) {
                box->done(KyMessageBox::Cancelled);
                return;
            }
            for (QPushButton* button : box->findChildren<QPushButton*>()) {
                if (button->text() == QLatin1String("Auto-Complete"))
                    QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.topLeft() + QPoint(20, 15));
        QCOMPARE(title, QStringLiteral("Open subtasks found"));
        QVERIFY(completed("P1"));
        QVERIFY(completed("C1"));
        // The window manager hands the focus back to the window once the question has gone.
        QVERIFY(giveFocus(&window, tree));
        QTRY_VERIFY(window.action("undo")->isEnabled());

        // The last record is the sub-task's own.
        QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!completed("C1"));
        QVERIFY(completed("P1"));
        window.close();
    }
};

MERIVON_XVFB_TEST_MAIN(TestTaskEditingScreen)
#include "tst_taskeditingscreen.moc"
