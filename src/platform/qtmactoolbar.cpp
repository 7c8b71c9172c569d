#include "platform/qtmactoolbar.h"

#include <QAction>
#include <QActionGroup>
#include <QLayout>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

QtMacToolBar::QtMacToolBar(QObject* parent, const QString& identifier)
    : QObject(parent)
    , m_identifier(identifier.isEmpty() ? QStringLiteral("QtMacToolBar") : identifier)
{
    m_toolBar = new QToolBar;
    m_toolBar->setObjectName(m_identifier);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->setFloatable(false);
    m_selectable = new QActionGroup(this);
    m_selectable->setExclusive(true);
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
    return addAction(QIcon(), text, QString(), false);
}

QAction* QtMacToolBar::addAction(const QIcon& icon, const QString& text)
{
    return addAction(icon, text, QString(), false);
}

QAction* QtMacToolBar::addAction(const QIcon& icon, const QString& text, const QString& identifier)
{
    return addAction(icon, text, identifier, false);
}

QAction* QtMacToolBar::addAction(const QIcon& icon, const QString& text, const QString& identifier,
                                 bool selectable)
{
    auto* action = new QAction(icon, text);
    action->setToolTip(text);
    if (selectable) {
        action->setCheckable(true);
        m_selectable->addAction(action);
    }
    m_buttons.append({ action, identifier });
    m_toolBar->addAction(action);
    return action;
}

void QtMacToolBar::setAllowsUserCustomization(bool allows)
{
    m_toolBar->setMovable(allows);
    m_toolBar->setContextMenuPolicy(allows ? Qt::DefaultContextMenu : Qt::PreventContextMenu);
}

void QtMacToolBar::showInWindow(QWidget* window, bool showsToolbarButton)
{
    m_window = window;
    m_showsToolbarButton = showsToolbarButton;
    QTimer::singleShot(0, this, &QtMacToolBar::showInTargetWindow);
}

void QtMacToolBar::showInTargetWindow()
{
    if (!m_window || !m_toolBar)
        return;
    m_toolBar->toggleViewAction()->setVisible(m_showsToolbarButton);
    m_toolBar->setParent(m_window);
    if (QLayout* layout = m_window->layout())
        layout->setMenuBar(m_toolBar);
    m_toolBar->show();
}

void QtMacToolBar::setSelectedItemIdentifier(const QString& identifier)
{
    for (const Button& button : std::as_const(m_buttons)) {
        if (button.action && button.action->isCheckable() && identifierOf(button.action) == identifier)
            button.action->setChecked(true);
    }
}

QString QtMacToolBar::selectedItemIdentifier() const
{
    QAction* checked = m_selectable->checkedAction();
    return checked ? identifierOf(checked) : QString();
}

QString QtMacToolBar::identifierOf(QAction* action) const
{
    for (const Button& button : m_buttons) {
        if (button.action == action)
            return button.identifier.isEmpty() ? QString::number(reinterpret_cast<quintptr>(action))
                                               : button.identifier;
    }
    return QString();
}

QToolBar* QtMacToolBar::toolBar() const
{
    return m_toolBar;
}
