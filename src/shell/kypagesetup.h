#ifndef KYPAGESETUP_H
#define KYPAGESETUP_H

#include <QObject>

class QWidget;

// File > Page Setup: the platform's page-setup dialog for a printer of its
// own, shown without blocking; its choices are not passed on to printing.
class KyPageSetup : public QObject
{
    Q_OBJECT
public:
    // Shows the dialog as a child of `parent` and returns it; it deletes
    // itself, and its printer, when closed.
    static QWidget* show(QWidget* parent);
};

#endif // KYPAGESETUP_H
