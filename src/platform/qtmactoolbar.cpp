/*
 * Keeps a QToolBar in step with the items its delegate lists. The add methods register an item
 * with the delegate and then, through added(), have reloadItems rebuild the whole bar. The
 * selected identifier is stored apart from the entries, which lets a selection outlive a rebuild.
 * Showing is deferred: showInWindow notes the window, and a timer attaches the bar to it. For a
 * toolbar declared in QML, componentComplete hands over the lists and starts the search for a
 * window.
 */
#include "platform/qtmactoolbar.h"

#include "platform/qtmactoolbardelegate.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

namespace {
// Space items: a fixed gap, as wide as a small button.
constexpr int kSpaceWidth = 32;
// Until a QML view exists, showInMainWindow looks again this often.
constexpr int kMainWindowRetryMs = 50;
}

QtMacToolBar::QtMacToolBar(QObject* parent, const QString& identifier)
    : QObject(parent)
    , m_identifier(identifier.isEmpty() ? QStringLiteral("QtMacToolBar") : identifier)
{
    m_delegate = new QtMacToolbarDelegate(this);
    m_toolBar = new QToolBar;
    m_toolBar->setObjectName(m_identifier);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->setFloatable(false);
    m_selectable = new QActionGroup(this);
    m_selectable->setExclusive(true);
    // The group emits triggered for a click but not for setChecked(), so setSelectedItemIdentifier
    // records the identifier itself.
    connect(m_selectable, &QActionGroup::triggered, this,
            [this](QAction* action) { m_selectedIdentifier = identifierOf(action); });
    // Uses m_toolBar without a check, so it has to follow the creation of the bar.
    setAllowsUserCustomization(true);
}

QtMacToolBar::~QtMacToolBar()
{
    // Once shown, the window owns the bar; before that it is ours.
    if (m_toolBar && !m_toolBar->parent())
        delete m_toolBar;
}

QAction* QtMacToolBar::addAction(const QString& text)
{
    return added(m_delegate->addActionWithText(text));
}

QAction* QtMacToolBar::addAction(const QIcon& icon, const QString& text)
{
    return added(m_delegate->addActionWithText(text, icon));
}

QAction* QtMacToolBar::addAction(const QIcon& icon, const QString& text, const QString& identifier)
{
    return added(m_delegate->addActionWithText(text, icon, identifier));
}

QAction* QtMacToolBar::addAction(const QIcon& icon, const QString& text, const QString& identifier,
                                 bool selectable)
{
    return added(m_delegate->addActionWithText(text, icon, identifier, selectable));
}

QAction* QtMacToolBar::addStandardItem(MacToolButton::StandardItem item)
{
    return added(m_delegate->addStandardItem(item));
}

QAction* QtMacToolBar::addAllowedAction(const QString& text)
{
    return added(m_delegate->addAllowedActionWithText(text));
}

QAction* QtMacToolBar::addAllowedAction(const QIcon& icon, const QString& text)
{
    return added(m_delegate->addAllowedActionWithText(text, icon));
}

QAction* QtMacToolBar::addAllowedAction(const QIcon& icon, const QString& text, const QString& identifier)
{
    return added(m_delegate->addAllowedActionWithText(text, icon, identifier));
}

QAction* QtMacToolBar::addAllowedAction(const QIcon& icon, const QString& text, const QString& identifier,
                                        bool selectable)
{
    return added(m_delegate->addAllowedActionWithText(text, icon, identifier, selectable));
}

QAction* QtMacToolBar::addAllowedActionWidget(QWidget* widget, const QString& text, const QString& identifier,
                                              bool selectable)
{
    return added(m_delegate->addAllowedActionWithText(text, widget, identifier, selectable));
}

QAction* QtMacToolBar::addAllowedStandardItem(MacToolButton::StandardItem item)
{
    return added(m_delegate->addAllowedStandardItem(item));
}

QAction* QtMacToolBar::added(QAction* action)
{
    // The bar shows its buttons at once, so a window that lays it out before
    // it is attached leaves room for them.
    reloadItems();
    return action;
}

void QtMacToolBar::reloadItems()
{
    if (!m_toolBar)
        return;
    // actions() returns a list by value, so removing entries does not disturb the loop.
    // removeAction only detaches an action; the callers' own actions live on.
    for (QAction* entry : m_toolBar->actions())
        m_toolBar->removeAction(entry);
    // Only entries recorded as the bar's own are deleted. One that has already been destroyed
    // elsewhere reads as null here, and deleting null does nothing.
    for (const QPointer<QAction>& entry : std::as_const(m_madeEntries))
        delete entry.data();
    m_madeEntries.clear();

    // Only the default identifiers are read, and their order is the order on the bar; an item
    // listed merely as allowed gets no entry.
    const QStringList identifiers = m_delegate->toolbarDefaultItemIdentifiers();
    for (const QString& identifier : identifiers) {
        switch (MacToolButton::standardItemForIdentifier(identifier)) {
        case MacToolButton::Separator:
            // Recorded because removeAction would leave the separator alive as a child of the bar,
            // one more with each rebuild.
            m_madeEntries << m_toolBar->addSeparator();
            continue;
        case MacToolButton::Space:
        case MacToolButton::FlexibleSpace: {
            auto* gap = new QWidget;
            // A plain space stays 32 pixels wide, while a flexible one expands into the spare room
            // and pushes the entries after it towards the far end.
            if (MacToolButton::standardItemForIdentifier(identifier) == MacToolButton::Space)
                gap->setFixedWidth(kSpaceWidth);
            else
                gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            m_madeEntries << m_toolBar->addWidget(gap);
            continue;
        }
        case MacToolButton::ShowColors:
        case MacToolButton::ShowFonts:
        case MacToolButton::CustomizeToolbar:
        case MacToolButton::PrintItem:
            // The colour, font, customising and print panels of the Mac desktop
            // have no counterpart here: such items are listed, not shown.
            continue;
        // Not a built-in name. The break leaves only the switch, so the entry is built below,
        // whereas continue in the other cases moves on to the next identifier.
        case MacToolButton::NoItem:
            break;
        }
        QAction* entry = m_delegate->toolbarItemForItemIdentifier(m_toolBar, identifier);
        MacToolButton* button = m_delegate->buttonForItem(entry);
        if (!entry || !button)
            continue;
        // A button that shows a widget has nothing to check, so it stays out of the exclusive
        // group. Adding an action the group already holds changes nothing, and a deleted entry
        // leaves the group by itself.
        if (button->selectable() && !button->widget()) {
            entry->setCheckable(true);
            m_selectable->addAction(entry);
        }
        // An entry that is not the button's bound action was made for the bar and goes at the next
        // rebuild; the bound action must survive it.
        if (entry != button->action())
            m_madeEntries << entry;
        m_toolBar->addAction(entry);
    }
    // Newly made entries start unchecked, so the stored selection is applied again.
    if (!m_selectedIdentifier.isEmpty())
        setSelectedItemIdentifier(m_selectedIdentifier);
}

void QtMacToolBar::setAllowsUserCustomization(bool allows)
{
    m_toolBar->setMovable(allows);
    // PreventContextMenu also keeps the request from the parent, so a main window's toolbar menu
    // does not open over the bar.
    m_toolBar->setContextMenuPolicy(allows ? Qt::DefaultContextMenu : Qt::PreventContextMenu);
}

void QtMacToolBar::showInWindow(QWidget* window, bool showsToolbarButton)
{
    m_window = window;
    m_showsToolbarButton = showsToolbarButton;
    // If showInWindow is called twice before the timer fires, both passes read m_window and the
    // later window wins.
    QTimer::singleShot(0, this, &QtMacToolBar::showInTargetWindow);
}

void QtMacToolBar::showInTargetWindow()
{
    if (!m_window || !m_toolBar)
        return;
    // Entries are built now, when the caller has connected its actions.
    reloadItems();
    m_toolBar->toggleViewAction()->setVisible(m_showsToolbarButton);
    if (auto* mainWindow = qobject_cast<QMainWindow*>(m_window.data())) {
        // A main window keeps its menu bar; the toolbar goes into the toolbar area.
        if (m_toolBar->parentWidget() != mainWindow)
            mainWindow->addToolBar(Qt::TopToolBarArea, m_toolBar);
    } else {
        // setParent hides the bar, hence the show() at the end. As the layout's menu bar it sits
        // above the content without taking a place among the layout's items.
        m_toolBar->setParent(m_window);
        if (QLayout* layout = m_window->layout())
            layout->setMenuBar(m_toolBar);
    }
    m_toolBar->show();
}

void QtMacToolBar::showInMainWindow()
{
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        // Matching by class name spares this code the QQuickWidget header.
        if (widget->inherits("QQuickWidget")) {
            QWidget* window = widget->window();
            // Called for its side effect: asking for the id makes Qt create the native window if
            // there is none yet.
            window->winId();
            showInWindow(window, true);
            return;
        }
    }
    // The search has no limit: it repeats every 50 ms until a view turns up or this object is
    // destroyed, which cancels the timer.
    QTimer::singleShot(kMainWindowRetryMs, this, &QtMacToolBar::showInMainWindow);
}

void QtMacToolBar::setSelectedItemIdentifier(const QString& identifier)
{
    MacToolButton* button = m_delegate->buttonForIdentifier(identifier);
    // An unknown or unselectable identifier is ignored and the earlier selection stays.
    if (!button || !button->selectable())
        return;
    // Stored even if no entry is in the group yet; the next rebuild then checks the matching one.
    m_selectedIdentifier = identifier;
    for (QAction* entry : m_selectable->actions()) {
        // Compares buttons, since an entry made for the bar is a different object from the
        // button's action.
        if (m_delegate->buttonForItem(entry) == button)
            entry->setChecked(true);
    }
}

QString QtMacToolBar::selectedItemIdentifier() const
{
    QAction* checked = m_selectable->checkedAction();
    return checked ? identifierOf(checked) : QString();
}

QString QtMacToolBar::identifierOf(QAction* action) const
{
    MacToolButton* button = m_delegate->buttonForItem(action);
    return button ? button->effectiveIdentifier() : QString();
}

QToolBar* QtMacToolBar::toolBar() const
{
    return m_toolBar;
}

QQmlListProperty<MacToolButton> QtMacToolBar::buttons()
{
    // The property works directly on m_buttons, so buttons declared in QML are appended there
    // until componentComplete reads them.
    return QQmlListProperty<MacToolButton>(this, &m_buttons);
}

QQmlListProperty<MacToolButton> QtMacToolBar::allowedButtons()
{
    return QQmlListProperty<MacToolButton>(this, &m_allowedButtons);
}

void QtMacToolBar::classBegin()
{
}

void QtMacToolBar::componentComplete()
{
    // The delegate needs both lists before reloadItems, which takes the identifiers from it.
    m_delegate->setDefaultItems(m_buttons);
    m_delegate->setAllowedItems(m_allowedButtons);
    reloadItems();
    showInMainWindow();
}
