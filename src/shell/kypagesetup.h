#ifndef KYPAGESETUP_H
#define KYPAGESETUP_H

#include <QObject>

class QWidget;

// File > Page Setup: the platform's page-setup dialog for a printer of its
// own, shown without blocking. Qt offers that dialog for installed printers
// only; with none, the user is told so instead.
class KyPageSetup : public QObject
{
    Q_OBJECT
public:
    // Shows the dialog, or the notice, as a child of `parent` and returns it;
    // it deletes itself when closed.
    static QWidget* show(QWidget* parent);
};

#endif // KYPAGESETUP_H
