#include "shell/kylockwaitnotice.h"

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

} // namespace

KyLockWaitNotice::KyLockWaitNotice(QMainWindow* window)
    : QObject(window),
      m_window(window),
      m_note(new QFrame(window)),
      m_text(new QLabel(m_note)),
      m_refused(new QLabel(m_note))
{
    m_note->setObjectName(QStringLiteral("lockwaitnote"));
    m_note->setFrameShape(QFrame::Box);
    m_note->setAutoFillBackground(true);
    // The colours of a tip, which every theme keeps legible.
    QPalette palette = m_note->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
    m_note->setPalette(palette);
    m_text->setObjectName(QStringLiteral("lockwaitnotetext"));
    m_text->setWordWrap(true);
    m_text->setText(tr("Waiting for another program, which holds the database's write lock. Your change is saved "
                       "as soon as that program lets go of it; until then clicks and keys are not taken."));
    m_refused->setObjectName(QStringLiteral("lockwaitnoterefused"));
    m_refused->setWordWrap(true);
    QFont bold = m_refused->font();
    bold.setBold(true);
    m_refused->setFont(bold);
    m_refused->setText(tr("What you clicked or typed just now was not taken. Do it again once this note is gone."));
    m_refused->hide();
    auto* layout = new QVBoxLayout(m_note);
    layout->addWidget(m_text);
    layout->addWidget(m_refused);
    m_note->hide();

    m_showLater.setSingleShot(true);
    m_showLater.setInterval(ShowAfterMs);
    connect(&m_showLater, &QTimer::timeout, this, &KyLockWaitNotice::showNote);
    KyLockWait::setWaiter(this);
}

KyLockWaitNotice::~KyLockWaitNotice()
{
    if (KyLockWait::waiter() == this)
        KyLockWait::setWaiter(nullptr);
    if (m_waiting)
        qApp->removeEventFilter(this);
}

bool KyLockWaitNotice::begin()
{
    // Nothing to keep painting, or the program is ending: the wait holds the thread.
    if (m_waiting || QCoreApplication::closingDown() || !m_window->isVisible())
        return false;
    m_waiting = true;
    m_modalAtStart = QApplication::activeModalWidget();
    m_refused->hide();
    qApp->installEventFilter(this);
    m_showLater.start();
    return true;
}

void KyLockWaitNotice::pass(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // A sync partner's request waits on its socket until the change is saved.
    loop.exec(QEventLoop::ExcludeSocketNotifiers);
}

void KyLockWaitNotice::end()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    qApp->removeEventFilter(this);
    m_showLater.stop();
    m_note->hide();
    m_refused->hide();
}

void KyLockWaitNotice::showNote()
{
    if (!m_waiting)
        return;
    placeNote();
    m_note->show();
    m_note->raise();
}

void KyLockWaitNotice::placeNote()
{
    // About forty average characters wide, narrower in a narrow window.
    const int margin = 12;
    const int wide = QFontMetrics(m_text->font()).averageCharWidth() * 44;
    const int width = qMax(120, qMin(wide, m_window->width() - 2 * margin));
    const int height = m_note->layout()->hasHeightForWidth() ? m_note->layout()->totalHeightForWidth(width)
                                                             : m_note->sizeHint().height();
    const QWidget* central = m_window->centralWidget();
    const int top = central ? central->mapTo(m_window, QPoint(0, 0)).y() : 0;
    m_note->setGeometry((m_window->width() - width) / 2, top + margin, width, height);
}

void KyLockWaitNotice::refuse()
{
    if (m_refused->isHidden()) {
        m_refused->show();
        if (m_note->isVisible())
            placeNote();
    }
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
    if (type == QEvent::Resize && watched == m_window) {
        if (m_note->isVisible())
            placeNote();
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
    if (closeAsked || isDeliberateInput(type))
        refuse();
    return true;
}
