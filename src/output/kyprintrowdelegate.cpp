/*
 * Supplies what the print layouts share: reading a task's values from its model row, measuring,
 * and painting the parts of a row. A layout's paint method collects the texts with rowValues,
 * fills a RowLayout with its rectangle, scale and fonts, and calls paintRowParts, which places the
 * parts and uses the small drawing helpers. Text is measured on the device painted on, because
 * point sizes give different widths at different resolutions. Pens set by paintRowParts remain
 * set, so the caller saves and restores the painter around it.
 */
#include "output/kyprintrowdelegate.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "models/actionmodel.h"
#include "models/kytextbesidepicture.h"
#include "storage/kyhelper.h"
#include "storage/kystoreddates.h"

namespace {

// A page of 300 dots per inch, for measuring when no printer is set.
QPaintDevice* printResolutionPage()
{
    // Made once and kept, so the returned pointer stays valid. One pixel is enough, since only the
    // resolution is read: 300 / 0.0254 rounds to 11811 dots per metre.
    static QImage page = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = qRound(300 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &page;
}

// Works from an index in whichever column; a column the model does not have gives an empty text.
QString columnText(const QModelIndex& index, int column)
{
    return index.sibling(index.row(), column).data(Qt::DisplayRole).toString();
}

// A text that is no decimal number reads as 0.
int decimal(const QString& text)
{
    // " 2 " reads as 2, while "2.5" and numbers too large for an int read as 0.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

KyPrintRowDelegate::KyPrintRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

// The device is not owned and must stay alive while the delegate measures with it. Null brings
// back the 300 dots per inch page.
void KyPrintRowDelegate::setPaintDevice(QPaintDevice* device)
{
    m_device = device;
}

void KyPrintRowDelegate::setCurrentWidthForOptionRectWorkaround(float width)
{
    m_currentWidth = width;
}

QPaintDevice* KyPrintRowDelegate::metricsDevice() const
{
    return m_device ? m_device : printResolutionPage();
}

KyPrintRowDelegate::RowValues KyPrintRowDelegate::rowValues(const QModelIndex& index)
{
    RowValues values;
    values.name = columnText(index, KyTaskColumns::ColName);
    values.uid = columnText(index, KyTaskColumns::ColUid);
    values.projectUID = columnText(index, KyTaskColumns::ColProjectUid);
    values.priority = columnText(index, KyTaskColumns::ColPriority);
    values.completed = columnText(index, KyTaskColumns::ColCompletedDt);
    values.flagged = columnText(index, KyTaskColumns::ColFlagged);
    values.comment = columnText(index, KyTaskColumns::ColComment);
    values.review = columnText(index, KyTaskColumns::ColReviewDt);
    return values;
}

// Null when the index belongs to another kind of model; paintRowParts then leaves out contexts,
// attachment mark and project name.
ActionModel* KyPrintRowDelegate::modelOf(const QModelIndex& index) const
{
    return qobject_cast<ActionModel*>(const_cast<QAbstractItemModel*>(index.model()));
}

// A width in the option is taken as it is, since printNextLine has already indented it. Otherwise
// the width set beforehand loses 14 for each ancestor: 500 becomes 472 for a task two levels down.
qreal KyPrintRowDelegate::rowWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (option.rect.width() > 0)
        return option.rect.width();
    int ancestors = 0;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        ++ancestors;
    return m_currentWidth - 14.0 * ancestors;
}

// The second family is the fallback for systems or characters that the requested one does not
// cover.
QFont KyPrintRowDelegate::printFont(const QString& family, int pointSize, QFont::Weight weight)
{
    QFont font(family, pointSize, weight);
    font.setFamilies({ family, QStringLiteral("DejaVu Sans") });
    return font;
}

void KyPrintRowDelegate::setRenderHints(QPainter* painter, bool on)
{
    painter->setRenderHint(QPainter::Antialiasing, on);
    painter->setRenderHint(QPainter::TextAntialiasing, on);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, on);
}

// Stretches the picture to fill the box, without keeping its proportions. A picture that cannot be
// loaded is left out.
void KyPrintRowDelegate::drawPicture(QPainter* painter, const QRectF& box, const QString& path)
{
    const QPixmap pixmap(path);
    if (!pixmap.isNull())
        painter->drawPixmap(box, pixmap, QRectF(pixmap.rect()));
}

void KyPrintRowDelegate::drawTextLine(QPainter* painter, const QRectF& box, const QString& text,
                                      const QFont& font)
{
    if (text.isEmpty() || box.width() <= 0)
        return;
    const QFontMetricsF metrics(font, painter->device());
    const QString shown = metrics.elidedText(text, Qt::ElideRight, box.width());
    // Cut at the box's right edge, but never through the letters' descenders.
    const QRectF clip(box.left(), box.top(), box.width(), qMax(box.height(), metrics.height()));
    painter->save();
    painter->setFont(font);
    // Intersecting keeps a clip the caller has already set in force.
    painter->setClipRect(clip, Qt::IntersectClip);
    painter->drawText(clip, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    painter->restore();
}

// Lays the contexts out from left to right, 16 units apart, and stops at the bar's right edge, so
// those that no longer fit are dropped without a mark. The gaps are device units and do not follow
// the row's scale.
void KyPrintRowDelegate::paintTokenBar(QPainter* painter, const QRect& bar,
                                       const QList<QStringList>& tokens, const QFont& font)
{
    painter->save();
    // Replaces the current clip instead of narrowing it; restore brings the old one back.
    painter->setClipRect(bar, Qt::ReplaceClip);
    painter->setRenderHint(QPainter::Antialiasing, true);
    int x = bar.left() + 16;
    for (const QStringList& token : tokens) {
        if (x >= bar.right())
            break;
        // Entries 1 and 2 are read below, so a shorter list is skipped and takes up no space.
        if (token.size() < 3)
            continue;
        const QRect room(QPoint(x, bar.top()), QPoint(bar.right(), bar.bottom()));
        const QSize pill = KyHelper::drawPill(painter, font, room, token.at(1), token.at(2), false, false, 4);
        x += pill.width() + 16;
    }
    painter->restore();
}

// Positions hang on both edges: check box and title on the left, project, review date and flag on
// the right, and the title gets what remains. For a row 2400 wide at scale 4 starting at 0, the
// text begins at 152, the side column at 1808 and the flag at 2240, leaving 1624 for the title.
// Below 194 steps of width nothing is left, and drawTextLine skips the title.
void KyPrintRowDelegate::paintRowParts(QPainter* painter, const RowLayout& layout, const QModelIndex& index,
                                       const RowValues& values) const
{
    const qreal s = layout.s;
    const qreal L = layout.rect.left();
    const qreal T = layout.rect.top();
    const qreal W = layout.rect.width();
    const qreal o = layout.textOffset;
    const qreal cx = L + 7 * s;
    const qreal cy = T + 3 * s;
    const qreal tx = cx + 31 * s;
    const qreal r = L + W + 2 * s;
    const qreal sx = r - 150 * s;
    const qreal fx = r - 42 * s;
    const qreal tw = sx - tx - 8 * s;

    drawPicture(painter, QRectF(cx + 6 * s, cy + 4 * s, 19 * s, 19 * s),
                values.completed.isEmpty() ? QStringLiteral(":icons2/ActionCheckboxOff.png")
                                           : QStringLiteral(":icons2/ActionCheckboxOn.png"));

    static const char* const dots[] = { ":icons/PriorityDotsLow.png", ":icons/PriorityDotsNormal.png",
                                        ":icons/PriorityDotsMedium.png", ":icons/PriorityDotsHigh.png" };
    const int priority = decimal(values.priority);
    // Guards the array of four pictures: a priority of 7 gets no dots, while an empty or
    // unreadable one counts as 0 and gets the first picture.
    if (priority >= 0 && priority <= 3)
        drawPicture(painter, QRectF(cx + 7 * s, cy + 21 * s, 16 * s, 16 * s), QLatin1String(dots[priority]));

    ActionModel* model = modelOf(index);
    const QList<QStringList> tokens =
        model ? model->getContextRACIUIDListForActionUID(values.uid) : QList<QStringList>();
    const int attachments = model ? model->getAttachmentCountForUID(values.uid) : 0;

    // Space taken from the title's right end for the attachment mark, so long titles are shortened
    // before it.
    const qreal a = attachments > 0 ? 14 * s : 0;
    if (attachments > 0)
        drawPicture(painter, QRectF(tx + tw - 14 * s + 4, cy + 11 * s, 14 * s, 14 * s),
                    QStringLiteral(":icons2/NuDelegate/PreviewAttachmentIconMono14px.png"));

    // Without contexts the title sits in the middle of the card, 44 units down at scale 4; with
    // them it moves up to 8, clear of the bar that starts at 76.
    const qreal ty = (tokens.isEmpty() ? cy + 11 * s : cy + 2 * s) + o;
    painter->setPen(QColor(0, 18, 44));
    drawTextLine(painter, QRectF(tx + 2 * s, ty, tw - a - 2 * s, 14 * s), values.name, layout.titleFont);

    if (!tokens.isEmpty())
        paintTokenBar(painter, QRectF(tx + s, cy + 19 * s, tw, 13 * s).toRect(), tokens, layout.tokenFont);

    const QString flag = decimal(values.flagged) != 0
                             ? QStringLiteral(":icons2/NuDelegate/PreviewFlagOn22px.png")
                             : QStringLiteral(":icons2/NuDelegate/PreviewFlagOff22px.png");
    // Loaded before the side texts, which need its size and pixels, but painted after them.
    const QPixmap flagPicture(flag);
    const QRectF flagRect(fx, cy, flagPicture.width() * s, flagPicture.height() * s);
    const QImage flagImage = flagPicture.toImage();
    // The project's name and the review date stop before the flag's first painted
    // pixel in their rows, so neither runs under it.
    const auto besideFlag = [&](const QRectF& line, const QString& text) {
        // Both lines reach past the flag's left edge: at scale 4 the flag starts 432 units into
        // the side column, while the project line runs from 68 to 580. The font is fitted to the
        // remaining room, and drawTextLine shortens what is still too long.
        const qreal room = KyTextBesidePicture::roomBeforePicture(flagImage, flagRect, layout.sideFont,
                                                                  painter->device(), text, line, line.width());
        drawTextLine(painter, QRectF(line.topLeft(), QSizeF(room, line.height())), text,
                     KyTextBesidePicture::fittedFont(layout.sideFont, painter->device(), text, room));
    };

    painter->setPen(Qt::black);
    drawPicture(painter, QRectF(sx, cy + 2 * s, 14 * s, 14 * s),
                QStringLiteral(":icons2/NuDelegate/PreviewFolderMono14px.png"));
    const QString project = model ? model->getProjectNameForProjectUID(values.projectUID) : QString();
    besideFlag(QRectF(sx + 17 * s, cy + 3 * s + o, 128 * s, 14 * s), project);

    drawPicture(painter, QRectF(sx - s, cy + 18 * s, 15 * s, 14 * s),
                QStringLiteral(":icons2/NuDelegate/PreviewClockMono14px.png"));
    besideFlag(QRectF(sx + 17 * s, cy + 19 * s + o, 154 * s, 14 * s), KyStoredDates::toLocaleText(values.review));

    if (!flagPicture.isNull())
        painter->drawPixmap(flagRect, flagPicture, QRectF(flagPicture.rect()));
}
