/*
 * Turns the database notifier's readFailed signal into a sheet over the window. While the window
 * is hidden the text waits in m_pending, and the window's Show event, seen through an event
 * filter, queues its display.
 */
#include "kyreadfailurenotice.h"

#include "storage/kydberrornotifier.h"

#include <QEvent>
#include <QWidget>

KyReadFailureNotice::KyReadFailureNotice(QWidget* window)
    : KyFailureNotice(window, tr("The data could not be read.")),
      m_window(window)
{
    connect(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::readFailed, this,
            &KyReadFailureNotice::showFailure);
    window->installEventFilter(this);
}

void KyReadFailureNotice::showFailure(const QString& message)
{
    if (!m_window->isVisible()) {
        // Only the newest text is kept: a second failure before the window shows replaces the
        // first.
        m_pending = message;
        return;
    }
    showSheet(message);
}

bool KyReadFailureNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Show && !m_pending.isEmpty()) {
        // After the window is up: a sheet needs its window on screen.
        QMetaObject::invokeMethod(this, [this] {
            // Checked again because this runs later: an earlier queued call may have shown the
            // text, or the window may be hidden again.
            if (m_pending.isEmpty() || !m_window->isVisible())
                return;
            const QString message = m_pending;
            m_pending.clear();
            showSheet(message);
        }, Qt::QueuedConnection);
    }
    return KyFailureNotice::eventFilter(watched, event);
}
