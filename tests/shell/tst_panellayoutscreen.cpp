// TEST_LOCKS: xvfb_screen
// TEST_FONTS: second
// TEST_SCALES: 1.5
// The inspector and the context picker as the test display shows them, in both font
// sets and at both scales: the inspector's choices stay clear of its role boxes,
// and sub-contexts step in under their parents as in the library.
#include "fixturetree.h"
#include "quickitems.h"
#include "../models/modelundertest.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "xvfbscreen.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/contextmodel.h"
#include "models/projectmodel.h"
#include "panels/nucollectiondetailsinspector.h"
#include "panels/nucontextinspector.h"
#include "shell/mainwindow.h"

#include <QFontInfo>
#include <QQuickItem>
#include <QQuickWidget>

namespace {

// Two tests measure where Quick items end up once real windows have been drawn, and inRoot puts
// all their measurements into the coordinates of the view's root item so that edges from different
// parents can be compared. The first compares the right edge of each choice with the left edge of
// a role box; the second compares the left edges of the context marks. Each test fills its own
// SQLite database, opens its window, waits until the items exist, renders a frame and only then
// measures. The font is settled once, before either window is made.
QRectF inRoot(QQuickItem* item, QQuickItem* root)
{
    // mapRectToItem reads the rectangle in the item's own coordinates, hence the origin 0, 0; x()
    // and y() are relative to the parent and would count the offset twice.
    return item->mapRectToItem(root, QRectF(0, 0, item->width(), item->height()));
}

} // namespace

class TestPanelLayoutScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here keeps QtTest from running the test functions, so nothing is measured on
        // another platform.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // The panels write in the desktop's own font: under the second set, a desktop
        // whose font is that set's family.
        if (qEnvironmentVariable("MERIVON_TEST_FONTS") == QLatin1String("second")) {
            // Starts from a copy of the current font, so the size stays and the families alone
            // change.
            QFont desktop = QGuiApplication::font();
            desktop.setFamilies({ QStringLiteral("Nimbus Sans") });
            QGuiApplication::setFont(desktop);
            // QFont holds only what was asked for; QFontInfo tells what was found. Without this
            // check a missing family would be replaced silently and the widths measured in another
            // font.
            QVERIFY2(QFontInfo(desktop).family().startsWith(QLatin1String("Nimbus Sans")),
                     qPrintable(QFontInfo(desktop).family()));
        }
    }
    void init() { TestEnvironment::clearSettingsPastFirstRun(); }

    // Every choice of the project page, "Done" of the run status the widest row, ends
    // before the role boxes ("Contexts", "Responsible", "Accountable", ...) begin, and
    // shows its caption whole.
    void inspectorChoicesStayClearOfTheRoles()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), "project Garden  uid=pG  runstatus=3\n");
        MainWindow window;
        window.setGeometry(40, 40, 1000, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ProjectModel* library = window.projectDock()->projectModel();
        // Emitting the view's signal runs what is connected to a click without needing the row's
        // place on screen. The tree's own current row does not move.
        emit window.projectDock()->projectTreeWidget()->clicked(library->indexForUID(QStringLiteral("pG")));
        window.windowCommands()->toggleCollectionDetailsEditor();
        NuCollectionDetailsInspector* inspector = window.inspector();
        QTRY_VERIFY(inspector->isVisible());
        QQuickItem* root = inspector->view()->rootObject();
        QVERIFY(root);
        QTRY_VERIFY(root->property("isProject").toBool());
        // Items can appear after the page has switched to a project. Both must exist before
        // measuring, because inRoot dereferences the role2 item without a check.
        QTRY_VERIFY(QuickItems::find(root, QStringLiteral("runstatus3")) && QuickItems::find(root, QStringLiteral("role2")));
        // The returned image is dropped: the call is made to render a frame, which brings the
        // items' layout up to date.
        inspector->view()->grabFramebuffer();
        QTest::qWait(300);
        const QImage shot = XvfbScreen::grabScreen(&window);
        // Saved before the checks, so a failing run leaves its picture too. Font set and scale are
        // part of the name, as in inspector-project-second-1.5.png, so runs do not overwrite each
        // other.
        XvfbScreen::saveScreenshot(shot, QStringLiteral("inspector-project-%1-%2.png")
                                             .arg(qEnvironmentVariable("MERIVON_TEST_FONTS"),
                                                  qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"))));

        const qreal rolesLeft = inRoot(QuickItems::find(root, QStringLiteral("role2")), root).left();
        // Guards the measure itself: with the role box at the far right, every choice would clear
        // it trivially. In a root 400 wide, rolesLeft must be below 300.
        QVERIFY(rolesLeft < root->width() - 100);
        const struct
        {
            // Item names are the field followed by an index from 0, so category with count 3
            // stands for category0 to category2.
            const char* field;
            int count;
        } rows[] = { { "category", 3 }, { "status", 3 }, { "runstatus", 4 },
                     { "task_priority", 4 }, { "task_type", 3 }, { "protectionlevel", 6 } };
        for (const auto& row : rows) {
            for (int i = 0; i < row.count; ++i) {
                const QString name = QString::fromLatin1(row.field) + QString::number(i);
                QQuickItem* choice = QuickItems::find(root, name);
                QVERIFY2(choice, qPrintable(name));
                const QRectF box = inRoot(choice, root);
                // Leaves a gap of at least 4: with the roles at 250, a choice may end at 246 at
                // the latest.
                QVERIFY2(box.right() <= rolesLeft - 4,
                         qPrintable(QStringLiteral("%1 ends at %2, the roles begin at %3")
                                        .arg(name).arg(box.right()).arg(rolesLeft)));
                const QList<QQuickItem*> captions = choice->childItems();
                QVERIFY(!captions.isEmpty());
                // The first child is taken as the caption. Its implicit width is what the whole
                // text wants, even when less is given, so a cut caption shows up here: a choice 60
                // wide has room for 56.
                QVERIFY2(captions.first()->implicitWidth() <= choice->width() - 4, qPrintable(name));
            }
        }
        window.close();
    }

    // The picker's rows: each level 14 pixels further in, as the library's tree.
    void contextPickerIndentsSubContexts()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), R"(
            task Call Anna  uid=T project='GLOBAL INBOX'
            context Home  uid=cHome
              context Garden  uid=cGarden
                context Shed  uid=cShed
            context Office  uid=cOffice
        )");
        ModelUnderTest tasks(tdb.db(), QStringLiteral("GLOBAL INBOX"));
        const QModelIndex row = tasks->indexForUID(QStringLiteral("T"));
        QVERIFY(row.isValid());
        NuContextInspector picker;
        // The picker is declared after tasks and so destroyed first; the model outlives it.
        picker.setModel(tasks.model.get());
        picker.setSelectedTaskForContextType(row, QStringLiteral("T"), QString());
        picker.move(100, 100);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        ContextModel* contexts = picker.contextModel();
        QVERIFY(contexts);
        QQuickItem* root = picker.view()->rootObject();
        // Finds the row by uid, then the mark by row number: a context at row 2 has contextMark2.
        // Gives -1 while the row or its mark does not exist, which lets the caller poll.
        const auto markLeft = [&](const char* uid) -> qreal {
            for (int i = 0; i < contexts->rowCount(); ++i) {
                if (contexts->index(i, 0).data(ContextModel::UidRole).toString() == QLatin1String(uid)) {
                    QQuickItem* mark = QuickItems::find(root, QStringLiteral("contextMark%1").arg(i));
                    return mark ? inRoot(mark, root).left() : -1;
                }
            }
            return -1;
        };
        QTRY_VERIFY(markLeft("cShed") >= 0);
        picker.view()->grabFramebuffer();
        XvfbScreen::saveScreenshot(XvfbScreen::grabScreen(&picker), QStringLiteral("context-picker-levels.png"));
        const qreal home = markLeft("cHome");
        // Office follows a nest two levels deep, so this also shows that the indent returns to the
        // top level. With Home at 10, Garden must be at 24 and Shed at 38.
        QCOMPARE(markLeft("cOffice"), home);
        QCOMPARE(markLeft("cGarden"), home + 14);
        QCOMPARE(markLeft("cShed"), home + 28);
        picker.hide();
    }
};

MERIVON_XVFB_TEST_MAIN(TestPanelLayoutScreen)

#include "tst_panellayoutscreen.moc"
