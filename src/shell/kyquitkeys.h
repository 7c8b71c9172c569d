#ifndef KYQUITKEYS_H
#define KYQUITKEYS_H

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

class QAction;
class QMainWindow;
class QWidget;

// "Quit" for every window of the program. Main windows carry the command in their
// menu, whose keys act while a main window is active; in every other window of ours
// (the help pages, the preferences, the print window, the floating panels, the about
// box, the welcome window) the same keys quit as the menu's command does. A message
// waiting for its answer, and a dialog that holds the whole program, keep them.
class KyQuitKeys : public QObject
{
    Q_OBJECT
public:
    // The one watcher of the application, installed on first use.
    static KyQuitKeys* instance();
    // A main window's Quit command, which the keys trigger in the windows that belong to it.
    void add(QMainWindow* window, QAction* quit);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KyQuitKeys(QObject* parent);
    // The Quit command of the main window a window of ours belongs to (as its child or
    // transient), else of the first main window shown.
    QAction* quitFor(QWidget* window) const;

    QList<QPair<QPointer<QMainWindow>, QPointer<QAction>>> m_quits;
};

#endif // KYQUITKEYS_H
