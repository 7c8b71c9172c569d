/*
 * Edits a list of contexts as pills with one typed fragment behind them, replacing the painting of
 * QLineEdit but keeping its text handling. Each token holds a uid, a second entry left empty for
 * tokens made here, and a name. Whoever changes m_tokens must call updateLayout() and then
 * update(), because hit testing, the fragment's place and the caret all rest on m_tokenRects. Keys
 * go to the line edit first and then to the completer; a chosen completion or a drop adds an
 * existing context, while comma, Return or loss of focus creates one from the fragment.
 */
#include "widgets/kytokenizedlineedit.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QSqlDatabase>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

#include "models/actionmodel.h"
#include "models/contextmodel.h"
#include "panels/nucontextinspector.h"
#include "storage/dbhandler.h"
#include "storage/kyhelper.h"
#include "widgets/kyactionbarbutton.h"
#include "widgets/kydragpayload.h"

namespace {
// Characters that end a word: typing one closes the completion list.
const QSet<QChar>& endOfWord()
{
    // Built on the first call and shared by all fields afterwards.
    static const QSet<QChar> characters = [] {
        QSet<QChar> set;
        for (const QChar c : QStringLiteral("~!#$%^&*()_+{}|:<>?,./;'[]\\-=\"@"))
            set.insert(c);
        return set;
    }();
    return characters;
}
} // namespace

KyTokenizedLineEdit::KyTokenizedLineEdit(QWidget* parent)
    : QLineEdit(parent)
    , m_completer(nullptr)
    , m_newTokenCreated(false)
    , m_blinkTimer(new QTimer(this))
    , m_caretOn(false)
    , m_contextModel(nullptr)
    , m_hovered(-1)
    , m_selected(-1)
    , m_picker(nullptr)
{
    // Passing false fetches the connection without opening it, so opening it is left to other
    // code.
    m_contextModel = new ContextModel(QSqlDatabase::database(DBHandler::masterConnectionName(), false), QString(),
                                      QString(), this, ContextModel::ItemContexts);
    // The completer is attached with setWidget() and not with setCompleter(), so QLineEdit does
    // not drive it; keyPressEvent() sets the prefix and opens the list.
    m_completer = new QCompleter(this);
    m_completer->setModel(m_contextModel);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setWidget(this);
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            &KyTokenizedLineEdit::insertCompletion);

    // The flash time spans a whole on and off cycle, so each phase gets half: 1000 ms gives a tick
    // every 500 ms. The lower bound keeps the interval positive.
    m_blinkTimer->setInterval(qMax(1, QApplication::cursorFlashTime() / 2));
    connect(m_blinkTimer, &QTimer::timeout, this, &KyTokenizedLineEdit::cursorBlink);

    // Without tracking, move events would arrive only while a mouse button is held, and pills
    // could not light up under the pointer.
    setMouseTracking(true);
    setDragEnabled(false);
    setAcceptDrops(true);

    static const char* const images[] = { ":icons2/NuDelegate/PreviewIconContext12px.png",
                                          ":icons2/NuDelegate/PreviewIconRACI_R_12px.png",
                                          ":icons2/NuDelegate/PreviewIconRACI_A_12px.png",
                                          ":icons2/NuDelegate/PreviewIconRACI_C_12px.png",
                                          ":icons2/NuDelegate/PreviewIconRACI_I_12px.png" };
    using Slot = void (KyTokenizedLineEdit::*)();
    // Images, slots and names are parallel arrays: index 0 is the plain button, and 1 to 4 follow
    // the letters of "RACI", which the tooltip reads at i - 1. Reordering one means reordering
    // all.
    const Slot pickerSlots[] = { &KyTokenizedLineEdit::initPickerForContext, &KyTokenizedLineEdit::initPickerForRaciR,
                           &KyTokenizedLineEdit::initPickerForRaciA, &KyTokenizedLineEdit::initPickerForRaciC,
                           &KyTokenizedLineEdit::initPickerForRaciI };
    static const char* const names[] = { "contextButton", "roleRButton", "roleAButton", "roleCButton", "roleIButton" };
    for (int i = 0; i < 5; ++i) {
        auto* button = new KyActionBarButton(2, QString(), QPixmap(QString::fromLatin1(images[i])), this);
        button->setObjectName(QString::fromLatin1(names[i]));
        button->setToolTip(i == 0 ? tr("Contexts") : tr("Contexts in role %1").arg(QLatin1Char("RACI"[i - 1])));
        connect(button, &KyActionBarButton::triggered, this, pickerSlots[i]);
        connect(button, &KyActionBarButton::closeAllPickers, this, &KyTokenizedLineEdit::closeAllPickerRequested);
        // Buttons stay hidden until updateLayout() runs with a task UID set.
        button->hide();
        m_buttons << button;
    }
}

KyTokenizedLineEdit::~KyTokenizedLineEdit()
{
    // The picker is created with a null argument and belongs to this field; if it was never
    // needed, deleting the null pointer does nothing.
    delete m_picker;
}

// The persistent index follows its row when the model inserts or removes others. Button visibility
// depends on the UID but changes only in updateLayout(), so set the reference before
// setTokenList() or call updateLayout() afterwards.
void KyTokenizedLineEdit::setTaskReference(const QModelIndex& index, QString taskUID)
{
    m_taskIndex = QPersistentModelIndex(index);
    m_taskUID = taskUID;
}

// Updates a picker that already exists; one made later takes the stored model in picker().
void KyTokenizedLineEdit::setModel(ActionModel* model)
{
    m_taskModel = model;
    if (m_picker)
        m_picker->setModel(model);
}

NuContextInspector* KyTokenizedLineEdit::picker() const
{
    if (m_picker)
        return m_picker;
    // The method is const so that the picker can be made on demand, but the picker needs this
    // field as a modifiable master widget.
    auto* self = const_cast<KyTokenizedLineEdit*>(this);
    m_picker = new NuContextInspector(nullptr);
    m_picker->setMasterWidget(self);
    m_picker->setModel(m_taskModel);
    // A button opens the picker after its triggered() reached this field.
    for (KyActionBarButton* button : m_buttons)
        button->setPickerWidget(m_picker);
    return m_picker;
}

ActionModel* KyTokenizedLineEdit::model() const
{
    return m_taskModel;
}

void KyTokenizedLineEdit::setTokenList(QList<QStringList> tokenList)
{
    m_tokens = tokenList;
    // Both are positions in the old list and would point at unrelated pills in the new one.
    m_hovered = -1;
    m_selected = -1;
    updateLayout();
    update();
}

// Places pills from x 4 with gaps of 4: a pill 50 wide covers 4 to 53 and the next starts at 58.
// Missing token entries read as empty strings through value(). It does not repaint, which is left
// to the callers.
void KyTokenizedLineEdit::updateLayout()
{
    m_tokenRects.clear();
    const int w = width();
    const int h = height();
    int x = 4;
    for (const QStringList& token : std::as_const(m_tokens)) {
        const int pill = KyHelper::pillSizeHint(font(), QRect(x, 0, qMax(0, w - x), h), token.value(1), token.value(2), 1)
                             .width();
        m_tokenRects << QRect(x, 0, pill, h);
        x += pill + 4;
    }
    const bool buttons = !m_taskUID.isEmpty();
    for (int i = 0; i < m_buttons.size(); ++i) {
        // Buttons are 13 wide at steps of 12, so neighbours share a column. In a field 300 wide
        // they start at 238, 250, 262, 274 and 286.
        m_buttons[i]->setGeometry(w - 62 + 12 * i, 0, 13, h);
        m_buttons[i]->setVisible(buttons);
    }
}

// Returns the room between the last pill and the area kept free on the right, which grows with the
// font: 300 wide with a font height of 16 ends at 300 - 3 - 80 = 217. When pills fill the row the
// width turns negative, so callers clamp it to 0 before eliding.
QRect KyTokenizedLineEdit::tokenFragmentRect()
{
    if (m_tokenRects.size() != m_tokens.size())
        updateLayout();
    const int fh = fontMetrics().height();
    const int left = m_tokenRects.isEmpty() ? 4 : m_tokenRects.last().right() + 4;
    const int top = (height() + 1 - fh) / 2;
    const int right = width() - 3 - 5 * fh;
    return QRect(QPoint(left, top), QPoint(right, top + fh - 1));
}

// The caret sits behind the text as shown, including an ellipsis, wherever the cursor position of
// QLineEdit may be. paintEvent() compares against this exact rectangle, so cursorBlink() must
// update the same one.
QRect KyTokenizedLineEdit::cursorRect()
{
    const QRect fragment = tokenFragmentRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, qMax(0, fragment.width()));
    const QRect bounds = fontMetrics().boundingRect(fragment, Qt::AlignLeft, shown);
    const int x = qMax(1, bounds.right() + (m_tokens.isEmpty() ? 1 : 2));
    return QRect(x, bounds.top(), 1, bounds.height());
}

QString KyTokenizedLineEdit::textUnderCursor() const
{
    return text();
}

// Adds a context that already exists, so neither the flag nor the signal for new ones is touched.
// Any typed fragment is discarded, since the pill takes its place.
void KyTokenizedLineEdit::addTokenFromUID(QString uid)
{
    m_tokens.append({ uid, QString(), m_contextModel->getContextNameForContextUID(uid) });
    clear();
    updateLayout();
    update();
}

void KyTokenizedLineEdit::addTokenFromModel(QModelIndex index)
{
    const QAbstractItemModel* model = index.model();
    if (!model)
        return;
    // The completion list may show a filtered copy of the context model.
    QModelIndex source = index;
    if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model))
        source = proxy->mapToSource(index);
    // The uid is read from column 0, whichever column was chosen; a row without a uid adds
    // nothing.
    const QString uid = source.siblingAtColumn(0).data(ContextModel::UidRole).toString();
    if (!uid.isEmpty())
        addTokenFromUID(uid);
}

void KyTokenizedLineEdit::insertCompletion(QModelIndex index)
{
    addTokenFromModel(index);
}

void KyTokenizedLineEdit::createTokenFromCurrentFragment()
{
    const QString name = text();
    // An invalid parent index puts the new context at the top level. Callers make sure the text is
    // not empty.
    const QString uid = m_contextModel->appendRowAsChild(0, QModelIndex(), name);
    if (uid.isEmpty())
        return; // the refusal was announced by the database layer; the text stays for another try
    // The flag is never reset, so hasNewTokenCreated() stays true for the life of the field.
    m_newTokenCreated = true;
    // The name is read back from the model, so the pill shows what was stored and not what was
    // typed.
    m_tokens.append({ uid, QString(), m_contextModel->getContextNameForContextUID(uid) });
    clear();
    updateLayout();
    update();
    emit newTokenCreated();
}

void KyTokenizedLineEdit::cursorBlink()
{
    if (hasFocus())
        m_caretOn = !m_caretOn;
    else
        m_caretOn = false;
    // Repainting just the caret lets paintEvent() skip the pills. After focus is lost this runs
    // once more to clear the caret, and then the timer stops.
    update(cursorRect());
    if (!hasFocus())
        m_blinkTimer->stop();
}

// Points the picker at the current task and role before announcing it, as the button opens it
// right afterwards. An empty role stands for the plain context button.
void KyTokenizedLineEdit::presetPicker(const QString& role)
{
    picker()->setSelectedTaskForContextType(QModelIndex(m_taskIndex), m_taskUID, role);
    emit pickerTriggered(m_picker);
}

void KyTokenizedLineEdit::initPickerForContext() { presetPicker(QString()); }
void KyTokenizedLineEdit::initPickerForRaciR() { presetPicker(QStringLiteral("R")); }
void KyTokenizedLineEdit::initPickerForRaciA() { presetPicker(QStringLiteral("A")); }
void KyTokenizedLineEdit::initPickerForRaciC() { presetPicker(QStringLiteral("C")); }
void KyTokenizedLineEdit::initPickerForRaciI() { presetPicker(QStringLiteral("I")); }

void KyTokenizedLineEdit::closeAllPickerRequested()
{
    // Closes this field's own picker first, then passes the request on to whoever listens.
    closePicker();
    emit closeAllPickers();
}

void KyTokenizedLineEdit::closePicker()
{
    if (m_picker)
        m_picker->hide();
}

void KyTokenizedLineEdit::focusInEvent(QFocusEvent* event)
{
    m_completer->setWidget(this);
    QLineEdit::focusInEvent(event);
    // Shows the caret at once instead of waiting for the first timer tick.
    m_caretOn = true;
    update();
    m_blinkTimer->start();
}

void KyTokenizedLineEdit::focusOutEvent(QFocusEvent* event)
{
    // Leaving the field commits the typed text. While the completion list is open the text is left
    // alone, because a choice may still come from the list and a context made from the half-typed
    // word would be unwanted.
    if (!text().isEmpty() && !(m_completer->popup() && m_completer->popup()->isVisible()))
        createTokenFromCurrentFragment();
    QLineEdit::focusOutEvent(event);
    m_hovered = -1;
    m_selected = -1;
    m_caretOn = false;
    update();
}

void KyTokenizedLineEdit::mouseMoveEvent(QMouseEvent* event)
{
    QLineEdit::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    const QRect fragment = tokenFragmentRect();
    setCursor(pos.x() >= fragment.left() && pos.x() <= fragment.right() ? Qt::IBeamCursor : Qt::ArrowCursor);
    int hovered = -1;
    for (int i = 0; i < m_tokenRects.size(); ++i)
        if (m_tokenRects.at(i).contains(pos))
            hovered = i;
    // Repaints only when the pointer enters or leaves a pill, not on each move.
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void KyTokenizedLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    // A click outside the pills clears the selection. The selected pill is the one Backspace or
    // Delete removes, and the caret is hidden meanwhile.
    m_selected = -1;
    for (int i = 0; i < m_tokenRects.size(); ++i)
        if (m_tokenRects.at(i).contains(event->position().toPoint()))
            m_selected = i;
    update();
}

void KyTokenizedLineEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    QAbstractItemView* popup = m_completer->popup();
    if (popup && popup->isVisible()) {
        switch (key) {
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Ignored keys go back to the completer, which accepts or closes the list. If Return
            // went on from here, the half-typed text would become a new context.
            event->ignore();
            return;
        default:
            break;
        }
    }
    // With an empty fragment these keys fall through to QLineEdit.
    const bool commitKey = key == Qt::Key_Comma || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (commitKey && !text().isEmpty()) {
        createTokenFromCurrentFragment();
        event->accept();
        return;
    }
    // A selected pill takes precedence over deleting text. The indexes are reset because later
    // pills move down by one.
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && m_selected >= 0) {
        if (m_selected < m_tokens.size())
            m_tokens.removeAt(m_selected);
        m_hovered = -1;
        m_selected = -1;
        updateLayout();
        update();
        event->accept();
        return;
    }
    // Ctrl+E opens the list on demand, even for an empty fragment, and is therefore kept from
    // QLineEdit.
    const bool shortcut = key == Qt::Key_E && (event->modifiers() & Qt::ControlModifier);
    if (!shortcut)
        QLineEdit::keyPressEvent(event);
    // Ctrl or Shift without a character, such as the modifier pressed alone, leaves the list as it
    // is.
    const bool ctrlOrShift = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (ctrlOrShift && event->text().isEmpty() && !shortcut)
        return;
    const Qt::KeyboardModifiers others = event->modifiers() & ~(Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier);
    // text() already includes this key, so deleting the last character closes the list. The test
    // for an empty event text must stay ahead of at(0), which needs at least one character.
    if (!shortcut
        && (others != Qt::NoModifier || event->text().isEmpty() || text().isEmpty()
            || endOfWord().contains(event->text().right(1).at(0)))) {
        if (popup)
            popup->hide();
        return;
    }
    if (text() != m_completer->completionPrefix()) {
        m_completer->setCompletionPrefix(text());
        // Preselects the first match, so that Return takes it without an arrow key.
        if (popup)
            popup->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    }
    QRect rect = tokenFragmentRect();
    rect.translate(0, 3);
    // The list takes its width from this rectangle, so the widest entry and the scroll bar are
    // both counted in.
    if (popup)
        rect.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width());
    m_completer->complete(rect);
}

void KyTokenizedLineEdit::paint(QPainter* painter)
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, painter, this);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    painter->setClipRect(contents);
    painter->setRenderHint(QPainter::Antialiasing, true);
    const int fh = fontMetrics().height();
    // The placeholder shows only without text, pills and focus; it is drawn in the text colour at
    // about half opacity.
    if (text().isEmpty() && m_tokens.isEmpty() && !hasFocus()) {
        if (!placeholderText().isEmpty()) {
            QColor colour = palette().color(QPalette::Text);
            colour.setAlpha(128);
            painter->setPen(colour);
            const QRect area(contents.left() + qMax(0, -fontMetrics().minLeftBearing()) + 1,
                             contents.top() + (contents.height() + 1 - fh) / 2, contents.width(), fh);
            painter->drawText(area, Qt::AlignLeft,
                              fontMetrics().elidedText(placeholderText(), Qt::ElideRight, area.width()));
        }
        return;
    }
    if (m_tokenRects.size() != m_tokens.size())
        updateLayout();
    int x = contents.left() + 4;
    for (int i = 0; i < m_tokens.size(); ++i) {
        const QStringList& token = m_tokens.at(i);
        // Saving and restoring keeps pen, font or clip changes made while drawing a pill away from
        // the next pill and the fragment.
        painter->save();
        const QSize drawn = KyHelper::drawPill(painter, font(), QRect(x, contents.top(), contents.right() - x, contents.height()),
                                               token.value(1), token.value(2), i == m_hovered, i == m_selected, 1);
        painter->restore();
        x += drawn.width() + 4;
    }
    const QRect fragment = tokenFragmentRect();
    painter->setPen(palette().color(QPalette::Text));
    painter->drawText(fragment, Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideRight, qMax(0, fragment.width())));
}

void KyTokenizedLineEdit::drawCursor(QPainter* painter, bool on)
{
    if (!hasFocus())
        return;
    // The off phase is painted white because a caret-only update does not run paint(), so the
    // black line has to be covered here. A selected pill keeps the caret white in both phases.
    painter->fillRect(cursorRect(), on && m_selected < 0 ? Qt::black : Qt::white);
}

void KyTokenizedLineEdit::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // An update of exactly the caret's rectangle skips the full painting, unless the field has
    // neither pills nor text. Restoring the painter drops the clip set by paint() before the caret
    // is drawn.
    if (!(event->rect() == cursorRect() && (!m_tokens.isEmpty() || !text().isEmpty()))) {
        painter.save();
        paint(&painter);
        painter.restore();
    }
    drawCursor(&painter, m_caretOn);
}

// Shared by drag enter, move and drop, so all three judge the payload alike. The link action tells
// the drag source that the context is referenced and not moved.
bool KyTokenizedLineEdit::checkEvent(QDropEvent* event)
{
    if (KyDragPayload::hasContext(event->mimeData())) {
        event->setDropAction(Qt::LinkAction);
        event->accept();
        return true;
    }
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    return false;
}

void KyTokenizedLineEdit::dragEnterEvent(QDragEnterEvent* event)
{
    checkEvent(event);
}

void KyTokenizedLineEdit::dragMoveEvent(QDragMoveEvent* event)
{
    checkEvent(event);
}

void KyTokenizedLineEdit::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void KyTokenizedLineEdit::dropEvent(QDropEvent* event)
{
    if (!checkEvent(event))
        return;
    // QLineEdit's own drop handling is bypassed, so no payload text lands in the fragment.
    addTokenFromUID(KyDragPayload::contextUID(event->mimeData()));
}

void KyTokenizedLineEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // The buttons are placed from the right edge and pill widths depend on the room left, so both
    // must follow the new size.
    updateLayout();
}
