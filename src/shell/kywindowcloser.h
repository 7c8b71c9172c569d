#ifndef KYWINDOWCLOSER_H
#define KYWINDOWCLOSER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// "Close Window" for every window of the program. Main windows carry the
// command in their menu; every other window of ours (preferences, about box,
// welcome window, previews) gets the same keystroke here. It also knows which
// window is in front: a window kept above a main window counts before it.
class KyWindowCloser : public QObject
{
    Q_OBJECT
public:
    // The one closer of the application, installed on first use.
    static KyWindowCloser* instance();

    // The window "Close Window" acts on when `active` is the active window.
    QWidget* frontWindow(QWidget* active) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KyWindowCloser(QObject* parent);
    static bool isCompanionOf(QWidget* window, QWidget* owner);

    // Windows in the order they were last activated, newest last.
    QList<QPointer<QWidget>> m_activated;
};

#endif // KYWINDOWCLOSER_H
