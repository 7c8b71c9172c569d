// The window toolbar: its buttons and the identifiers it lists, the entries the
// bar shows for them, clicks, selection, images, and a toolbar declared in QML.
#include "testenvironment.h"

#include "platform/mactoolbarwidgetitem.h"
#include "platform/mactoolbutton.h"
#include "platform/qtmactoolbar.h"
#include "platform/qtmactoolbardelegate.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Exercises QtMacToolBar together with its delegate: buttons are added through the bar, found
// again by identifier or by QAction through the delegate, and shown as entries of an ordinary
// QToolBar. The two helpers read that QToolBar, one to reach the widget that a mouse click must
// hit, the other to list what is shown. The actions that the add calls return are held by scoped
// pointers declared after the bar, so they go before it does. Joining a window may take some turns
// of the event loop, so the tests wait for the toolbar's parent instead of reading it at once.
QToolButton* buttonOf(QtMacToolBar& bar, QAction* entry)
{
    // Null when the bar has no widget for the action, and also when the widget is of another
    // class, such as the one Qt makes for a separator.
    return qobject_cast<QToolButton*>(bar.toolBar()->widgetForAction(entry));
}

// A separator is written as "|" to tell it from a flexible space, which is an entry with empty
// text.
QStringList entryTexts(QtMacToolBar& bar)
{
    QStringList texts;
    for (QAction* entry : bar.toolBar()->actions())
        texts << (entry->isSeparator() ? QStringLiteral("|") : entry->text());
    return texts;
}

} // namespace

// Keeps no members, so each test works on a bar of its own and nothing carries over except the QML
// type registration.
class TestQtMacToolBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Has to happen before declaredInQml() loads its document, which imports this module by
        // the same name and version.
        qmlRegisterType<QtMacToolBar>("Merivon.Test", 1, 0, "MacToolBar");
        qmlRegisterType<MacToolButton>("Merivon.Test", 1, 0, "MacToolButton");
    }

    // Every list the toolbar answers names each button by its effective
    // identifier, or a built-in item by the Mac desktop's name for it.
    void identifierLists()
    {
        // An identifier given to the constructor comes back unchanged; the bar in declaredInQml()
        // gets none and answers with a default.
        QtMacToolBar bar(nullptr, QStringLiteral("QtPreferencesToolbar"));
        QCOMPARE(bar.identifier(), QStringLiteral("QtPreferencesToolbar"));
        QScopedPointer<QAction> plain(bar.addAction(QStringLiteral("Plain")));
        QScopedPointer<QAction> page(bar.addAction(QIcon(), QStringLiteral("Page"), QStringLiteral("page"), true));
        QScopedPointer<QAction> space(bar.addStandardItem(MacToolButton::FlexibleSpace));
        QScopedPointer<QAction> print(bar.addStandardItem(MacToolButton::PrintItem));
        QScopedPointer<QAction> extra(bar.addAllowedAction(QIcon(), QStringLiteral("Extra"), QStringLiteral("extra")));
        QtMacToolbarDelegate* delegate = bar.delegate();

        // Plain was added by its text alone, so its identifier is made by the bar. It must be
        // neither empty nor equal to another one, because clicks and lookups go by it.
        const QString generated = bar.identifierOf(plain.data());
        QVERIFY(!generated.isEmpty());
        QVERIFY(generated != bar.identifierOf(page.data()));
        // The order is that of the add calls. An action added with addAllowedAction() counts among
        // the defaults too, unlike a button in the allowedButtons list of the QML test.
        QCOMPARE(delegate->toolbarDefaultItemIdentifiers(),
                 QStringList({ generated, "page", "NSToolbarFlexibleSpaceItem", "NSToolbarPrintItem", "extra" }));
        QCOMPARE(delegate->toolbarAllowedItemIdentifiers(), delegate->toolbarDefaultItemIdentifiers());
        // Page was the one added with the selectable flag set to true.
        QCOMPARE(delegate->toolbarSelectableItemIdentifiers(), QStringList({ "page" }));
        // A built-in item is selectable only when its button is.
        delegate->defaultItems().at(3)->setSelectable(true);
        // Index 3 is the print item, after Plain, Page and the flexible space. The list follows
        // the buttons' current state, so the change shows up without rebuilding anything.
        QCOMPARE(delegate->toolbarSelectableItemIdentifiers(), QStringList({ "page", "NSToolbarPrintItem" }));

        // The bar shows the buttons in order, the flexible space as a gap; the
        // Mac print panel has no counterpart here.
        QCOMPARE(entryTexts(bar), QStringList({ "Plain", "Page", "", "Extra" }));
        QVERIFY(buttonOf(bar, plain.data()));
        QCOMPARE(buttonOf(bar, page.data())->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }

    // A click reaches the button's action, then the button announces it; with
    // two buttons of one identifier both reach the later one.
    void clicksAndSelection()
    {
        QtMacToolBar bar;
        QScopedPointer<QAction> unnamed(bar.addAction(QStringLiteral("Unnamed")));
        QScopedPointer<QAction> first(bar.addAction(QIcon(), QStringLiteral("First"), QStringLiteral("same"), true));
        QScopedPointer<QAction> second(bar.addAction(QIcon(), QStringLiteral("Second"), QStringLiteral("same"), true));
        QScopedPointer<QAction> other(bar.addAction(QIcon(), QStringLiteral("Other"), QStringLiteral("other"), true));
        QtMacToolbarDelegate* delegate = bar.delegate();
        QStringList heard;
        // Both signals write into one list, so their order is checked along with the fact that
        // each came once. The name is captured by value because the connections outlive this call.
        const auto listen = [&](QAction* action, const QString& name) {
            connect(action, &QAction::triggered, this, [&heard, name] { heard << name + QStringLiteral(" triggered"); });
            connect(delegate->buttonForItem(action), &MacToolButton::activated, this,
                    [&heard, name] { heard << name + QStringLiteral(" activated"); });
        };
        // Other is left out, as the test looks at its selection and not at its signals.
        listen(unnamed.data(), QStringLiteral("unnamed"));
        listen(first.data(), QStringLiteral("first"));
        listen(second.data(), QStringLiteral("second"));

        QWidget window;
        window.setLayout(new QVBoxLayout);
        bar.showInWindow(&window, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(bar.toolBar()->parentWidget(), &window);
        // In a plain widget the toolbar takes the menu bar's place in the layout, which Qt puts
        // above the contents. The action that would hide the bar is not offered there, while in a
        // main window it stays visible.
        QCOMPARE(window.layout()->menuBar(), bar.toolBar());
        QVERIFY(!bar.toolBar()->toggleViewAction()->isVisible());

        QTest::mouseClick(buttonOf(bar, unnamed.data()), Qt::LeftButton);
        QCOMPARE(heard, QStringList({ "unnamed triggered", "unnamed activated" }));
        heard.clear();
        // Entering by identifier has to give the same two signals in the same order as the mouse
        // click, each of them once.
        delegate->itemClicked(bar.identifierOf(unnamed.data()));
        QCOMPARE(heard, QStringList({ "unnamed triggered", "unnamed activated" }));

        heard.clear();
        delegate->itemClicked(QStringLiteral("same"));
        QCOMPARE(heard, QStringList({ "second triggered", "second activated" }));
        // Clicks, button lookup and item lookup must settle a duplicate identifier alike, or a
        // click would run another action than the one the lookups name.
        QCOMPARE(delegate->buttonForIdentifier(QStringLiteral("same"))->action(), second.data());
        QCOMPARE(delegate->toolbarItemForItemIdentifier(bar.toolBar(), QStringLiteral("same")), second.data());
        heard.clear();
        // An unknown identifier is ignored by itemClicked(), whereas the item lookup below gives
        // null and writes a debug message.
        delegate->itemClicked(QStringLiteral("nobody"));
        QVERIFY(heard.isEmpty());
        // Must stand before the call that logs: Qt Test compares the messages that come later, and
        // fails the test if this one does not arrive.
        QTest::ignoreMessage(QtDebugMsg, "Could not find toolbutton for itemIdentifier: \"nobody\"");
        QVERIFY(!delegate->toolbarItemForItemIdentifier(bar.toolBar(), QStringLiteral("nobody")));

        // One selectable button shows selected: the one named or clicked last.
        bar.setSelectedItemIdentifier(QStringLiteral("other"));
        QVERIFY(other->isChecked());
        QCOMPARE(bar.selectedItemIdentifier(), QStringLiteral("other"));
        bar.setSelectedItemIdentifier(QStringLiteral("same"));
        QVERIFY(second->isChecked());
        // Selection settles the duplicate in the same way, so First stays unmarked although it has
        // the chosen identifier.
        QVERIFY(!first->isChecked());
        QVERIFY(!other->isChecked());
        QTest::mouseClick(buttonOf(bar, other.data()), Qt::LeftButton);
        // A click moves the selection just as the setter does, and clears the mark on the button
        // selected before.
        QCOMPARE(bar.selectedItemIdentifier(), QStringLiteral("other"));
        QVERIFY(!second->isChecked());
        // A button that is not selectable is never marked.
        bar.setSelectedItemIdentifier(bar.identifierOf(unnamed.data()));
        QVERIFY(!unnamed->isChecked());
        // Naming a button that cannot be selected leaves the former selection in place instead of
        // clearing it.
        QCOMPARE(bar.selectedItemIdentifier(), QStringLiteral("other"));
    }

    void images_data()
    {
        QTest::addColumn<QString>("source");
        // The expected size of the button's image. A picture loaded from a source ends up 64 x 64,
        // a failed load gives an empty size, and an action's icon comes no larger than the 32 x 32
        // pixmap it was made of.
        QTest::addColumn<QSize>("cached");
        QTest::newRow("file of 100 x 50, stretched") << QStringLiteral("file") << QSize(64, 64);
        QTest::newRow("resource by qrc:") << QStringLiteral("qrc") << QSize(64, 64);
        QTest::newRow("missing file") << QStringLiteral("missing") << QSize(0, 0);
        QTest::newRow("action icon of 32 x 32 only") << QStringLiteral("icon") << QSize(32, 32);
    }
    void images()
    {
        QFETCH(QString, source);
        QFETCH(QSize, cached);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Not square on purpose: with its proportions kept the picture would come out as 64 x 32,
        // so the expected 64 x 64 shows that it is stretched.
        QImage wide(100, 50, QImage::Format_ARGB32);
        wide.fill(Qt::red);
        QVERIFY(wide.save(dir.filePath(QStringLiteral("wide.png"))));
        QPixmap small(32, 32);
        small.fill(Qt::blue);

        QtMacToolBar bar;
        QScopedPointer<QAction> action(bar.addAction(source == QLatin1String("icon") ? QIcon(small) : QIcon(),
                                                     QStringLiteral("Button"), QStringLiteral("b")));
        MacToolButton* button = bar.delegate()->buttonForIdentifier(QStringLiteral("b"));
        if (source == QLatin1String("file"))
            button->setIconSource(QUrl::fromLocalFile(dir.filePath(QStringLiteral("wide.png"))));
        else if (source == QLatin1String("qrc"))
            button->setIconSource(QUrl(QStringLiteral("qrc:/Pictomill Desktop/build/SettingsButtonGeneric32.png")));
        else if (source == QLatin1String("missing"))
            button->setIconSource(QUrl::fromLocalFile(dir.filePath(QStringLiteral("none.png"))));
        QAction* entry = bar.delegate()->toolbarItemForItemIdentifier(bar.toolBar(), QStringLiteral("b"));
        // The delegate answers with the very action that addAction() returned, so a caller may go
        // on using its own pointer.
        QCOMPARE(entry, action.data());
        QCOMPARE(button->image().size(), cached);
        // The entry has an icon exactly when the image has a size; the missing file, with 0 x 0,
        // leaves the entry as text.
        QCOMPARE(entry->icon().isNull(), cached.isEmpty());
    }

    // A button with a widget shows the widget as a field of fixed size, without an image.
    void widgetButton()
    {
        QtMacToolBar bar;
        QWidget window;
        // While shown the field is the bar's child, so it goes before the window.
        QLineEdit field;
        QScopedPointer<QAction> action(
            bar.addAllowedActionWidget(&field, QStringLiteral("Search"), QStringLiteral("search"), false));
        bar.showInWindow(&window, false);
        QTRY_COMPARE(field.parentWidget(), bar.toolBar());
        QCOMPARE(field.size(), QSize(MacToolbarWidgetItem::kWidth, MacToolbarWidgetItem::kHeight));
        // Equal minimum and maximum sizes fix the field's size, so the toolbar's layout cannot
        // stretch it.
        QCOMPARE(field.minimumSize(), field.maximumSize());
        QVERIFY(bar.delegate()->buttonForIdentifier(QStringLiteral("search"))->image().isNull());
        // Rebuilt, the bar hands the field back rather than destroying it.
        QScopedPointer<QAction> more(bar.addAction(QStringLiteral("More")));
        QCOMPARE(field.parentWidget(), bar.toolBar());
        // The field and More: the rebuild replaced the old entry instead of adding a second one
        // for the same field.
        QCOMPARE(entryTexts(bar).size(), 2);
    }

    // Until a QML view exists the toolbar waits; then it joins that view's
    // window, in its toolbar area, and the window keeps its menu bar.
    void showInMainWindowWaitsForAView()
    {
        QtMacToolBar bar;
        QScopedPointer<QAction> action(bar.addAction(QStringLiteral("One")));
        bar.showInMainWindow();
        // Leaves a bar that would join something without a view the time to do so, so that the
        // check after it means something.
        QTest::qWait(120);
        QVERIFY(!bar.toolBar()->parentWidget());

        QMainWindow window;
        QMenuBar* menuBar = window.menuBar();
        menuBar->addMenu(QStringLiteral("File"));
        // No second call to showInMainWindow() follows: the request made earlier has to find this
        // view by itself.
        auto* view = new QQuickWidget(&window);
        window.setCentralWidget(view);
        QTRY_COMPARE(bar.toolBar()->parentWidget(), &window);
        // Unlike in a plain widget, the bar must not take the menu bar's place here, or the File
        // menu would be gone.
        QCOMPARE(window.menuBar(), menuBar);
        QCOMPARE(window.toolBarArea(bar.toolBar()), Qt::TopToolBarArea);
        QVERIFY(bar.toolBar()->toggleViewAction()->isVisible());
    }

    // A toolbar declared in QML lists its buttons and extra buttons, joins the
    // window of its view, and a click on a button announces it there.
    void declaredInQml()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("Bar.qml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"(
import QtQuick
import Merivon.Test 1.0
Item {
    width: 200; height: 60
    MacToolBar {
        objectName: "toolbar"
        MacToolButton { text: "One"; identifier: "one"; selectable: true; toolTip: "The first" }
        MacToolButton { standardItem: MacToolButton.Separator }
        MacToolButton { text: "Two"; identifier: "two" }
        allowedButtons: [ MacToolButton { text: "Extra"; identifier: "extra"; selectable: true } ]
    }
}
)");
        // Closing writes out the buffered text, which the view reads from the disk below.
        file.close();
        QMainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* view = new QQuickWidget(&window);
        view->setSource(QUrl::fromLocalFile(file.fileName()));
        // Ready means that the registered types, their properties and the buttons declared as
        // plain children were all accepted.
        QCOMPARE(view->status(), QQuickWidget::Ready);
        window.setCentralWidget(view);
        auto* bar = view->rootObject()->findChild<QtMacToolBar*>(QStringLiteral("toolbar"));
        QVERIFY(bar);
        QCOMPARE(bar->identifier(), QStringLiteral("QtMacToolBar"));
        QtMacToolbarDelegate* delegate = bar->delegate();
        QCOMPARE(delegate->toolbarDefaultItemIdentifiers(), QStringList({ "one", "NSToolbarSeparatorItem", "two" }));
        // Extra comes from allowedButtons, so it is listed as allowed and as selectable, yet it is
        // no default and gets no entry in the bar.
        QCOMPARE(delegate->toolbarAllowedItemIdentifiers(),
                 QStringList({ "one", "NSToolbarSeparatorItem", "two", "extra" }));
        QCOMPARE(delegate->toolbarSelectableItemIdentifiers(), QStringList({ "one", "extra" }));
        QTRY_COMPARE(bar->toolBar()->parentWidget(), &window);
        QCOMPARE(entryTexts(*bar), QStringList({ "One", "|", "Two" }));

        QAction* one = bar->toolBar()->actions().at(0);
        QCOMPARE(one->toolTip(), QStringLiteral("The first"));
        QSignalSpy activated(delegate->buttonForIdentifier(QStringLiteral("one")), &MacToolButton::activated);
        // One is declared selectable, so a single click both announces the button once and makes
        // it the selected one.
        QTest::mouseClick(buttonOf(*bar, one), Qt::LeftButton);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(bar->selectedItemIdentifier(), QStringLiteral("one"));
    }
};

MERIVON_TEST_MAIN(TestQtMacToolBar)
#include "tst_qtmactoolbar.moc"
