/*
 * Measures and paints one printed task: a thin rule, the row parts drawn by the base class, and
 * the task's note underneath. sizeHint reserves the height that paint fills. Both take the note
 * from shownNote and its size from the same measured text, so the offsets and line limit must stay
 * in step between them. The font and note sizes feed both methods and have to be set before rows
 * are measured.
 */
#include "output/kyprinttasklistviewdelegate.h"

#include <QFontMetricsF>
#include <QPainter>

KyPrintTasklistViewDelegate::KyPrintTasklistViewDelegate(QObject* parent)
    : KyPrintRowDelegate(parent)
{
}

void KyPrintTasklistViewDelegate::setFontSize(int size)
{
    m_fontSize = size;
}

void KyPrintTasklistViewDelegate::setNoteSize(int size)
{
    m_noteSize = size;
}

QFont KyPrintTasklistViewDelegate::fontForArea(int area, int fontSize)
{
    // Base size in points: 11 for Large, 8 for Small, 9 for other values. The title adds one, so
    // it is 10 points bold at Normal and 12 at Large.
    int b = 9;
    if (fontSize == Large)
        b = 11;
    else if (fontSize == Small)
        b = 8;
    const QString neue = QStringLiteral("Helvetica Neue");
    switch (area) {
    case 1:
        return printFont(neue, b + 1, QFont::Bold);
    case 2:
        return printFont(neue, b);
    case 3:
    case 4:
        return printFont(neue, b + 1);
    case 5:
        return printFont(neue, b);
    default:
        return printFont(QStringLiteral("Helvetica"), b);
    }
}

void KyPrintTasklistViewDelegate::paintFullContextBar(QPainter* painter, QRect bar, QList<QStringList> tokens,
                                                      bool flag)
{
    Q_UNUSED(flag)
    paintTokenBar(painter, bar, tokens, fontForArea(3, Normal));
}

int KyPrintTasklistViewDelegate::noteLineLimit() const
{
    switch (m_noteSize) {
    case NoteLarge:
        return 6;
    case NoteNormal:
        return 4;
    case NoteSmall:
        return 2;
    // NoteNone and an index outside the enum give 0, which shownNote takes as the sign to show no
    // note.
    default:
        return 0;
    }
}

QString KyPrintTasklistViewDelegate::shownNote(const RowValues& values) const
{
    if (noteLineLimit() == 0)
        return QString();
    return values.comment.trimmed();
}

qreal KyPrintTasklistViewDelegate::measuredNoteHeight(const QString& note, qreal width) const
{
    if (note.isEmpty() || width <= 0)
        return 0;
    const QFontMetricsF metrics(fontForArea(4, m_fontSize), metricsDevice());
    // The appended line makes a one-line note measure as two lines. The height of 1e7 is large
    // enough that the width alone shapes the wrapping.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 1e7),
                                               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                               note + QStringLiteral("\nxxx"));
    return bounds.height();
}

int KyPrintTasklistViewDelegate::rowNoteHeight(const QString& note, qreal width) const
{
    if (note.isEmpty())
        return 0;
    const QFontMetricsF metrics(fontForArea(4, m_fontSize), metricsDevice());
    // Caps the height at the line limit: with NoteNormal a one-line note reserves two lines and a
    // ten-line note four.
    return int(qMin(measuredNoteHeight(note, width), metrics.lineSpacing() * noteLineLimit()));
}

int KyPrintTasklistViewDelegate::drawnNoteHeight(const QString& note, qreal width) const
{
    if (note.isEmpty())
        return 0;
    const QFontMetricsF metrics(fontForArea(4, m_fontSize), metricsDevice());
    // The line limit counts height(), without leading, and gives up another 3 * scale (9 units at
    // scale 3). qMax keeps the box from going negative.
    return qMax(0, int(qMin(measuredNoteHeight(note, width),
                            metrics.height() * noteLineLimit() - 3 * m_scale)));
}

QSize KyPrintTasklistViewDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const qreal width = rowWidth(option, index);
    const QString note = shownNote(rowValues(index));
    // At scale 3 a task without a note takes 126 units. A note is wrapped at the row width less
    // 228, the same inset paint uses.
    return QSize(int(width), int(42 * m_scale) + rowNoteHeight(note, width - 76 * m_scale));
}

void KyPrintTasklistViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    const RowValues values = rowValues(index);
    const qreal s = m_scale;
    const qreal W = option.rect.width();
    const QRectF row(option.rect.left(), option.rect.top(), W, 42 * s);

    painter->save();
    setRenderHints(painter, true);
    painter->setOpacity(1);

    // The rule above the task.
    const qreal cx = row.left() + 7 * s;
    const qreal cy = row.top() + 3 * s;
    QPen rule(QColor(176, 180, 191));
    rule.setCosmetic(true);
    rule.setWidth(1);
    painter->setPen(rule);
    painter->drawLine(QPointF(cx, cy), QPointF(cx + W, cy));
    painter->setBackgroundMode(Qt::TransparentMode);

    RowLayout layout;
    layout.rect = row;
    layout.s = s;
    layout.textOffset = m_fontSize == Large ? -s : (m_fontSize == Small ? s : 0);
    layout.titleFont = fontForArea(1, m_fontSize);
    layout.sideFont = fontForArea(5, m_fontSize);
    layout.tokenFont = fontForArea(3, Normal);
    paintRowParts(painter, layout, index, values);

    const QString note = shownNote(values);
    if (!note.isEmpty()) {
        const qreal tx = cx + 31 * s;
        const qreal noteWidth = W - 76 * s;
        const QRectF box(tx + 2 * s, cy + 32 * s, noteWidth, drawnNoteHeight(note, noteWidth));
        if (box.width() > 0 && box.height() > 0) {
            painter->setFont(fontForArea(4, m_fontSize));
            painter->setPen(QColor(160, 160, 164));
            // Lines beyond the box are cut here. Intersecting keeps a clip the caller has set, and
            // restore() brings it back.
            painter->setClipRect(box, Qt::IntersectClip);
            painter->drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, note);
        }
    }
    painter->restore();
}
