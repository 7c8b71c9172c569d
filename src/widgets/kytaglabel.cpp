/*
 * Renders numbers into badge pixmaps. The style picks both the font and the base rectangle, the
 * rectangle is widened to the number, and composeNumberTag() paints dot, body and digits into a
 * transparent pixmap of that size. The setters change only stored state, so colours and style must
 * be set before composing; pixmaps already made keep their look.
 */
#include "widgets/kytaglabel.h"

#include "widgets/kyfontfallback.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

KyTagLabel::KyTagLabel(QWidget* parent)
    : QWidget(parent),
      m_topColor(255, 71, 83),
      m_middleColor(222, 8, 20),
      m_bottomColor(190, 0, 0),
      m_labelColor(Qt::white),
      m_font(kyFallbackFont(QStringLiteral("Arial"), 9, QFont::Light))
{
}

void KyTagLabel::setBaseColor(const QColor& top, const QColor& middle, const QColor& bottom)
{
    m_topColor = top;
    m_middleColor = middle;
    m_bottomColor = bottom;
}

void KyTagLabel::setLabelColor(const QColor& colour)
{
    m_labelColor = colour;
}

// Changes style and font together, so that text is measured in the font it is painted in. Until
// the first call the constructor's Arial request applies, although the style already counts as 0.
void KyTagLabel::setLabelStyle(int style)
{
    m_labelStyle = style;
    const QString family = QStringLiteral("Helvetica Neue");
    if (style == 0)
        m_font = kyFallbackFont(family, 9, QFont::Light);
    else if (style == 2)
        m_font = kyFallbackFont(family, 11, QFont::Normal);
    else
        m_font = kyFallbackFont(family, 10, QFont::Light);
}

QRect KyTagLabel::labelRectForCurrentStyle() const
{
    if (m_labelStyle == 0)
        return QRect(0, 0, 30, 12);
    if (m_labelStyle == 2)
        return QRect(0, 0, 28, 14);
    return QRect(4, 0, 30, 14);
}

QFont KyTagLabel::labelFont() const
{
    return m_font;
}

QRect KyTagLabel::badgeRectForNumber(int number) const
{
    // The style's rectangle, widened to the number's text in the font it is painted in,
    // at the screen's resolution. Digits sit within the style's height.
    QRect rect = labelRectForCurrentStyle();
    const QFontMetrics metrics(m_font, const_cast<KyTagLabel*>(this));
    // The text gets 8 pixels of margin: digits 26 wide need 34, so style 0 grows from 30 to 34,
    // while digits 10 wide leave it at 30.
    const int textWidth = metrics.horizontalAdvance(QString::number(number)) + 8;
    if (textWidth > rect.width())
        rect.setWidth(textWidth);
    return rect;
}

QPixmap KyTagLabel::composeNumberTag(int number, int marker) const
{
    const QRect rect = badgeRectForNumber(number);
    // right() and bottom() are inclusive and contain the rectangle's offset: x 4 and width 30 give
    // right() 33 and a pixmap 34 wide, whose 4 spare columns on the left show the marker dot.
    QPixmap pixmap(rect.right() + 1, rect.bottom() + 1);
    pixmap.fill(Qt::transparent);

    const qreal radius = qMin<qreal>(m_labelStyle == 2 ? 7 : 5, rect.height() / 2.0);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);

    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing);

    if (marker > 0) {
        // Painted before the clip, so the badge covers its right half.
        painter.setPen(Qt::NoPen);
        painter.setBrush(marker == 1 ? QColor(230, 200, 0) : QColor(198, 45, 55));
        painter.drawRoundedRect(QRect(rect.left() - 4, rect.top() + rect.height() / 2 - 5, 10, 10), 5, 5);
    }

    painter.setClipPath(path);
    if (m_labelStyle == 2) {
        painter.setBrush(m_middleColor);
    } else {
        QLinearGradient gradient(rect.width() / 2, 0, rect.width() / 2, rect.height());
        gradient.setColorAt(0, m_topColor);
        gradient.setColorAt(0.2, m_middleColor);
        gradient.setColorAt(1, m_bottomColor);
        painter.setBrush(gradient);
    }
    painter.setPen(Qt::NoPen);
    // A plain rectangle is enough here, because the clip path rounds its corners.
    painter.drawRect(rect);

    painter.setPen(m_labelColor);
    painter.setFont(m_font);
    // Centred on the digits' own outline: the line height of a Linux font is taller than the badge.
    const QString text = QString::number(number);
    const QRect ink = QFontMetrics(m_font, const_cast<KyTagLabel*>(this)).tightBoundingRect(text);
    // ink.top() is negative, as digits rise above the baseline: with a height of 14 and ink from
    // -7, 7 high, the baseline is 0 + 3 + 7 = 10 and the digits fill rows 3 to 9.
    const int baseline = rect.top() + (rect.height() - ink.height()) / 2 - ink.top();
    const int x = rect.left() + (rect.width() - ink.width()) / 2 - ink.left();
    painter.drawText(QPoint(x, baseline), text);
    painter.end();
    return pixmap;
}
