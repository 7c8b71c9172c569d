#include "shell/kylockwaitnotice.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Input the user gives on purpose: refused, and told.
bool isDeliberateInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// What follows such input, or comes of it: taken away without a word.
bool isFollowingInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
        return true;
    default:
        return false;
    }
}

QString waitingText(bool holdingInput)
{
    if (holdingInput) {
        return KyLockWaitNotice::tr("Waiting for another program, which holds the database's write lock. Your "
                                    "change is saved as soon as that program lets go of it; what you type or "
                                    "click meanwhile is taken then.");
    }
    return KyLockWaitNotice::tr("Waiting for another program, which holds the database's write lock. Your change "
                                "is saved as soon as that program lets go of it; until then clicks and keys are "
                                "not taken.");
}

} // namespace

KyLockWaitNotice::KyLockWaitNotice(QMainWindow* window)
    : QObject(window),
      m_window(window),
      m_note(makeNote(window))
{
    m_text = m_note->findChild<QLabel*>(QStringLiteral("lockwaitnotetext"));
    m_refused = m_note->findChild<QLabel*>(QStringLiteral("lockwaitnoterefused"));
    m_showLater.setSingleShot(true);
    m_showLater.setInterval(ShowAfterMs);
    connect(&m_showLater, &QTimer::timeout, this, &KyLockWaitNotice::showNote);
    KyLockWait::setWaiter(this);
}

QFrame* KyLockWaitNotice::makeNote(QWidget* parent)
{
    auto* note = new QFrame(parent);
    auto* text = new QLabel(note);
    auto* refused = new QLabel(note);
    note->setObjectName(QStringLiteral("lockwaitnote"));
    note->setFrameShape(QFrame::Box);
    note->setAutoFillBackground(true);
    // The colours of a tip, which every theme keeps legible.
    QPalette palette = note->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
    note->setPalette(palette);
    text->setObjectName(QStringLiteral("lockwaitnotetext"));
    text->setWordWrap(true);
    text->setText(waitingText(false));
    refused->setObjectName(QStringLiteral("lockwaitnoterefused"));
    refused->setWordWrap(true);
    QFont bold = refused->font();
    bold.setBold(true);
    refused->setFont(bold);
    refused->setText(tr("What you clicked or typed just now was not taken. Do it again once this note is gone."));
    refused->hide();
    auto* layout = new QVBoxLayout(note);
    layout->addWidget(text);
    layout->addWidget(refused);
    note->hide();
    return note;
}

KyLockWaitNotice::~KyLockWaitNotice()
{
    if (KyLockWait::waiter() == this)
        KyLockWait::setWaiter(nullptr);
    delete m_otherNote;
    if (m_waiting)
        qApp->removeEventFilter(this);
}

bool KyLockWaitNotice::begin()
{
    // Nothing to keep painting, or the program is ending: the wait holds the thread.
    if (m_waiting || QCoreApplication::closingDown() || !m_window->isVisible())
        return false;
    m_waiting = true;
    m_holdingInput = KyLockWait::holdsInput();
    m_text->setText(waitingText(m_holdingInput));
    m_modalAtStart = QApplication::activeModalWidget();
    m_refused->hide();
    if (QWidget* question = openQuestion())
        m_modalNote = makeNote(question);
    qApp->installEventFilter(this);
    m_showLater.start();
    return true;
}

void KyLockWaitNotice::pass(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // A sync partner's request waits on its socket until the change is saved; input kept
    // for after the wait waits in the window system's queue, in the order it was given.
    QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeSocketNotifiers;
    if (m_holdingInput)
        flags |= QEventLoop::ExcludeUserInputEvents;
    loop.exec(flags);
}

void KyLockWaitNotice::end(bool lockTaken)
{
    if (!m_waiting)
        return;
    if (m_holdingInput && !lockTaken) {
        // The change is not made: what was kept for it is refused as any other input
        // meanwhile, rather than going to the message that says why.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->wakeUp();
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    }
    m_holdingInput = false;
    m_waiting = false;
    qApp->removeEventFilter(this);
    m_showLater.stop();
    m_note->hide();
    m_refused->hide();
    // The question open at the start is as it was again, and takes its answer.
    delete m_modalNote;
    delete m_otherNote;
    m_otherWindow = nullptr;
    if (m_grownQuestion) {
        m_grownQuestion->setMinimumHeight(m_questionHeights.first);
        m_grownQuestion->setMaximumHeight(m_questionHeights.second);
        m_grownQuestion->resize(m_grownQuestion->width(), m_questionHeight);
        m_grownQuestion = nullptr;
    }
}

QWidget* KyLockWaitNotice::openQuestion() const
{
    QWidget* modal = m_modalAtStart;
    return modal && modal != m_window && modal->isVisible() ? modal : nullptr;
}

void KyLockWaitNotice::showNote()
{
    if (!m_waiting)
        return;
    placeNote(m_note, m_window);
    m_note->show();
    m_note->raise();
    // A question open when the wait began takes no answer meanwhile: the note is shown
    // where the user looks, over the question, not only in the window behind it.
    if (QWidget* question = openQuestion()) {
        if (!m_modalNote)
            m_modalNote = makeNote(question);
        auto* refused = m_modalNote->findChild<QLabel*>(QStringLiteral("lockwaitnoterefused"));
        refused->setVisible(m_refused->isVisibleTo(m_note));
        placeNote(m_modalNote, question);
        m_modalNote->show();
        m_modalNote->raise();
    }
    showOtherWindowNote();
}

void KyLockWaitNotice::showOtherWindowNote()
{
    if (!m_otherWindow || !m_otherWindow->isVisible())
        return;
    if (!m_otherNote) {
        m_otherNote = makeNote(nullptr);
        // Above the panel, which stays above other windows, and never taking the keyboard.
        m_otherNote->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        m_otherNote->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    m_otherNote->findChild<QLabel*>(QStringLiteral("lockwaitnoterefused"))->show();
    const int margin = 6;
    const int width = noteWidth(m_otherWindow, margin);
    const int height = m_otherNote->layout()->totalHeightForWidth(width);
    const QPoint topLeft = m_otherWindow->mapToGlobal(QPoint((m_otherWindow->width() - width) / 2, margin));
    m_otherNote->setGeometry(QRect(topLeft, QSize(width, height)));
    m_otherNote->show();
    m_otherNote->raise();
}

QWidget* KyLockWaitNotice::otherWindowOf(QObject* watched) const
{
    QWidget* window = nullptr;
    if (auto* widget = qobject_cast<QWidget*>(watched)) {
        window = widget->window();
    } else if (auto* handle = qobject_cast<QWindow*>(watched)) {
        for (QWidget* topLevel : QApplication::topLevelWidgets())
            if (topLevel->windowHandle() == handle)
                window = topLevel;
    }
    if (!window || window == m_window || window == m_otherNote || window == openQuestion() || !window->isVisible())
        return nullptr;
    // A menu or a tip goes with the window it came from.
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip ? nullptr : window;
}

int KyLockWaitNotice::noteWidth(const QWidget* host, int margin) const
{
    // About forty average characters wide, narrower in a narrow window.
    const int wide = QFontMetrics(m_text->font()).averageCharWidth() * 44;
    return qMax(120, qMin(wide, host->width() - 2 * margin));
}

void KyLockWaitNotice::placeNote(QFrame* note, QWidget* host)
{
    const int margin = host == m_window ? 12 : 6;
    const int width = noteWidth(host, margin);
    const int height = note->layout()->hasHeightForWidth() ? note->layout()->totalHeightForWidth(width)
                                                           : note->sizeHint().height();
    int top = margin;
    if (host == m_window) {
        const QWidget* central = m_window->centralWidget();
        top += central ? central->mapTo(m_window, QPoint(0, 0)).y() : 0;
    } else if (height > host->height() - 2 * margin) {
        // A small question grows to show the note whole, and gets its height back once
        // the note goes.
        if (!m_grownQuestion) {
            m_grownQuestion = host;
            m_questionHeights = { host->minimumHeight(), host->maximumHeight() };
            m_questionHeight = host->height();
        }
        host->setFixedHeight(height + 2 * margin);
    }
    note->setGeometry((host->width() - width) / 2, top, width, height);
}

void KyLockWaitNotice::refuse()
{
    m_refused->show();
    m_showLater.stop();
    showNote();
}

bool KyLockWaitNotice::belongsToNewModal(QObject* watched) const
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_modalAtStart)
        return false;
    if (auto* widget = qobject_cast<QWidget*>(watched))
        return widget->window() == modal;
    if (auto* window = qobject_cast<QWindow*>(watched))
        return window == modal->windowHandle();
    return false;
}

bool KyLockWaitNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_waiting)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize && (watched == m_window || (m_modalNote && watched == m_modalNote->parent()))) {
        if (m_note->isVisible())
            showNote();
        return false;
    }
    // The window manager's close button: the window stays, as with any other input.
    const bool closeAsked = type == QEvent::Close && event->spontaneous();
    if (!closeAsked && !isDeliberateInput(type) && !isFollowingInput(type))
        return false;
    if (belongsToNewModal(watched))
        return false;
    if (type == QEvent::ShortcutOverride)
        event->accept(); // no shortcut is looked for
    else
        event->ignore();
    if (closeAsked || isDeliberateInput(type)) {
        if (QWidget* other = otherWindowOf(watched))
            m_otherWindow = other;
        refuse();
    }
    return true;
}
