/*
 * Drives the main window through its own tree, navigator and commands, then waits twice: first for
 * the inspector's window to be exposed, then for the field in its QML scene to carry the expected
 * text.
 */
#include "inspectoron.h"

#include "quickitems.h"

#include "library/nuprojecttreewidget.h"
#include "models/projectmodel.h"
#include "panels/nucollectiondetailsinspector.h"
#include "shell/kylistnavigator.h"
#include "shell/kywindowcommands.h"
#include "shell/mainwindow.h"

#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>

QQuickItem* openInspectorOn(MainWindow* window, const QString& uid, const QString& title)
{
    const QModelIndex row = window->libraryModel()->indexForUID(uid);
    window->libraryTree()->setCurrentIndex(row);
    window->listNavigator()->showRow(row);
    window->windowCommands()->toggleCollectionDetailsEditor();
    NuCollectionDetailsInspector* inspector = window->inspector();
    if (!QTest::qWaitForWindowExposed(inspector))
        return nullptr;
    QQuickItem* field = nullptr;
    // The field is looked up anew at each poll, and its text must match too, so a panel still
    // showing another title is not taken for ready.
    const bool shown = QTest::qWaitFor([&] {
        field = QuickItems::find(inspector->view()->rootObject(), QStringLiteral("titleField"));
        return field && field->property("text").toString() == title;
    });
    return shown ? field : nullptr;
}
