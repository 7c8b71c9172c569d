#include "panels/kywindowplacement.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
// The start of what QWidget::saveGeometry writes.
const quint32 kSavedGeometryMagic = 0x1D9D0CB;
// The part of a window that must be on a screen to move it: a piece of its title bar.
const int kGraspWidth = 64;
const int kGraspHeight = 32;
} // namespace

QRect KyWindowPlacement::fitted(const QRect& wanted, const QSize& least, const QRect& available)
{
    QSize size = wanted.size().expandedTo(least);
    if (!available.isValid())
        return QRect(wanted.topLeft(), size);
    size = size.boundedTo(available.size()).expandedTo(least);
    QRect placed(wanted.topLeft(), size);
    if (placed.right() > available.right())
        placed.moveRight(available.right());
    if (placed.bottom() > available.bottom())
        placed.moveBottom(available.bottom());
    // A window larger than the area keeps its top left corner (and title bar) in view.
    if (placed.left() < available.left())
        placed.moveLeft(available.left());
    if (placed.top() < available.top())
        placed.moveTop(available.top());
    return placed;
}

namespace {

// What QWidget::saveGeometry writes: the frame and normal geometry, then (from its
// second version on) the screen's number and width.
struct SavedGeometry
{
    QRect normal;
    int screenNumber = -1;
    int screenWidth = 0;
};

SavedGeometry readSaved(const QByteArray& saved)
{
    QDataStream stream(saved);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    stream >> magic >> major >> minor;
    if (stream.status() != QDataStream::Ok || magic != kSavedGeometryMagic || major < 1)
        return {};
    QRect frame;
    QRect normal;
    stream >> frame >> normal;
    if (stream.status() != QDataStream::Ok)
        return {};
    SavedGeometry result;
    result.normal = normal;
    if (major < 2)
        return result;
    qint32 screenNumber = -1;
    quint8 maximized = 0;
    quint8 fullScreen = 0;
    qint32 screenWidth = 0;
    stream >> screenNumber >> maximized >> fullScreen >> screenWidth;
    if (stream.status() == QDataStream::Ok) {
        result.screenNumber = screenNumber;
        result.screenWidth = screenWidth;
    }
    return result;
}

} // namespace

QRect KyWindowPlacement::savedNormalGeometry(const QByteArray& saved)
{
    return readSaved(saved).normal;
}

bool KyWindowPlacement::usable(const QRect& geometry, const QSize& least, const QList<QRect>& screens)
{
    if (!geometry.isValid() || geometry.width() < least.width() || geometry.height() < least.height())
        return false;
    for (const QRect& screen : screens) {
        const QRect shown = screen.intersected(geometry);
        if (shown.width() >= qMin(kGraspWidth, geometry.width()) && shown.height() >= qMin(kGraspHeight, geometry.height()))
            return true;
    }
    return false;
}

bool KyWindowPlacement::restore(QWidget* window, const QByteArray& saved, const QSize& least)
{
    const SavedGeometry geometry = readSaved(saved);
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!window || screens.isEmpty() || !geometry.normal.isValid())
        return false;
    // The toolkit puts a window whose screen is gone on the first one; a screen as
    // wide as before in our units means the same scale (and the same screen).
    const QScreen* screen = screens.value(geometry.screenNumber, screens.first());
    if (geometry.screenWidth != screen->geometry().width())
        return false;
    QList<QRect> areas;
    for (const QScreen* each : screens)
        areas << each->availableGeometry();
    if (!usable(geometry.normal, least, areas))
        return false;
    return window->restoreGeometry(saved);
}
