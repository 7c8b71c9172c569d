#ifndef KYLOCKWAITNOTICE_H
#define KYLOCKWAITNOTICE_H

#include "storage/kylockwait.h"

#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>

class QFrame;
class QLabel;
class QMainWindow;

// While a change waits for another program's write lock on the database, the window
// goes on painting and says, in a note over its top, that it waits. What the user
// clicks or types meanwhile is refused, and the note says so: it would otherwise act on
// a list the waiting change is about to alter, or start a change of its own inside the
// wait. A window opened during the wait (a question asked by a timer) still takes input;
// a question already open when the wait began does not, and shows the note over itself.
// Another window of ours that refuses input (the Preview, an inspector, the help) shows
// the note over itself too: a floating panel stays above the main window and may cover
// the note there, and the user looks where they clicked. A change the user types on after
// (a new task, a name saved by Return) keeps the input instead, and the note says so: it
// goes where it was going once the change is saved, or is refused if the change is not.
class KyLockWaitNotice : public QObject, public KyLockWait::Waiter
{
    Q_OBJECT
public:
    explicit KyLockWaitNotice(QMainWindow* window);
    ~KyLockWaitNotice() override;

    // The note: hidden but while a wait has lasted ShowAfterMs, or input was refused.
    QFrame* note() const { return m_note; }
    // Its text, and the line that tells of input refused (hidden until then).
    QLabel* noteText() const { return m_text; }
    QLabel* refusedText() const { return m_refused; }
    bool isWaiting() const { return m_waiting; }
    static constexpr int ShowAfterMs = 250;

    bool begin() override;
    void pass(int ms) override;
    void end(bool lockTaken) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QFrame* makeNote(QWidget* parent);
    void showNote();
    void placeNote(QFrame* note, QWidget* host);
    int noteWidth(const QWidget* host, int margin) const;
    // The note over the other window input was refused in: a window of its own, since
    // a panel's view stays above any widget laid over it.
    void showOtherWindowNote();
    // The window of ours input was aimed at, when it is neither the main window nor
    // the question, nor a menu or a tip.
    QWidget* otherWindowOf(QObject* watched) const;
    // The modal window open when the wait began, while it is still up.
    QWidget* openQuestion() const;
    void refuse();
    // Whether input aimed at watched goes to a window opened during the wait.
    bool belongsToNewModal(QObject* watched) const;

    QMainWindow* m_window;
    QFrame* m_note;
    QLabel* m_text;
    QLabel* m_refused;
    QTimer m_showLater;
    bool m_waiting = false;
    // The input given meanwhile is kept for after the wait (KyLockWait::HoldInput).
    bool m_holdingInput = false;
    QPointer<QWidget> m_modalAtStart;
    // The note over that window, owned by it.
    QPointer<QFrame> m_modalNote;
    // That window, where it grew to hold the note, and its heights before.
    QPointer<QWidget> m_grownQuestion;
    QPair<int, int> m_questionHeights;
    int m_questionHeight = 0;
    // The other window last refused input, and the note over it.
    QPointer<QWidget> m_otherWindow;
    QPointer<QFrame> m_otherNote;
};

#endif // KYLOCKWAITNOTICE_H
