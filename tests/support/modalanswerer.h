#ifndef MODALANSWERER_H
#define MODALANSWERER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QWidget;

// Answers the program's alert sheets (KyMessageBox) while a command runs:
// each one gets the given result; its title, body and owner (the window it
// belongs to) are kept.
class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(int answer);

    QStringList titles;
    QStringList texts;
    QList<QPointer<QWidget>> owners;

private:
    QTimer m_poll;
};

#endif // MODALANSWERER_H
