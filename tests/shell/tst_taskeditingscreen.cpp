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
#include "widgets/nuactiondetailsviewdelegate.h"

#include <QAction>
#include <QLineEdit>
#include <QSettings>

namespace {
const char* const kFixture = R"(
project Home  uid=pH
  task First  uid=T1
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
        TestEnvironment::clearSettings();
        QSettings settings;
        settings.setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
        settings.setValue(QStringLiteral("showFirstRunWelcomeDialog"), QStringLiteral("0"));
    }

    // The new row's title is selected, so that typing replaces "untitled".
    void addedTaskTitleIsSelected()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        window.setGeometry(40, 40, 1100, 650);
        window.goToProject(QStringLiteral("pH"));
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        QVERIFY(giveFocus(&window, tree));

        window.addTaskAct->trigger();
        QLineEdit* title = openTitle(tree);
        QVERIFY(title);
        QTRY_VERIFY(title->hasFocus());
        QTest::qWait(200);
        QCOMPARE(title->selectedText(), QStringLiteral("untitled"));
        QTest::keyClicks(title, QStringLiteral("Buy milk"));
        QTest::keyClick(title, Qt::Key_Return);
        QTRY_VERIFY(!openTitle(tree));
        QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("Buy milk"));
        QVERIFY(tree->visualRect(tree->currentIndex()).height() <= 42);
        window.close();
    }
};

MERIVON_XVFB_TEST_MAIN(TestTaskEditingScreen)
#include "tst_taskeditingscreen.moc"
