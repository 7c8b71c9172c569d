#ifndef APPBADGELABEL_H
#define APPBADGELABEL_H

#include <QString>

class MainWindow;

// What the application's badge shows once the window's badge count has come in (the
// review counts are taken beside the window).
class AppBadgeLabel
{
public:
    // The badge's label after the count running or waiting has ended; a note in place
    // of the label when it was still counting after some seconds.
    static QString counted(MainWindow& window);
    // Lets the event loop run until no badge count runs or waits; false after some seconds.
    static bool waitForCount(MainWindow& window);
};

#endif // APPBADGELABEL_H
