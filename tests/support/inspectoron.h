#ifndef INSPECTORON_H
#define INSPECTORON_H

#include <QString>

class MainWindow;
class QQuickItem;

// Opens the main window's inspector on the library row uid, as selecting the row
// and the status bar's inspector button do, and answers the panel's title field
// once it shows title; nullptr when it does not in time.
QQuickItem* openInspectorOn(MainWindow* window, const QString& uid, const QString& title);

#endif // INSPECTORON_H
