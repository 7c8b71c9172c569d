#ifndef KYINSTALLCHECK_H
#define KYINSTALLCHECK_H

#include <QObject>

class KyHelpViewer;
class QQuickWidget;
class QWidget;

// A check of an installed program (MERIVON_CHECK_INSTALL=1): once its window has
// been painted, the program loads two of its panels and a help page from where it
// finds them, writes one line for each to standard output, and ends, with status 0
// when every one loaded and 1 otherwise. Packagers and the suite run it on a fresh
// installation; it changes nothing.
class KyInstallCheck : public QObject
{
    Q_OBJECT
public:
    static bool requested();
    // Starts the check on the painted window, loading the two panels' views and a
    // page in its help viewer; the program ends when it is done.
    static void start(QWidget* window, QQuickWidget* inspector, QQuickWidget* preview, KyHelpViewer* help);

private:
    explicit KyInstallCheck(QObject* parent);
    static bool checkPanel(QQuickWidget* view, const QString& name);
    void helpPageLoaded(bool ok);

    bool m_passed = true;
};

#endif // KYINSTALLCHECK_H
