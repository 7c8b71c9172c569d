#ifndef DRAGSIMULATOR_H
#define DRAGSIMULATOR_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <Qt>

// Performs the drags the program starts through KyDragExec, as a user would:
// the drag enters a target widget, moves along the given points and is dropped
// at the last one when the last move was accepted, else it leaves. The events
// are built as the platform builds them (the drop's action follows the
// modifier keys). While it lives, no real drag runs.
class DragSimulator
{
public:
    DragSimulator();
    ~DragSimulator();

    // Where the next drags go; points in the target's coordinates (a view's viewport).
    void aimAt(QWidget* target, const QList<QPoint>& path, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The next drags are dropped nowhere (released outside any window).
    void aimNowhere();

    int dragCount() const { return m_count; }
    // What the last drag carried and how it ended.
    QStringList formats() const { return m_formats; }
    QByteArray data(const QString& format) const { return m_data.value(format); }
    QString text() const { return m_text; }
    QPixmap pixmap() const { return m_pixmap; }
    QPoint hotSpot() const { return m_hotSpot; }
    Qt::DropActions supportedActions() const { return m_supported; }
    Qt::DropAction proposedAction() const { return m_proposed; }
    Qt::DropAction result() const { return m_result; }

private:
    QPointer<QWidget> m_target;
    QList<QPoint> m_path;
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
    int m_count = 0;
    QStringList m_formats;
    QHash<QString, QByteArray> m_data;
    QString m_text;
    QPixmap m_pixmap;
    QPoint m_hotSpot;
    Qt::DropActions m_supported;
    Qt::DropAction m_proposed = Qt::IgnoreAction;
    Qt::DropAction m_result = Qt::IgnoreAction;
};

#endif // DRAGSIMULATOR_H
