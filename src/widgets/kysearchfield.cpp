#include "widgets/kysearchfield.h"

#include "storage/kyink.h"
#include "storage/kypainthelper.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

const QPainter::RenderHints FieldHints =
    QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;

} // namespace

KySearchField::KySearchField(QWidget* parent)
    : QLineEdit(parent)
{
    updateCornerRadius();
    setMouseTracking(true);
}

void KySearchField::updateCornerRadius()
{
    // Fully round ends: half the border box (the field less its 1-pixel margin). A radius
    // larger than that is dropped by the style sheet engine, which then draws square corners.
    const int radius = qBound(0, (height() - 2) / 2, 11);
    if (radius == m_radius)
        return;
    m_radius = radius;
    const QString r = QString::number(radius);
    setStyleSheet(QStringLiteral(
        "QLineEdit:!edit-focus, QLineEdit:!focus {border-width: 2px; border-style: solid; border-radius: %1px; "
        "padding-left: 18px; padding-right: 26px; border-color:lightgray; margin: 1px;} "
        "QLineEdit:edit-focus, QLineEdit:focus {border-width: 2px; border-style: solid; border-radius: %1px; "
        "padding-left: 18px; padding-right: 26px; border-color:rgb(90, 145, 228); margin: 1px;}").arg(r));
}

void KySearchField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    updateCornerRadius();
}

QSize KySearchField::minimumSizeHint() const
{
    return QSize(140, 21);
}

void KySearchField::paintEvent(QPaintEvent* event)
{
    const int w = width();
    {
        QPainter painter(this);
        painter.setRenderHints(FieldHints);
        KyPaintHelper::drawBarGround(&painter, rect());
    }

    QLineEdit::paintEvent(event);

    QPainter painter(this);
    painter.setRenderHints(FieldHints);
    painter.setOpacity(0.8);
    // The field's inside follows the palette: the dark glass takes its text colour where it
    // would not read on it. The clear button's grey disc reads on either.
    painter.drawPixmap(QRect(7, 6, 13, 13),
                       KyInk::pictureOn(QPixmap(QStringLiteral(":icons/06-magnifying-glass.png")),
                                        palette().color(QPalette::Base), palette().color(QPalette::Text)));
    if (!text().isEmpty())
        painter.drawPixmap(QRect(w - 20, 5, 15, 15), QPixmap(QStringLiteral(":icons2/SearchFieldClearButton15px.png")));
}

void KySearchField::mouseMoveEvent(QMouseEvent* event)
{
    QLineEdit::mouseMoveEvent(event);
    const qreal x = event->position().x();
    setCursor(x > 20 && x < width() - 21 ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void KySearchField::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->position().x() > width() - 20) {
        event->accept();
        emit clearClicked();
    }
    QLineEdit::mouseReleaseEvent(event);
}
