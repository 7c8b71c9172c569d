/*
 * Plays a drag in place of the platform by sending drag events straight to a widget. The
 * constructor gives KyDragExec a runner that first records what the drag carries, then walks the
 * path set by aimAt() and returns the resulting drop action. The getters therefore describe the
 * last drag even when it was aimed nowhere.
 */
#include "dragsimulator.h"

#include "widgets/kydragexec.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

DragSimulator::DragSimulator()
{
    KyDragExec::setRunner([this](QDrag* drag, Qt::DropActions supported, Qt::DropAction proposed) {
        ++m_count;
        const QMimeData* mime = drag->mimeData();
        m_formats = mime ? mime->formats() : QStringList();
        m_data.clear();
        for (const QString& format : m_formats)
            m_data.insert(format, mime->data(format));
        m_text = mime && mime->hasText() ? mime->text() : QString();
        m_pixmap = drag->pixmap();
        m_hotSpot = drag->hotSpot();
        m_supported = supported;
        m_proposed = proposed;
        m_result = Qt::IgnoreAction;
        // Without a target, points or data no event is sent, and the drag ends as
        // Qt::IgnoreAction.
        if (!m_target || m_path.isEmpty() || !mime)
            return m_result;
        QDragEnterEvent enter(m_path.first(), supported, mime, Qt::LeftButton, m_modifiers);
        QApplication::sendEvent(m_target, &enter);
        bool accepted = enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction;
        for (const QPoint& point : m_path) {
            // A handler may delete the target while it handles an event; the QPointer is then
            // null, so it is tested again before the next send.
            if (!m_target)
                return m_result;
            QDragMoveEvent move(point, supported, mime, Qt::LeftButton, m_modifiers);
            QApplication::sendEvent(m_target, &move);
            // Each move overwrites the answer of the one before, so the last point alone decides
            // between drop and leave.
            accepted = move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
        }
        if (!m_target)
            return m_result;
        if (!accepted) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(m_target, &leave);
            return m_result;
        }
        QDropEvent drop(m_path.last(), supported, mime, Qt::LeftButton, m_modifiers);
        QApplication::sendEvent(m_target, &drop);
        if (drop.isAccepted())
            m_result = drop.dropAction();
        return m_result;
    });
}

DragSimulator::~DragSimulator()
{
    // The runner captures this, so it must be replaced before the object is gone.
    KyDragExec::setRunner(KyDragExec::Runner());
}

void DragSimulator::aimAt(QWidget* target, const QList<QPoint>& path, Qt::KeyboardModifiers modifiers)
{
    m_target = target;
    m_path = path;
    m_modifiers = modifiers;
}

void DragSimulator::aimNowhere()
{
    m_target = nullptr;
    m_path.clear();
}
