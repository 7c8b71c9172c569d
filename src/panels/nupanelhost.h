#ifndef NUPANELHOST_H
#define NUPANELHOST_H

#include <QString>

#include <functional>

class QQuickWidget;
class QWidget;

// What every window that hosts a QML panel shares: where the panel files are,
// a view that sizes its root item to itself, loading with the errors traced,
// transparency, and invoking the panel's root methods by name.
class NuPanelHost
{
public:
    // The panel files: share/merivon/qml beside the program's bin folder, in an
    // installation as in the build tree. Ends in a slash.
    static QString qmlFolder();
    // The help pages below the panel folder.
    static QString helpFolder();

    // A new view without parent, resize mode SizeRootObjectToView.
    static QQuickWidget* createView();
    // Loads the panel file from the panel folder. Errors go to the debug log only;
    // returns whether the panel loaded without errors.
    static bool loadPanel(QQuickWidget* view, const QString& fileName);

    // Context properties and import paths given to a view before its panel loads
    // are kept on the view and handed to its QML engine just before the panel
    // loads: asking the view for its context or engine makes the engine, which
    // is not wanted while the window is still being made.
    static void setContextProperty(QQuickWidget* view, const QString& name, const QVariant& value);
    static QVariant contextProperty(QQuickWidget* view, const QString& name);
    static void addImportPath(QQuickWidget* view, const QString& path);

    // Building a panel's QML is the larger part of making a panel window. While
    // deferring is on (start-up turns it on for the windows made before the main
    // window shows), loadPanelWhenNeeded only notes the file; the panel is loaded
    // when its view is first shown, when its root is first needed (ensureLoaded,
    // invokeRootMethod) or when loadDeferredPanels comes to it. Otherwise it loads at once.
    static void loadPanelWhenNeeded(QQuickWidget* view, const QString& fileName);
    static void setDeferring(bool defer);
    static bool isDeferring();
    // Loads the view's panel now if it is still waiting.
    static void ensureLoaded(QQuickWidget* view);
    static bool isWaiting(QQuickWidget* view);
    // Ends deferring and loads every waiting panel, one per pass of the event loop,
    // so that input that arrives in between is not held up by all of them; then
    // calls done (if given).
    static void loadDeferredPanels(std::function<void()> done = {});
    // Host and view transparent; the view draws no background of its own.
    static void makeTransparent(QWidget* host, QQuickWidget* view);
    // The view stays outside its host (owned by it) until the host is first shown: the
    // main window, whose children the panels are, would otherwise find a view drawn
    // through OpenGL among its children and compose every paint of its own through
    // OpenGL, which without a graphics card takes the processor.
    static void keepApartUntilShown(QWidget* host, QQuickWidget* view);
    // Puts the view into its host's layout, once, before the host is first shown.
    static void placeInHost(QWidget* host, QQuickWidget* view);
    // Calls a root method without arguments; a panel that lacks it is left alone.
    static bool invokeRootMethod(QQuickWidget* view, const char* method);
    // Hides a panel window and gives the keyboard back to the window it serves.
    // Only a panel that was up does that: hiding one already gone must not take
    // the keyboard from a window opened since (a dialog, say).
    static void hideToMaster(QWidget* host, QWidget* master);
};

#endif // NUPANELHOST_H
