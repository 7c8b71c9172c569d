/*
 * Paints one translucent dark bar with an icon at the left and a title beside it. It only draws:
 * the widget that contains it decides what a drop there means.
 */
#include "shell/kydropframe.h"

#include "widgets/kyfontfallback.h"

#include <QPainter>

KyDropFrame::KyDropFrame(const QString& title, const QIcon& icon, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_icon(icon)
    , m_font(kyFallbackFont(QStringLiteral("Helvetica"), 12, QFont::Normal))
{
    setMinimumSize(180, 21);
}

QSize KyDropFrame::minimumSizeHint() const
{
    return QSize(180, 21);
}

void KyDropFrame::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), QColor(20, 20, 20, 200));
    painter.setPen(QColor(20, 20, 20, 50));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // The 22-pixel icon sits two pixels above the middle: in a bar 40 high it starts at 7, not 9.
    painter.drawPixmap(10, height() / 2 - 13, m_icon.pixmap(22, 22, QIcon::Normal, QIcon::Off));
    painter.setFont(m_font);
    const QRect textRect(40, 0, width() - 40, height());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    painter.setPen(Qt::black);
    // Black first, one pixel lower, then white over it: a shadow.
    painter.drawText(textRect.translated(0, 1), flags, m_title);
    painter.setPen(Qt::white);
    painter.drawText(textRect, flags, m_title);
}
