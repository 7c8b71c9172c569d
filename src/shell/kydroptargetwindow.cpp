/*
 * Keeps a narrow tab at the left or right screen edge and widens it to three drop areas when the
 * pointer or a drag enters. reloadSettings reads the position, works out both rectangles and
 * rebuilds the child widgets; composeAndSetLayout then switches between the two sizes, widening at
 * once but collapsing through a timer that ends in slideOut. A drop is turned into a list id by
 * its height and passed on with newItemDropped. The live frames share one list, from which a new
 * frame finds its vertical slot.
 */
#include "shell/kydroptargetwindow.h"

#include "shell/kydropframe.h"
#include "shell/kyrotatedlabel.h"
#include "storage/kydebug.h"
#include "storage/kylistids.h"
#include "widgets/kydragpayload.h"

#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QHBoxLayout>
#include <QList>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kLeftStyle =
    "QFrame { background:transparent; } QLabel { background: QLinearGradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 "
    "#222222, stop: 1 #666666); color: white; font-weight: bold; font-size: 15px; border-top-right-radius:8px; "
    "border-bottom-right-radius:8px; solid white;  }";
const char* const kRightStyle =
    "QFrame { background:transparent; } QLabel { background: QLinearGradient(x1: 1, y1: 0, x2: 0, y2: 0, stop: 0 "
    "#222222, stop: 1 #666666); color: white; font-weight: bold; font-size: 15px; border-top-left-radius:8px; "
    "border-bottom-left-radius:8px; solid white;  }";

const int kTop = 40;
const int kHeight = 120;
// One tab's height and a gap of 10: slot 0 starts at y 40, slot 1 at 170, slot 2 at 300.
const int kSlotStep = kHeight + 10;

// Built at first use. It holds plain pointers, so the destructor has to take its frame out again.
QList<KyDropTargetWindow*>& liveFrames()
{
    static QList<KyDropTargetWindow*> frames;
    return frames;
}

// Both ends count, and y is measured in the area's parent: an area at 40 with height 30 takes 40
// to 70. A null area takes nothing.
bool within(int y, const QWidget* area)
{
    return area && y >= area->y() && y <= area->y() + area->height();
}

// Shown at one of the screen's edges; any other position hides the frame.
bool atAnEdge(KyDropFrameSetting::Position position)
{
    return position == KyDropFrameSetting::ShowLeft || position == KyDropFrameSetting::ShowRight;
}

// Waits for the X server's answer. The 0 asks the server to create a name it does not know yet, so
// XCB_ATOM_NONE stands for a failed request. xcb allocates the reply with malloc, hence free.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return atom;
}

} // namespace

KyDropTargetWindow::KyDropTargetWindow(QWidget* parent)
    : QWidget(parent)
    , m_slot(freeSlot())
{
    // Joins the list only after freeSlot has run in the initialiser list; otherwise the search
    // would compare the new frame's own slot, which is not set by then.
    liveFrames().append(this);
    // Its kind of window before it is first shown: changing it later replaces the
    // native window, and with it what the window manager was told about it.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_MouseTracking);
    m_mainRow = new QHBoxLayout(this);
    m_mainRow->setContentsMargins(0, 0, 0, 0);
    m_mainRow->setSpacing(0);
    m_collapseTimer = new QTimer(this);
    m_collapseTimer->setInterval(50);
    m_collapseTimer->setSingleShot(true);
    connect(m_collapseTimer, &QTimer::timeout, this, &KyDropTargetWindow::slideOut);
    // The row has to exist before this call, which places the tab and the areas in it.
    reloadSettings();
    setAcceptDrops(true);
    slideOut();
    if (atAnEdge(m_position)) {
        show();
        reserveStrip();
    }
}

KyDropTargetWindow::~KyDropTargetWindow()
{
    liveFrames().removeAll(this);
}

// Tries 0, 1, 2 and so on against the live frames and returns the first number nobody holds. With
// slots 0 and 2 in use it gives 1, so the gap left by a closed frame is filled before a tab is
// added at the bottom.
int KyDropTargetWindow::freeSlot()
{
    int slot = 0;
    bool taken = true;
    while (taken) {
        taken = false;
        for (const KyDropTargetWindow* frame : std::as_const(liveFrames()))
            taken = taken || frame->m_slot == slot;
        if (taken)
            ++slot;
    }
    return slot;
}

void KyDropTargetWindow::setMainWidget(QWidget* widget)
{
    // Kept here as well as in the caption, because reloadSettings deletes the caption and gives
    // the new one this widget.
    m_mainWidget = widget;
    if (m_caption)
        m_caption->setMainWidget(widget);
}

void KyDropTargetWindow::reloadSettings()
{
    hide();
    m_position = KyDropFrameSetting::storedPosition();
    kyDebug() << "KyDropTargetWindow::reloadSettings" << m_position;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // QRect::right() is the last pixel inside, not the width. On a screen 1920 wide starting at 0
    // it is 1919, so the expanded frame covers 1720 to 1919 and the tab 1900 to 1919.
    const int right = screen ? screen->geometry().right() : 1023;
    const int top = kTop + m_slot * kSlotStep;
    if (m_position == KyDropFrameSetting::ShowLeft) {
        m_expandedRect = QRect(0, top, 200, kHeight);
        m_collapsedRect = QRect(0, top, 20, kHeight);
    } else if (m_position == KyDropFrameSetting::ShowRight) {
        m_expandedRect = QRect(right - 199, top, 200, kHeight);
        m_collapsedRect = QRect(right - 19, top, 20, kHeight);
    }
    // Until an edge position has been read once, both sizes stay invalid, and slideOut and
    // composeAndSetLayout test for that before they resize.
    if (atAnEdge(m_position)) {
        m_expandedSize = QSize(200, 120);
        m_collapsedSize = QSize(20, 120);
    }
    setGeometry(m_collapsedRect);

    // Rebuild the tab and the areas.
    if (m_captionColumn) {
        // removeItem only takes the layout out of the row and does not delete it. The widgets in
        // it are children of the frame, not of the layout, so they survive this and are deleted
        // separately below.
        m_mainRow->removeItem(m_captionColumn);
        delete m_captionColumn;
        m_captionColumn = nullptr;
    }
    if (m_areasRow) {
        m_mainRow->removeItem(m_areasRow);
        delete m_areasRow; // deletes the areas column with it
        m_areasRow = nullptr;
    }
    delete m_caption;
    delete m_inboxArea;
    delete m_todayArea;
    delete m_tomorrowArea;

    m_caption = new KyRotatedLabel(this);
    m_caption->setText(QStringLiteral("Merivon"));
    if (m_position == KyDropFrameSetting::ShowLeft)
        m_caption->setRotation(90);
    else if (m_position == KyDropFrameSetting::ShowRight)
        m_caption->setRotation(270);
    m_caption->setMainWidget(m_mainWidget);
    m_captionColumn = new QVBoxLayout;
    m_captionColumn->setContentsMargins(0, 0, 0, 0);
    m_captionColumn->setSpacing(0);
    m_captionColumn->addWidget(m_caption);

    m_inboxArea = new KyDropFrame(tr("Inbox"), QIcon(QStringLiteral(":icons/QuickEntryInboxIconGray22.png")), this);
    const QIcon review(QStringLiteral(":icons2/ListReviewByDateMono22px.png"));
    m_todayArea = new KyDropFrame(tr("Review Today"), review, this);
    m_tomorrowArea = new KyDropFrame(tr("Review Tomorrow"), review, this);
    auto* areasColumn = new QVBoxLayout;
    areasColumn->addWidget(m_inboxArea);
    areasColumn->addWidget(m_todayArea);
    areasColumn->addWidget(m_tomorrowArea);
    m_areasRow = new QHBoxLayout;
    m_areasRow->addLayout(areasColumn);

    // In both arrangements the areas lie against the screen edge and the tab on the inner side,
    // where it stays visible once the areas are hidden.
    if (m_position == KyDropFrameSetting::ShowLeft) {
        m_mainRow->addLayout(m_areasRow);
        m_mainRow->addLayout(m_captionColumn);
        setStyleSheet(QLatin1String(kLeftStyle));
    } else if (m_position == KyDropFrameSetting::ShowRight) {
        m_mainRow->addLayout(m_captionColumn);
        m_mainRow->addLayout(m_areasRow);
        setStyleSheet(QLatin1String(kRightStyle));
    }
    if (!atAnEdge(m_position)) {
        // Not shown: the parts exist but stay out of the layout, so the two
        // layouts that were not placed belong to nobody and go now.
        delete m_captionColumn;
        m_captionColumn = nullptr;
        delete m_areasRow;
        m_areasRow = nullptr;
        m_caption->hide();
        m_inboxArea->hide();
        m_todayArea->hide();
        m_tomorrowArea->hide();
        return;
    }
    // Collapse before showing: the new areas are children that would otherwise appear together
    // with the frame.
    slideOut();
    show();
    reserveStrip();
}

QVector<quint32> KyDropTargetWindow::reservedStrip(KyDropFrameSetting::Position position, const QRect& strip,
                                                  qreal ratio, int rootWidth)
{
    // _NET_WM_STRUT_PARTIAL: left, right, top, bottom, then the start and end of each
    // (left_start_y, left_end_y, right_start_y, right_end_y, top_start_x, ...), in
    // the root window's pixels.
    QVector<quint32> strut(12, 0);
    // Rounded outwards, so that a fraction of a pixel never leaves part of the tab outside the
    // strip. Both ends are inclusive: y 40 to 159 at ratio 1.25 gives 50 and 200 - 1 = 199.
    const quint32 top = quint32(std::floor(strip.top() * ratio));
    const quint32 bottom = quint32(std::ceil((strip.bottom() + 1) * ratio)) - 1;
    if (position == KyDropFrameSetting::ShowLeft) {
        strut[0] = quint32(std::ceil((strip.right() + 1) * ratio));
        strut[4] = top;
        strut[5] = bottom;
    } else if (position == KyDropFrameSetting::ShowRight) {
        // Counted from the root window's right edge: with a root 1920 wide, ratio 1.5 and a strip
        // starting at 1260, 1920 - 1890 = 30. The lower bound of 0 keeps a negative number out of
        // the unsigned value.
        strut[1] = quint32(qMax<qreal>(0, rootWidth - std::floor(strip.left() * ratio)));
        strut[6] = top;
        strut[7] = bottom;
    }
    return strut;
}

void KyDropTargetWindow::reserveStrip()
{
    // The tab stays above other windows; a window manager that honours the strip keeps
    // maximised windows (and the placement of new ones) out of it, so the tab covers
    // no part of the library. Elsewhere than X there is no such hint.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Only a window that exists: asking for winId() here would create one.
    if (!x11 || !x11->connection() || !atAnEdge(m_position) || !internalWinId())
        return;
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!root)
        return;
    const QVector<quint32> strut = reservedStrip(m_position, m_collapsedRect, devicePixelRatioF(), root->width_in_pixels);
    const xcb_window_t window = xcb_window_t(internalWinId());
    const xcb_atom_t partial = atomNamed(connection, "_NET_WM_STRUT_PARTIAL");
    // The older hint knows only the four widths, which are the first four values of the same
    // array; it serves window managers that do not read the partial one.
    const xcb_atom_t whole = atomNamed(connection, "_NET_WM_STRUT");
    if (partial != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, partial, XCB_ATOM_CARDINAL, 32, 12,
                            strut.constData());
    if (whole != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, whole, XCB_ATOM_CARDINAL, 32, 4,
                            strut.constData());
    // xcb queues requests on the client's side; without the flush the hint could reach the server
    // much later.
    xcb_flush(connection);
}

void KyDropTargetWindow::slideOut()
{
    m_expanded = false;
    for (QWidget* area : { static_cast<QWidget*>(m_inboxArea), static_cast<QWidget*>(m_todayArea),
                           static_cast<QWidget*>(m_tomorrowArea) })
        if (area)
            area->hide();
    if (m_collapsedSize.isValid()) {
        // The fixed size goes first: setGeometry keeps within the minimum and maximum size, so the
        // earlier fixed width of 200 would hold the tab open.
        setFixedSize(m_collapsedSize);
        setGeometry(m_collapsedRect);
    }
}

void KyDropTargetWindow::setSliderExpanded(bool expanded)
{
    composeAndSetLayout(expanded);
}

// Widening takes effect at once, while collapsing waits 50 ms. A further request to collapse
// starts the wait again.
void KyDropTargetWindow::composeAndSetLayout(bool expanded)
{
    if (!expanded) {
        m_collapseTimer->start();
        return;
    }
    // Cancels a collapse still pending from a leave just before; otherwise the frame would fold up
    // under the pointer.
    m_collapseTimer->stop();
    if (!m_expandedSize.isValid())
        return;
    m_expanded = true;
    setFixedSize(m_expandedSize);
    setGeometry(m_expandedRect);
    m_inboxArea->show();
    m_todayArea->show();
    m_tomorrowArea->show();
}

// The order of the tests decides for a payload of several kinds: one with both a task and URLs
// counts as a task and is moved, not copied.
void KyDropTargetWindow::checkEvent(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (KyDragPayload::hasTask(mime) || KyDragPayload::hasProject(mime)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else if (mime && mime->hasUrls()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else if (KyDragPayload::hasContext(mime)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

bool KyDropTargetWindow::event(QEvent* event)
{
    // A new native window knows nothing of the strip; tell it before it is mapped.
    if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show)
        reserveStrip();
    return QWidget::event(event);
}

void KyDropTargetWindow::enterEvent(QEnterEvent* event)
{
    Q_UNUSED(event);
    composeAndSetLayout(true);
}

void KyDropTargetWindow::leaveEvent(QEvent* event)
{
    Q_UNUSED(event);
    composeAndSetLayout(false);
}

void KyDropTargetWindow::dragEnterEvent(QDragEnterEvent* event)
{
    checkEvent(event);
    composeAndSetLayout(true);
}

// Answered again at each move by the same rules as on entry, so the cursor's action stays the same
// all over the frame.
void KyDropTargetWindow::dragMoveEvent(QDragMoveEvent* event)
{
    checkEvent(event);
}

void KyDropTargetWindow::dragLeaveEvent(QDragLeaveEvent* event)
{
    Q_UNUSED(event);
    composeAndSetLayout(false);
}

void KyDropTargetWindow::dropEvent(QDropEvent* event)
{
    // Inbox is the fallback for any height outside the two review areas, including the gaps
    // between areas. Only y is compared, so a drop on the tab level with Review Today goes to
    // Review Today. Should a height fall in both review areas, the later test wins.
    QString target = QString(KyListIds::Inbox);
    const int y = int(event->position().y());
    if (within(y, m_todayArea))
        target = QString(KyListIds::ReviewToday);
    if (within(y, m_tomorrowArea))
        target = QString(KyListIds::ReviewTomorrow);
    // The event lives only as long as this call, so a receiver must use it directly and not
    // through a queued connection.
    emit newItemDropped(event, target);
    composeAndSetLayout(false);
}
