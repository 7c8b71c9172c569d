#ifndef NUPANELHOST_H
#define NUPANELHOST_H

#include <QString>

class QQuickWidget;
class QWidget;

// What every window that hosts a QML panel shares: where the panel files are,
// a view that sizes its root item to itself, loading with the errors traced,
// transparency, and invoking the panel's root methods by name.
class NuPanelHost
{
public:
    // The application folder followed by "/../Resources/QML/".
    static QString qmlFolder();
    // The help pages below the panel folder.
    static QString helpFolder();

    // A new view without parent, resize mode SizeRootObjectToView.
    static QQuickWidget* createView();
    // Loads the panel file from the panel folder. Errors go to the debug log only;
    // returns whether the panel loaded without errors.
    static bool loadPanel(QQuickWidget* view, const QString& fileName);
    // Host and view transparent; the view draws no background of its own.
    static void makeTransparent(QWidget* host, QQuickWidget* view);
    // Calls a root method without arguments; a panel that lacks it is left alone.
    static bool invokeRootMethod(QQuickWidget* view, const char* method);
};

#endif // NUPANELHOST_H
