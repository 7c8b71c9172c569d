#ifndef KYSYNCRESETNOTICE_H
#define KYSYNCRESETNOTICE_H

class QWidget;

// Tells the user, in a message box on parent, how resetting a sync partner went.
class KySyncResetNotice
{
public:
    static void show(QWidget* parent, bool succeeded);
};

#endif // KYSYNCRESETNOTICE_H
