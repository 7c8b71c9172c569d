/*
 * A 20 ms timer looks for an active modal box, since a modal exec() blocks its caller while its
 * own event loop still delivers timeouts.
 */
#include "modalanswerer.h"

#include "widgets/kymessagebox.h"

#include <QApplication>

ModalAnswerer::ModalAnswerer(int answer)
{
    m_poll.setInterval(20);
    QObject::connect(&m_poll, &QTimer::timeout, this, [this, answer] {
        if (auto* box = qobject_cast<KyMessageBox*>(QApplication::activeModalWidget())) {
            titles << box->text();
            texts << box->informativeText();
            owners << box->owner();
            box->done(answer);
        }
    });
    m_poll.start();
}
