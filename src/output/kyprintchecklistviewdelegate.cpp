/*
 * Paints one task as a card of fixed height for the printed checklist. The paint method draws the
 * frame and two vertical lines itself, then passes fonts and geometry to paintRowParts of the base
 * class, which adds the check box, texts and pictures. Sizes are multiples of m_scale, and
 * sizeHint reports the same 42 steps of height that paint uses, so rows stacked by that height do
 * not overlap.
 */
#include "output/kyprintchecklistviewdelegate.h"

#include <QPainter>

KyPrintChecklistViewDelegate::KyPrintChecklistViewDelegate(QObject* parent)
    : KyPrintRowDelegate(parent)
{
}

QFont KyPrintChecklistViewDelegate::fontForArea(int area)
{
    const QString neue = QStringLiteral("Helvetica Neue");
    switch (area) {
    case 1:
        return printFont(neue, 11, QFont::Bold);
    case 2:
        return printFont(neue, 9);
    case 3:
    case 4:
        return printFont(neue, 10);
    case 5:
        return printFont(neue, 9);
    default:
        return printFont(QStringLiteral("Helvetica"), 9);
    }
}

void KyPrintChecklistViewDelegate::paintFullContextBar(QPainter* painter, QRect bar, QList<QStringList> tokens,
                                                       bool flag)
{
    Q_UNUSED(flag)
    paintTokenBar(painter, bar, tokens, fontForArea(3));
}

// With the scale of 4 a row is 168 units high, however long its title or many its contexts. Text
// that does not fit is cut, not wrapped.
QSize KyPrintChecklistViewDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(int(rowWidth(option, index)), 42 * m_scale);
}

void KyPrintChecklistViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    const RowValues values = rowValues(index);
    const qreal s = m_scale;
    const QRectF row(option.rect.left(), option.rect.top(), option.rect.width(), 42 * s);

    painter->save();
    setRenderHints(painter, true);
    painter->setOpacity(1);

    // Card outline, one device pixel wide.
    const qreal cx = row.left() + 7 * s;
    // This corner and the text column below repeat the cx, cy and tx that paintRowParts derives
    // from the same row. Changed here alone, the frame would move away from its contents.
    const qreal cy = row.top() + 3 * s;
    QPen outline(QColor(128, 128, 128));
    outline.setCosmetic(true);
    outline.setWidth(1);
    painter->setPen(outline);
    painter->setBrush(Qt::NoBrush);
    // The frame takes 36 of the row's 42 steps, which leaves 24 units between neighbouring cards
    // at scale 4.
    painter->drawRoundedRect(QRectF(cx, cy, row.width() - 12 * s, 36 * s), 3, 3);
    painter->setBackgroundMode(Qt::TransparentMode);

    // The two separators between the check box column and the text.
    const qreal tx = cx + 31 * s;
    // Thin vertical lines stay sharp without antialiasing; it is switched on again before the
    // texts and pictures.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    QColor faint(176, 180, 191);
    faint.setAlpha(70);
    QPen separator(faint);
    separator.setCosmetic(true);
    painter->setPen(separator);
    painter->drawLine(QPointF(tx - 2 * s, cy), QPointF(tx - 2 * s, cy + 35 * s));
    // The painter keeps its own copy of the pen, so the new colour needs another setPen.
    separator.setColor(QColor(176, 180, 191));
    painter->setPen(separator);
    painter->drawLine(QPointF(tx - s, cy), QPointF(tx - s, cy + 35 * s));
    setRenderHints(painter, true);
    painter->setPen(Qt::black);

    RowLayout layout;
    layout.rect = row;
    layout.s = s;
    layout.titleFont = fontForArea(1);
    layout.sideFont = fontForArea(5);
    layout.tokenFont = fontForArea(3);
    paintRowParts(painter, layout, index, values);
    painter->restore();
}
