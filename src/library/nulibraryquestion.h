#ifndef NULIBRARYQUESTION_H
#define NULIBRARYQUESTION_H

#include <QString>

class QWidget;

// Asks before a destructive library command, in the program's alert sheet
// over parent: a title, a body ("<br>" breaks lines), a confirm button named
// for the action and "Cancel". True only when the user confirms.
class NuLibraryQuestion
{
public:
    static bool ask(QWidget* parent, const QString& title, const QString& body, const QString& confirm);
};

#endif // NULIBRARYQUESTION_H
