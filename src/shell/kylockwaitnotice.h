#ifndef KYLOCKWAITNOTICE_H
#define KYLOCKWAITNOTICE_H

#include "storage/kylockwait.h"

#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>

#include <memory>

class QEvent;
class QFrame;
class QLabel;
class QMainWindow;
class QWindow;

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
// goes to the window it was given to once the change is over (before any work put off
// meanwhile), or is dropped if the change fails. Input given to a question opened during
// the wait goes to the question at once and is not kept.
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
    void changeIsOver() override;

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
    // Input kept for the change that waits, as its window got it.
    struct KeptInput
    {
        QPointer<QWindow> window;
        std::shared_ptr<QEvent> event;
    };
    void keep(QObject* watched, QEvent* event);
    static void give(const KeptInput& input);
    // The change failed, or may not have been saved: what was kept for it goes nowhere.
    void dropKept();
    void changeFailed();
    // The application's filter is on while a wait lasts or input is kept.
    void filterInput();

    QMainWindow* m_window;
    QFrame* m_note;
    QLabel* m_text;
    QLabel* m_refused;
    QTimer m_showLater;
    bool m_waiting = false;
    // The input given meanwhile is kept for after the wait (KyLockWait::HoldInput).
    bool m_holdingInput = false;
    // Input is kept from such a wait until its change is over, and given then.
    bool m_keeping = false;
    bool m_giving = false;
    bool m_filtering = false;
    QList<KeptInput> m_kept;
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
