/*
 * Draws the label's text as a white outline turned about its own middle, in a size hint fixed at
 * 20 by 120. setRotation() sets the angle and the point where that middle lands, and paintEvent()
 * reads both.
 */
#include "shell/kyrotatedlabel.h"

#include "widgets/kyfontfallback.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

KyRotatedLabel::KyRotatedLabel(QWidget* parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
    setRotation(90);
}

void KyRotatedLabel::setRotation(int degrees)
{
    m_rotation = degrees;
    // paintEvent() takes first() of this list, so it must never be empty; the constructor's
    // setRotation(90) fills it.
    m_centres = { degrees == 270 ? QPointF(8, 60) : QPointF(12, 60) };
    update();
}

QSize KyRotatedLabel::sizeHint() const
{
    return QSize(20, 120);
}

QSize KyRotatedLabel::minimumSizeHint() const
{
    return QSize(20, 120);
}

void KyRotatedLabel::mousePressEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    if (m_mainWidget) {
        m_mainWidget->setVisible(true);
        m_mainWidget->activateWindow();
    }
}

void KyRotatedLabel::paintEvent(QPaintEvent* event)
{
    // The frame's paint brings the style sheet's background; the label's own
    // would also draw the text upright across the turned one.
    QFrame::paintEvent(event);
    QPainter painter(this);
    QFont font = kyFallbackFont(QStringLiteral("Helvetica"), 14, QFont::Normal);
    font.setItalic(true);
    font.setStyleStrategy(QFont::ForceOutline);
    font.setStyleHint(QFont::Helvetica);
    QPainterPath path;
    path.addText(0, 0, font, text());
    const QRectF bounds = QFontMetricsF(font).boundingRect(text());
    const QPointF c(bounds.left() + bounds.width() / 2, bounds.top() + bounds.height() / 2);
    // The transforms reach the path in reverse order: its middle c goes to the origin, turns,
    // returns to c, then moves to the centre. With c = (30, -5) and centre (12, 60) this shift is
    // (-18, 65).
    painter.translate(m_centres.first() - c);
    painter.setRenderHints(QPainter::TextAntialiasing | QPainter::Antialiasing);
    painter.translate(c);
    painter.rotate(m_rotation);
    painter.translate(-c);
    painter.fillPath(path, Qt::white);
}
