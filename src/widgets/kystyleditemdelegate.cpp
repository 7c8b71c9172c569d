/*
 * Draws the rows of an item view and supplies their tool tips and name editor. paint lays down the
 * selection band, lets the base class draw picture and name over it, and adds a number badge at
 * the right and a run mark at the left. Badge numbers and run status come from other columns of
 * the same row. The name's room shrinks by the badge's width in textOption, which isNameElided
 * uses as well to decide whether a tool tip must show the whole name.
 */
#include "kystyleditemdelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QToolTip>
#include <QLinearGradient>
#include <QPainter>

#include "models/projectitem.h"
#include "storage/kyink.h"
#include "widgets/nutaskrowfonts.h"

#include "widgets/kytaglabel.h"

namespace {
const QColor kBadgeBlue(156, 169, 199);
const QColor kSelectedFocusText(0x3f, 0x64, 0xa4);
const QColor kSelectedText(110, 110, 110);

// The darker end of the selection band: the ground a selected row's name and picture
// must read on, whatever the desktop's theme.
QColor bandShade(bool focus)
{
    return QColor(focus ? "#5286d1" : "#a2acc7");
}

int intAt(const QModelIndex& index, int col)
{
    // A missing or non-numeric cell reads as 0, which leads to no badge and no mark.
    return index.sibling(index.row(), col).data(Qt::DisplayRole).toInt();
}
} // namespace

// The label has no parent and serves as a drawing tool for the badges, so the destructor deletes
// it.
KyStyledItemDelegate::KyStyledItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_tagLabel(new KyTagLabel(nullptr))
    , m_masterFocus(false)
{
    m_tagLabel->setBaseColor(kBadgeBlue, kBadgeBlue, kBadgeBlue);
    m_tagLabel->setLabelStyle(1);
}

KyStyledItemDelegate::~KyStyledItemDelegate()
{
    delete m_tagLabel;
}

void KyStyledItemDelegate::setMasterFocus(bool focus)
{
    m_masterFocus = focus;
}

// The rows share one label that keeps its colours, so both branches set both of them; otherwise a
// row drawn after a selected one would inherit its white badge.
QPixmap KyStyledItemDelegate::countBadge(int count, int status, const QStyleOptionViewItem& option) const
{
    if (!(option.state & QStyle::State_Selected)) {
        m_tagLabel->setBaseColor(kBadgeBlue, kBadgeBlue, kBadgeBlue);
        m_tagLabel->setLabelColor(Qt::white);
    } else {
        // A white badge on the selection band: the number takes the band's own dark shade.
        m_tagLabel->setBaseColor(Qt::white, Qt::white, Qt::white);
        m_tagLabel->setLabelColor((option.state & QStyle::State_Active) ? kSelectedFocusText : kSelectedText);
    }
    return m_tagLabel->composeNumberTag(count, status);
}

void KyStyledItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    if (option.state & QStyle::State_Selected) {
        const bool focus = m_masterFocus;
        const QColor first(focus ? "#739cc7" : "#b6bbce");
        const QColor second(focus ? "#82b7eb" : "#c4cae2");
        const QColor bottom(focus ? "#5077b8" : "#999fb5");
        const QColor top(focus ? "#75adde" : "#bdc5dc");
        const QColor end = bandShade(focus);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        // The band runs from the view's left edge so it also covers the indentation.
        painter->setPen(QPen(first, 1));
        painter->drawLine(0, r.top(), r.right(), r.top());
        painter->setPen(QPen(second, 1));
        painter->drawLine(0, r.top() + 1, r.right(), r.top() + 1);
        painter->setPen(QPen(bottom, 1));
        painter->drawLine(0, r.bottom(), r.right(), r.bottom());
        const int mid = (r.right() + 1) / 2;
        // Both ends share one x, so the gradient runs straight down. In a row from 0 to 29 the
        // lines take 0, 1 and 29, and the gradient fills 2 to 28.
        QLinearGradient gradient(mid, r.top() + 2, mid, r.bottom() - 1);
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, end);
        painter->fillRect(QRect(QPoint(0, r.top() + 2), QPoint(r.right(), r.bottom() - 1)), gradient);
        painter->restore();
    }

    const int count = intAt(index, ProjectItem::CountColumn);
    const int status = intAt(index, ProjectItem::StatusColumn);
    const int runStatus = intAt(index, ProjectItem::RunstatusColumn);
    const QPixmap badge = (count > 0 || status > 0) ? countBadge(count, status, option) : QPixmap();

    // The style's own selection panel would cover the band; the texts keep their selected colours.
    // The name ends before the badge and is elided there.
    QStyleOptionViewItem itemOption = textOption(option, index, badge.isNull() ? 0 : badge.width());
    itemOption.palette.setBrush(QPalette::All, QPalette::Highlight, Qt::transparent);
    itemOption.palette.setColor(QPalette::HighlightedText, KyInk::on(bandShade(m_masterFocus)));
    // The base class calls initStyleOption back on this object to fill in text and picture. Badge
    // and mark are drawn afterwards so that they lie on top.
    QStyledItemDelegate::paint(painter, itemOption, index);

    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);

    {
        if (!badge.isNull()) {
            // With the row's right edge at 199 and a badge 24 wide, x is 172; textOption ends the
            // name at 170.
            const int x = r.right() - 3 - badge.width();
            const int y = r.top() + (r.bottom() - r.top() + 1) / 2 - badge.height() / 2;
            painter->drawPixmap(x, y, badge);
        }
    }

    static const char* const kMarks[] = { nullptr, ":icons2/RunStatusPause10px.png", ":icons2/RunStatusStop10px.png",
                                          ":icons2/RunStatusCompleted10px.png" };
    // The range check keeps the index inside kMarks and off its null first entry.
    if (runStatus >= 1 && runStatus <= 3) {
        const QPixmap mark{ QString::fromLatin1(kMarks[runStatus]) };
        if (!mark.isNull())
            painter->drawPixmap(QRect(r.left() + 14, r.top() + 11, 10, 10), mark);
    }
    painter->restore();
}

void KyStyledItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // Has to come first, since it sets the icon from the model that the rest examines.
    QStyledItemDelegate::initStyleOption(option, index);
    // The white pictures of a selected row are made for a dark band: on a light band the
    // row keeps its dark picture, as its name takes the band's dark ink.
    if (!(option->state & QStyle::State_Selected) || option->icon.isNull() || KyInk::isDark(bandShade(m_masterFocus)))
        return;
    const QPixmap plain = option->icon.pixmap(option->decorationSize, QIcon::Normal);
    QIcon icon;
    icon.addPixmap(plain, QIcon::Normal);
    // Registering the same picture for Selected stops QIcon from making a tinted one out of the
    // Normal picture.
    icon.addPixmap(plain, QIcon::Selected);
    option->icon = icon;
}

// Works on a copy, so the view's own option keeps its rectangle. With no badge the name may use
// the full row.
QStyleOptionViewItem KyStyledItemDelegate::textOption(const QStyleOptionViewItem& option, const QModelIndex& index,
                                                      int badgeWidth) const
{
    QStyleOptionViewItem itemOption(option);
    itemOption.textElideMode = Qt::ElideRight;
    if (badgeWidth > 0)
        itemOption.rect.setRight(option.rect.right() - 3 - badgeWidth - 2);
    Q_UNUSED(index);
    return itemOption;
}

bool KyStyledItemDelegate::isNameElided(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int count = intAt(index, ProjectItem::CountColumn);
    const int status = intAt(index, ProjectItem::StatusColumn);
    // The badge is only measured here, not composed as it is for painting.
    const int badgeWidth = (count > 0 || status > 0) ? m_tagLabel->badgeRectForNumber(count).right() + 1 : 0;
    QStyleOptionViewItem itemOption = textOption(option, index, badgeWidth);
    // Fills in the text, font and icon, on which the style's text rectangle depends.
    initStyleOption(&itemOption, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &itemOption, widget);
    // The style keeps a small margin on each side of the text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // With a focus frame margin of 2, margin is 3 and a text rectangle 100 wide leaves 94; a name
    // exactly 94 wide still fits.
    const int available = textRect.width() - 2 * margin;
    return QFontMetrics(itemOption.font).horizontalAdvance(itemOption.text) > available;
}

bool KyStyledItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (event && event->type() == QEvent::ToolTip && index.isValid()) {
        // A name cut short by the row's width shows whole as a tool tip.
        if (isNameElided(option, index)) {
            // The name is read from column 0, whichever column the pointer is over.
            QToolTip::showText(event->globalPos(), index.sibling(index.row(), 0).data(Qt::DisplayRole).toString(),
                               view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

QWidget* KyStyledItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const
{
    if (!index.isValid() || !index.model())
        return nullptr;
    const QString type = index.sibling(index.row(), ProjectItem::TypeColumn).data(Qt::DisplayRole).toString();
    // Only rows of type P or C can be edited: with a null editor the view starts no editing.
    if (type != QLatin1String("P") && type != QLatin1String("C"))
        return nullptr;
    auto* editor = new QLineEdit(parent);
    // The thinnest weight there is, below light.
    editor->setFont(NuTaskRowFonts::namedFont(QStringLiteral("Helvetica"), 11, 1));
    editor->setStyleSheet(QStringLiteral(
        "margin: 0px; border-width: 0px; padding-top: 1px; padding-left: 2px; background-color: white"));
    // Its ground is white in any theme.
    QPalette palette = editor->palette();
    KyInk::setTextRoles(&palette, Qt::white);
    editor->setPalette(palette);
    return editor;
}

void KyStyledItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Read with EditRole here and written back with it in setModelData; both ignore an editor that
    // is no QLineEdit.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::EditRole).toString());
}

void KyStyledItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}

// Works as a slot of the editor's own signal: on a direct call sender() is null and nothing
// happens.
void KyStyledItemDelegate::commitAndCloseEditor()
{
    auto* editor = qobject_cast<QLineEdit*>(sender());
    if (!editor)
        return;
    // The order matters: the first signal makes the view store the text through setModelData, the
    // second makes it dismiss the editor.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
