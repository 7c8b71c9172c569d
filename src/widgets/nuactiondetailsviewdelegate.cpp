/*
 * Draws the rows of a task tree as cards and runs the editor of the row being edited. For each
 * paint, rowFrame works out geometry and texts once, and the paint helpers then draw from that
 * frame, background first. m_editedRow, set by createEditor and setEditorData and cleared by
 * setState(Idle), decides through isExpandedRow whether sizeHint and paint treat a row as
 * expanded; the view learns of the new height through sizeHintChanged. NuTaskEditor builds, loads,
 * lays out and saves the editor, while tieToDelegate connects its fields to the three pickers the
 * delegate owns.
 */
#include "nuactiondetailsviewdelegate.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTextEdit>
#include <QTextOption>

#include "models/actionmodel.h"
#include "models/kytextbesidepicture.h"
#include "panels/nucalendarinspector.h"
#include "panels/nuprotectionlevelinspector.h"
#include "panels/nurepeatinspector.h"
#include "storage/kydebug.h"
#include "storage/kylockwait.h"
#include "storage/kystoreddates.h"
#include "storage/kypainthelper.h"
#include "widgets/kyactionbarbutton.h"
#include "widgets/kytokenizedlineedit.h"
#include "widgets/nutaskeditor.h"
#include "widgets/nutaskeditordates.h"
#include "widgets/nutaskrowfonts.h"

namespace {

// Added to a comment before it is measured, so the height has room for one more line than the text
// needs. sizeHint and rowFrame must both add it, or the row and the card drawn in it would
// disagree.
const char* const kLines = "\nxxx";

// Works from an index in any column of the row. A column the model does not have gives an invalid
// variant, which the callers read as an empty string or 0.
QVariant column(const QModelIndex& index, int col)
{
    return index.sibling(index.row(), col).data(Qt::DisplayRole);
}

// Loaded at each paint; a missing image gives a null pixmap, which draws nothing.
void drawImage(QPainter* painter, const QRectF& target, const QString& path)
{
    const QPixmap pixmap(path);
    if (!pixmap.isNull())
        painter->drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

void setAllHints(QPainter* painter, bool on)
{
    painter->setRenderHint(QPainter::SmoothPixmapTransform, on);
    painter->setRenderHint(QPainter::Antialiasing, on);
    painter->setRenderHint(QPainter::TextAntialiasing, on);
}

} // namespace

NuActionDetailsViewDelegate::NuActionDetailsViewDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_maximumRowHeight(280)
    , m_masterFocus(false)
    , m_commentFont(NuTaskRowFonts::rowFont(QStringLiteral("Helvetica Neue"), 11))
    , m_projectFont(NuTaskRowFonts::rowFont(QStringLiteral("Helvetica Neue"), 10))
    , m_optionWidthFallback(0)
    , m_viewMode(0)
    , m_calendarPicker(new NuCalendarInspector(nullptr))
    , m_protectionLevelPicker(new NuProtectionLevelInspector(nullptr))
    , m_repeatPicker(new NuRepeatInspector(nullptr))
{
}

// The pickers are created with a null parent, so no QObject parent deletes them. One set serves
// each editor in turn, which is why they live as long as the delegate and not as long as an
// editor.
NuActionDetailsViewDelegate::~NuActionDetailsViewDelegate()
{
    delete m_calendarPicker;
    delete m_protectionLevelPicker;
    delete m_repeatPicker;
}

void NuActionDetailsViewDelegate::setMasterFocus(bool focus)
{
    m_masterFocus = focus;
}

// Mode 3 gives the compact row, which is not drawn expanded even while it is edited; the other
// modes differ in the card's gradient. Only the value is stored: no repaint or new height is
// requested here.
void NuActionDetailsViewDelegate::setDelegateViewMode(int mode)
{
    m_viewMode = mode;
}

// sizeHint falls back on this width when the option's rectangle has none.
void NuActionDetailsViewDelegate::setCurrentWidthForOptionRectWorkaround(float width)
{
    m_optionWidthFallback = width;
}

void NuActionDetailsViewDelegate::setState(int state)
{
    if (state != Idle)
        return;
    // The index is copied first because the signal has to go out after m_editedRow is cleared:
    // sizeHint asks isExpandedRow, and would still answer with the expanded height if the row were
    // set.
    const QModelIndex edited = m_editedRow;
    m_selectedRow = QPersistentModelIndex();
    m_editedRow = QPersistentModelIndex();
    // The row that was drawn expanded goes back to its own height.
    if (edited.isValid())
        emit sizeHintChanged(edited);
}

// Compares row and parent but not the column, so any cell of a row matches. An invalid index
// matches nothing, not even another invalid one; with no row being edited, isExpandedRow is
// therefore false for every index.
bool NuActionDetailsViewDelegate::sameRow(const QModelIndex& a, const QModelIndex& b)
{
    if (!a.isValid() || !b.isValid())
        return false;
    return a.row() == b.row() && a.parent() == b.parent();
}

bool NuActionDetailsViewDelegate::isExpandedRow(const QModelIndex& index) const
{
    return m_viewMode != 3 && sameRow(index, m_editedRow);
}

QString NuActionDetailsViewDelegate::reviewDateText(const QString& storedDate)
{
    return KyStoredDates::toLocaleText(storedDate);
}

// A row's decorations come with the model's rows; painting reads them as roles and runs no statement.
QList<QStringList> NuActionDetailsViewDelegate::contextTokensForTask(const QModelIndex& index,
                                                                     const QString& taskUID) const
{
    Q_UNUSED(taskUID);
    return index.data(ActionModel::ContextTokensRole).value<QList<QStringList>>();
}

int NuActionDetailsViewDelegate::attachmentCountForTask(const QModelIndex& index, const QString& taskUID) const
{
    Q_UNUSED(taskUID);
    return index.data(ActionModel::AttachmentCountRole).toInt();
}

QString NuActionDetailsViewDelegate::projectNameForProject(const QModelIndex& index, const QString& projectUID) const
{
    Q_UNUSED(projectUID);
    return index.data(ActionModel::ProjectNameRole).toString();
}

// The views lay their rows out again once painting is over; the model is left alone.
void NuActionDetailsViewDelegate::relayoutModel(const QModelIndex& index) const
{
    auto* self = const_cast<NuActionDetailsViewDelegate*>(this);
    // The signal goes out from the event loop, after the current paint has returned. A persistent
    // index follows the row if the model moves it in the meantime, and passing the delegate as
    // context drops the call if the delegate is destroyed first.
    const QPersistentModelIndex row(index);
    QMetaObject::invokeMethod(
        self, [self, row]() { emit self->sizeHintChanged(row); }, Qt::QueuedConnection);
}

QSize NuActionDetailsViewDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    double width = option.rect.width();
    if (width <= 0) {
        int depth = 0;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            ++depth;
        // Each level of nesting takes 14 pixels from the fallback width: with 600 set, a row with
        // two ancestors gets 600 - 28 = 572.
        width = double(m_optionWidthFallback) - 14.0 * depth;
    }
    // A closed card starts 3 pixels below the row's top and is painted 36 high (H of 38 less 2),
    // so 42 leaves 3 pixels free below it.
    double height = 42;
    if (isExpandedRow(index)) {
        const QString text = column(index, KyTaskColumns::ColComment).toString() + QLatin1String(kLines);
        const QFontMetrics metrics(m_commentFont);
        // The text gets the row's width less 231, which is 37 pixels narrower than the comment box
        // in rowFrame (width less 194). The hint thus wraps lines no later than the painted box
        // does and does not come out too short for it.
        const QRect measured = metrics.boundingRect(QRect(0, 0, int(width - 5 - 180 - 38 - 8), 380),
                                                    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        // The 55 pixels added here are the same 55 that rowFrame takes off the maximum when it
        // caps the comment. Change both together, or a long comment pushes the card out of its
        // row.
        height = measured.height() + 35 + 20;
    }
    height = qMin(height, double(m_maximumRowHeight));
    return QSize(int(width), int(height));
}

// Where a row's parts go and what it shows, worked out once per paint.
struct NuActionDetailsViewDelegate::RowFrame
{
    bool selected = false;
    bool compact = false;
    bool expanded = false;
    double L = 0;  // the option's left
    double T = 0;  // the option's top
    double W = 0;  // the option's width
    double X0 = 0; // the card's left
    double Y0 = 0; // the card's top
    double TL = 0; // the text column's left
    double RR = 0; // the row's right
    double PX = 0; // the project column's left
    double FX = 0; // the flag's left
    double TW = 0; // the text column's width
    double S = 0;  // the second line's top
    double H = 0;  // the card's height
    QRectF commentBox;
    QRect measuredComment;
    double cappedComment = 0;
    double CB = 0; // the comment's bottom, where the type box line runs
    QString name;
    QString comment;
    bool completed = false;
    QList<QStringList> tokens;
    int attachments = 0;
};

// Every horizontal position derives from the option's rectangle. For a non-compact row with left 0
// and width 600, TL is 38, RR 602, PX 452, FX 560 and TW 452 - 38 - 8 = 406. A compact row has no
// project column, so its text column runs on to RR - 8 instead of ending before PX.
NuActionDetailsViewDelegate::RowFrame NuActionDetailsViewDelegate::rowFrame(const QStyleOptionViewItem& option,
                                                                            const QModelIndex& index) const
{
    RowFrame f;
    f.selected = option.state & QStyle::State_Selected;
    f.compact = m_viewMode == 3;
    f.expanded = isExpandedRow(index);
    f.L = option.rect.left();
    f.T = option.rect.top();
    f.W = option.rect.width();
    f.X0 = f.L + 7;
    f.Y0 = f.compact ? f.T : f.T + 3;
    f.TL = f.L + 38;
    f.RR = f.L + f.W + 2;
    f.PX = f.RR - 150;
    f.FX = f.RR - 42;
    f.TW = f.compact ? f.RR - f.TL - 8 : f.PX - f.TL - 8;
    f.S = f.compact ? f.T + 19 : f.Y0 + 17;

    f.name = column(index, KyTaskColumns::ColName).toString();
    const QString uid = column(index, KyTaskColumns::ColUid).toString();
    f.comment = column(index, KyTaskColumns::ColComment).toString();
    // Any text in the completion date column marks the task as done; the date itself is not
    // parsed.
    f.completed = !column(index, KyTaskColumns::ColCompletedDt).toString().isEmpty();

    // The comment box of an expanded row, capped so the row stays within its maximum height.
    f.commentBox = QRectF(f.TL + 2, f.S + 15, qRound(f.TW), 380);
    f.measuredComment = QFontMetrics(m_commentFont)
                            .boundingRect(f.commentBox.toRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                          f.comment + QLatin1String(kLines));
    // With a maximum of 280 the comment gets at most 225 pixels. The box starts at T + 35, so CB
    // is T + 260 and H is 260 + 19 - 3 = 276; the card, painted from T + 3 and 274 high, ends at T
    // + 277, inside the row.
    f.cappedComment = qMin(double(f.measuredComment.height()), double(m_maximumRowHeight) - 55);
    f.CB = f.commentBox.top() + f.cappedComment;
    f.H = f.expanded ? f.CB + 19 - f.Y0 : 38;

    f.tokens = contextTokensForTask(index, uid);
    f.attachments = attachmentCountForTask(index, uid);
    return f;
}

// Reads everything through rowFrame first, then draws the parts back to front. The painter's state
// is saved and restored around them, because the helpers change pens, brushes, fonts and render
// hints without putting them back.
void NuActionDetailsViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    const RowFrame f = rowFrame(option, index);
    // The row is remembered before the relayout is requested. The relayout causes another paint of
    // the same selected row, and without this check that paint would queue the next relayout, and
    // so on without end.
    if (f.selected && !sameRow(index, m_selectedRow)) {
        m_selectedRow = QPersistentModelIndex(index);
        relayoutModel(index);
    }

    painter->save();
    setAllHints(painter, true);
    painter->setOpacity(1.0);
    paintCard(painter, f);
    paintSelectionFrame(painter, option, f);
    painter->setBackgroundMode(Qt::TransparentMode);
    paintMarks(painter, index, f);
    paintSeparators(painter, f);
    // paintSeparators leaves smoothing and antialiasing off, so they are turned on again for the
    // text and the pills.
    setAllHints(painter, true);
    // The edited row's title and contexts are the editor's own fields, which let the card
    // show through: the stored ones drawn there would show through what is typed over them.
    if (!f.expanded) {
        paintTitle(painter, f);
        if (!f.tokens.isEmpty())
            paintFullContextBar(painter, QRectF(f.TL + 1, f.compact ? f.S + 4 : f.S + 2, f.TW, 13).toRect(),
                                f.tokens, f.selected);
    }
    if (f.expanded)
        paintComment(painter, f);
    paintProjectColumn(painter, index, f);
    painter->restore();
}

// Completion wins over the view mode: a finished task gets a translucent white card in every mode,
// which lets the background show through.
void NuActionDetailsViewDelegate::paintCard(QPainter* painter, const RowFrame& f) const
{
    const double H = f.H;
    QLinearGradient gradient(0, f.Y0, 0, f.Y0 + H);
    if (f.completed) {
        gradient.setColorAt(0, QColor(255, 255, 255, 200));
        gradient.setColorAt(1, QColor(255, 255, 255, 200));
    } else if (m_viewMode == 0) {
        gradient.setColorAt(0, Qt::white);
        // Gradient stops are fractions of the height, so dividing by H keeps the shaded edges 5 or
        // 6 pixels thick however tall the card is. At H = 38 the first stop is 5 / 38, about 0.13;
        // on an expanded card of 276 it is about 0.02.
        gradient.setColorAt(5 / H, QColor(251, 251, 251));
        gradient.setColorAt((H - 6) / H, QColor(253, 253, 253));
        gradient.setColorAt(1, QColor(200, 200, 200));
    } else if (m_viewMode == 2) {
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(5 / H, QColor(248, 248, 248));
        gradient.setColorAt((H - 6) / H, QColor(242, 242, 242));
        gradient.setColorAt(1, QColor(200, 200, 200));
    } else if (f.compact) {
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(1, Qt::white);
    } else {
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(5 / H, QColor(224, 228, 239));
        gradient.setColorAt((H - 5) / H, QColor(224, 228, 239));
        gradient.setColorAt(1, QColor(176, 180, 191));
    }
    const double radius = f.compact ? 1 : 3;
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawRoundedRect(QRectF(f.X0, f.Y0, f.W - 12, H - 2), radius, radius);
}

void NuActionDetailsViewDelegate::paintSelectionFrame(QPainter* painter, const QStyleOptionViewItem& option,
                                                      const RowFrame& f) const
{
    // In the normal style every selected row gets a frame, and this only decides its colour: blue
    // when the window is active and setMasterFocus was given true, grey otherwise. The compact
    // style draws a frame only if the view itself has the focus, and puts it around the row's
    // rectangle instead of the card.
    const bool focused = (option.state & QStyle::State_Active) && f.selected && m_masterFocus;
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(focused ? QColor(90, 145, 228) : QColor(QStringLiteral("#b6bbce")), 3));
    if (!f.compact) {
        if (f.selected)
            painter->drawRoundedRect(QRectF(f.X0 - 1, f.Y0 - 1, f.W - 10, f.H + 1), 3, 3);
    } else if (f.selected && (option.state & QStyle::State_HasFocus)) {
        painter->drawRoundedRect(QRectF(f.L, f.T + 1, f.W, option.rect.height() - 3), 1, 1);
    }
}

// The checkbox, the priority dots and, when expanded, the type box.
void NuActionDetailsViewDelegate::paintMarks(QPainter* painter, const QModelIndex& index, const RowFrame& f)
{
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    drawImage(painter, QRectF(f.X0 + 6, f.T + 7, 19, 19),
              f.completed ? QStringLiteral(":icons2/ActionCheckboxOn.png")
                          : QStringLiteral(":icons2/ActionCheckboxOff.png"));
    static const char* const kDots[] = { ":icons/PriorityDotsLow.png", ":icons/PriorityDotsNormal.png",
                                         ":icons/PriorityDotsMedium.png", ":icons/PriorityDotsHigh.png" };
    // An empty priority reads as 0 and so shows the first image. A value outside 0 to 3 draws no
    // dots, which also keeps it from indexing past the array; the task type below is handled in
    // the same way.
    const int priority = column(index, KyTaskColumns::ColPriority).toInt();
    if (priority >= 0 && priority <= 3)
        drawImage(painter, QRectF(f.X0 + 7, f.S + 4, 16, 16), QLatin1String(kDots[priority]));
    if (f.expanded) {
        static const char* const kTypes[] = { ":icons2/aid-box-action.png", ":icons2/aid-box-information.png",
                                              ":icons2/aid-box-decision.png" };
        const int type = column(index, KyTaskColumns::ColTaskType).toInt();
        if (type >= 0 && type <= 2)
            drawImage(painter, QRectF(f.X0 + 3, f.CB - 4, 24, 24), QLatin1String(kTypes[type]));
    }
}

// The lines beside the marks, crisp.
void NuActionDetailsViewDelegate::paintSeparators(QPainter* painter, const RowFrame& f)
{
    // Without antialiasing a line one pixel wide stays on one row or column of pixels instead of
    // being blurred over two. The hints stay off on return, and paint sets them again before it
    // draws any text.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (!f.compact) {
        // Two lines side by side form the margin, a faint one at TL - 2 and an opaque one at TL -
        // 1.
        painter->setPen(QPen(QColor(176, 180, 191, 70), 1));
        painter->drawLine(QPointF(f.TL - 2, f.Y0), QPointF(f.TL - 2, f.Y0 + f.H - 3));
        painter->setPen(QPen(QColor(176, 180, 191), 1));
        painter->drawLine(QPointF(f.TL - 1, f.Y0), QPointF(f.TL - 1, f.Y0 + f.H - 3));
        if (f.expanded)
            painter->drawLine(QPointF(f.TL - 1, f.CB), QPointF(f.RR - 8, f.CB));
    } else {
        painter->setPen(QPen(QColor(Qt::lightGray), 1));
        painter->drawLine(QPointF(f.TL, f.Y0), QPointF(f.TL, f.Y0 + f.H + 3));
        // Starts at x = 1 and not at the row's left, so the line also runs below the indentation
        // of nested rows. With Y0 equal to T and H at 38 it falls on T + 41, the last pixel line
        // of a row 42 high.
        painter->drawLine(QPointF(1, f.Y0 + f.H + 3), QPointF(f.RR - 2, f.Y0 + f.H + 3));
    }
}

// The title line with the attachment and note marks.
void NuActionDetailsViewDelegate::paintTitle(QPainter* painter, const RowFrame& f)
{
    const QFont titleFont = NuTaskRowFonts::fontForArea(1);
    painter->setFont(titleFont);
    painter->setPen(QColor(0, 18, 44));
    const bool hasTokens = !f.tokens.isEmpty();
    const double base = f.compact ? f.T : f.Y0;
    // With contexts the title moves up to leave the second line to the pills: in the normal style
    // it fills Y0 + 2 to Y0 + 16 and the pills begin at Y0 + 19. Without them it sits near the
    // middle of the card. The marks keep their lower place in both cases.
    const double titleTop = hasTokens ? base + (f.compact ? 4 : 2) : base + (f.compact ? 13 : 11);
    const double markTop = base + (f.compact ? 13 : 11);
    double offset = 0;
    if (f.attachments > 0) {
        drawImage(painter, QRectF(int(f.TL + f.TW - 14 + 4), markTop, 14, 14),
                  QStringLiteral(":icons2/NuDelegate/PreviewAttachmentIconMono14px.png"));
        offset = 14;
    }
    // The marks fill up from the right, and offset counts the width they take. With both present,
    // the attachment mark is at TL + TW - 10 and the note mark at TL + TW - 24, and the title gets
    // TW - 30. If the attachment mark is missing, the note mark takes its place.
    if (!f.compact && !f.comment.isEmpty()) {
        offset += 14;
        drawImage(painter, QRectF(int(f.TL + f.TW - offset + 4), markTop, 14, 14),
                  QStringLiteral(":icons2/NuDelegate/PreviewNoteIconMono14px.png"));
    }
    double titleWidth = f.TW - offset - 2;
    if (f.compact)
        titleWidth -= 18;
    const QString elided = QFontMetrics(titleFont).elidedText(f.name, Qt::ElideRight, int(titleWidth));
    painter->drawText(QRectF(f.TL + 2, titleTop, titleWidth, 14), Qt::AlignLeft, elided);
}

// The note under the title of the expanded row.
void NuActionDetailsViewDelegate::paintComment(QPainter* painter, const RowFrame& f)
{
    painter->setPen(Qt::gray);
    painter->setFont(NuTaskRowFonts::fontForArea(4));
    painter->drawText(QRectF(f.commentBox.left(), f.commentBox.top() + 1, f.measuredComment.width(),
                             f.cappedComment - 1),
                      f.comment, QTextOption());
}

// The project column and the flag. The project's name and the review date end before
// the flag's first painted pixel in their rows, so its pole covers no letter.
void NuActionDetailsViewDelegate::paintProjectColumn(QPainter* painter, const QModelIndex& index,
                                                     const RowFrame& f) const
{
    setAllHints(painter, true);
    painter->setPen(Qt::black);
    painter->setFont(m_projectFont);
    const QPixmap flag(column(index, KyTaskColumns::ColFlagged).toInt() != 0
                           ? QStringLiteral(":icons2/NuDelegate/PreviewFlagOn22px.png")
                           : QStringLiteral(":icons2/NuDelegate/PreviewFlagOff22px.png"));
    const QImage flagImage = flag.toImage();
    // The size is in logical pixels, as the pixmap is drawn, so the rectangle matches the painted
    // flag on high-resolution screens too.
    const QRectF flagRect(QPointF(f.FX, f.Y0), flag.deviceIndependentSize());
    // The last argument is the room a text has if the flag does not limit it. Both texts start at
    // PX + 17 and the flag at PX + 108, so a text that used its full 128 or 154 pixels would run
    // under the flag.
    const auto besideFlag = [&](const QRectF& line, const QString& text, qreal room) {
        KyTextBesidePicture::drawText(painter, line, text, m_projectFont,
                                      KyTextBesidePicture::roomBeforePicture(flagImage, flagRect, m_projectFont,
                                                                             painter->device(), text, line, room));
    };
    const double PX = f.PX;
    const double S = f.S;
    if (!f.compact) {
        drawImage(painter, QRectF(PX, f.Y0 + 2, 14, 14),
                  QStringLiteral(":icons2/NuDelegate/PreviewFolderMono14px.png"));
        const QString project = projectNameForProject(index, column(index, KyTaskColumns::ColProjectUid).toString());
        besideFlag(QRectF(PX + 17, f.Y0 + 3, 128, 14), project, 128);
        // The second line shows the review date on a closed row and the attachments on an expanded
        // one. The attachment mark is drawn there even when the count is 0; only the text beside
        // it is left out.
        if (!f.expanded) {
            drawImage(painter, QRectF(PX - 1, S + 1, 15, 14),
                      QStringLiteral(":icons2/NuDelegate/PreviewClockMono14px.png"));
            besideFlag(QRectF(PX + 17, S + 2, 154, 14),
                       reviewDateText(column(index, KyTaskColumns::ColReviewDt).toString()), 154);
        } else {
            drawImage(painter, QRectF(PX, S + 1, 14, 14),
                      QStringLiteral(":icons2/NuDelegate/PreviewAttachmentIconMono14px.png"));
            if (f.attachments > 0) {
                const QString text =
                    f.attachments == 1 ? tr("1 Attachment") : tr("%1 Attachments").arg(f.attachments);
                painter->drawText(QRectF(PX + 17, S + 3, 154, 14), Qt::AlignLeft, text);
            }
        }
    }
    if (!flag.isNull())
        painter->drawPixmap(QPointF(f.FX, f.Y0), flag);
}

// Saves the painter itself, so the clip set here does not reach what a caller draws next. Pills
// are laid out from the left, and one that is too long is cut off at the bar's edge.
void NuActionDetailsViewDelegate::paintFullContextBar(QPainter* painter, QRect rect, QList<QStringList> tokens,
                                                      bool selected)
{
    painter->save();
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QFont font = NuTaskRowFonts::fontForArea(3);
    int x = rect.left() + 4;
    for (const QStringList& token : tokens) {
        if (x >= rect.right())
            break;
        // Entries 1 and 2 are read below, so a shorter token is skipped and takes up no space.
        if (token.size() < 3)
            continue;
        const QRect pillRect(x, rect.top(), rect.width(), rect.height());
        // drawPill returns the area it used, and the next pill starts 4 pixels after it: in a bar
        // at left 0, a first pill 40 wide starts at 4 and the second at 48.
        x += KyPaintHelper::drawPill(painter, font, pillRect, token.at(1), token.at(2), selected, false, 1).width() + 4;
    }
    painter->restore();
}

bool NuActionDetailsViewDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        static const QStringList fields{ QStringLiteral("titleLineEdit"),   QStringLiteral("contextLineEdit"),
                                         QStringLiteral("commentTextEdit"), QStringLiteral("dateLineEdit"),
                                         QStringLiteral("durationLineEdit"), QStringLiteral("locationLineEdit"),
                                         QStringLiteral("progressLineEdit") };
        // A text edit gets its mouse presses on the viewport, which is a child of commentTextEdit,
        // so the parent's name is checked as well.
        const QObject* parent = object->parent();
        if (fields.contains(object->objectName())
            || (parent && parent->objectName() == QLatin1String("commentTextEdit")))
            closeAllPickers();
    }
    // The fields are watched only for the presses above. The base class treats the object it is
    // given as the whole editor and would commit or close it on keys such as Return or Escape, so
    // only the frame may go on to it.
    if (object->objectName() != QLatin1String("editorframe"))
        return false;
    // Return confirms the editor, unless a typed date does not read yet.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && holdUnreadDate(static_cast<QWidget*>(object)))
            return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// Tells eventFilter whether to swallow Return. On true the key does not reach the base class,
// which would commit and close the editor. With no edited row, or when unreadReview returns
// nothing, nothing is saved here and the key takes its usual way.
bool NuActionDetailsViewDelegate::holdUnreadDate(QWidget* editor)
{
    if (!editor || !m_editedRow.isValid() || NuTaskEditorDates::unreadReview(editor, m_editedRow).isEmpty())
        return false;
    setModelData(editor, const_cast<QAbstractItemModel*>(m_editedRow.model()), m_editedRow);
    NuTaskEditorDates::focusReview(editor);
    return true;
}

namespace {

// The pickers fill the hidden fields; every change of one has the delegate read
// the summaries again, and the buttons close the pickers another one left open.
void tieToDelegate(const NuTaskEditor::Fields& f, QFrame* frame, NuActionDetailsViewDelegate* delegate)
{
    QObject::connect(f.contexts, &KyTokenizedLineEdit::closeAllPickers, delegate,
                     &NuActionDetailsViewDelegate::closeAllPickers);
    QObject::connect(f.contexts, &KyTokenizedLineEdit::pickerTriggered, delegate,
                     &NuActionDetailsViewDelegate::contextPickerTriggered);
    QObject::connect(delegate, &NuActionDetailsViewDelegate::closeContextPickers, f.contexts,
                     &KyTokenizedLineEdit::closePicker);
    // The new text is not used: updateRepeatString only passes on that something changed. These
    // connections end when the field is destroyed, so they do not pile up on the delegate from one
    // editor to the next.
    for (QLineEdit* hidden : { f.start, f.due, f.repeat, f.level })
        QObject::connect(hidden, &QLineEdit::textChanged, delegate, &NuActionDetailsViewDelegate::updateRepeatString);
    // A rule chosen here gets what it needs to occur: a start, and a weekday for a weekly one.
    QObject::connect(f.repeat, &QLineEdit::textChanged, frame,
                     [frame, delegate] {
                         NuTaskEditorDates::ruleChosen(frame, delegate->editedRow(), delegate->calendarPicker(),
                                                       delegate->repeatPicker());
                     });
    for (KyActionBarButton* b : { f.calendar, f.clearDate, f.clearDuration, f.repeatButton, f.levelButton })
        QObject::connect(b, &KyActionBarButton::closeAllPickers, delegate, &NuActionDetailsViewDelegate::closeAllPickers);

    // The pickers are shared, so each new editor has to point them at its own fields; until then
    // they refer to those of the editor before it.
    delegate->calendarPicker()->setAssociatedLineEdit(f.review, f.start, f.due);
    delegate->repeatPicker()->setAssociatedLineEdit(f.repeat);
    delegate->protectionLevelPicker()->setAssociatedLineEdit(f.level);
    f.calendar->setPickerWidget(delegate->calendarPicker());
    f.repeatButton->setPickerWidget(delegate->repeatPicker());
    f.levelButton->setPickerWidget(delegate->protectionLevelPicker());
    for (NuPickerPopOver* picker : { static_cast<NuPickerPopOver*>(delegate->calendarPicker()),
                                     static_cast<NuPickerPopOver*>(delegate->repeatPicker()),
                                     static_cast<NuPickerPopOver*>(delegate->protectionLevelPicker()) })
        picker->setMasterWidget(frame->window());

    // For the comment the filter goes on the viewport, since that is the widget the mouse presses
    // reach.
    for (QWidget* field : std::initializer_list<QWidget*>{ f.title, f.contexts, f.review, f.duration, f.location,
                                                          f.progress, f.comment->viewport() })
        field->installEventFilter(delegate);
}

} // namespace

QWidget* NuActionDetailsViewDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                   const QModelIndex& index) const
{
    Q_UNUSED(option);
    // Set before sizeHintChanged is emitted below, because sizeHint returns the expanded height
    // only for the row stored here. The member is mutable, as the view calls this method through a
    // const interface.
    m_editedRow = QPersistentModelIndex(index);
    auto* self = const_cast<NuActionDetailsViewDelegate*>(this);
    NuTaskEditor::Fields fields;
    QFrame* editor = NuTaskEditor::build(parent, &fields);
    tieToDelegate(fields, editor, self);
    fields.title->setFocus(Qt::OtherFocusReason);
    // The edited row is drawn expanded: the view lays it out again at its new height, so the
    // editor and the card never reach into the next row.
    emit self->sizeHintChanged(index);
    return editor;
}

void NuActionDetailsViewDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The view also calls this for an editor that is already open when its row's data change, so
    // the row is recorded here again and not only on creation.
    m_editedRow = QPersistentModelIndex(index);
    NuTaskEditor::load(editor, index, { m_calendarPicker, m_repeatPicker, m_protectionLevelPicker });
}

void NuActionDetailsViewDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                               const QModelIndex& index) const
{
    // Typing goes on after Return (the next task's key, its name): while the row waits for
    // another program's lock, the keys wait too, and go where they were going once it is saved.
    const KyLockWait::HoldInput typing;
    const NuTaskEditor::Saved saved = NuTaskEditor::save(editor, model, index);
    auto* self = const_cast<NuActionDetailsViewDelegate*>(this);
    // A new context also requires the context model to be announced as out of date, and that
    // signal goes first, before the scope bar is asked to reload. The early return keeps the
    // reload from being requested twice when the same save also added or removed contexts.
    if (saved.newContext) {
        emit self->contextModelInvalidated();
        emit self->scopeBarNeedsReloadForContexts();
        return;
    }
    if (!saved.added.isEmpty() || !saved.removed.isEmpty())
        emit self->scopeBarNeedsReloadForContexts();
}

void NuActionDetailsViewDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                       const QModelIndex& index) const
{
    // Takes the same font and maximum height that sizeHint and rowFrame use, so the editor's
    // fields can follow the card painted behind them.
    NuTaskEditor::layout(editor, option.rect, index, m_commentFont, m_maximumRowHeight);
}

void NuActionDetailsViewDelegate::updateCalculations(QWidget* editor) const
{
    NuTaskEditor::updateCalculations(editor);
}

bool NuActionDetailsViewDelegate::editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                                              const QModelIndex&)
{
    // The view hit-tests checkbox, priority dots and type box itself.
    return false;
}

// The delegate keeps no pointer to the open editor, which updateCalculations needs as its
// argument, so the request goes out as a signal.
void NuActionDetailsViewDelegate::updateRepeatString(QString)
{
    emit updateCalculationsRequested();
}

void NuActionDetailsViewDelegate::contextPickerTriggered(NuPickerPopOver*)
{
    emit updateSaveStateRequested();
}

// Works only as a slot connected to a signal of the editor widget, because sender() tells it which
// editor to close. Called directly, or from an object that is no widget, it hides the calendar and
// does nothing more.
void NuActionDetailsViewDelegate::commitAndCloseEditor()
{
    m_calendarPicker->hide();
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor)
        return;
    // The commit has to come first: it makes the view call setModelData while the editor still
    // exists, and closeEditor then lets the view dispose of it.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// The three shared pickers are hidden directly. The context pickers belong to the editor's
// contexts field, which tieToDelegate connects to this signal; with no editor open, it reaches no
// such field.
void NuActionDetailsViewDelegate::closeAllPickers()
{
    m_calendarPicker->hide();
    m_protectionLevelPicker->hide();
    m_repeatPicker->hide();
    emit closeContextPickers();
}
