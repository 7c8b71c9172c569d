/*
 * Pairs each toolbar button with the QAction a QToolBar can show, and leads clicks back to the
 * button. The add methods create action and button together and append them to the default list,
 * while the two setters swap in buttons built elsewhere. Identifiers are read from the lists, and
 * toolbarItemForItemIdentifier() turns one into an entry: the button's own action, or a made one
 * noted in m_madeItems. The lists hold QPointers, so a deleted button turns null and the loops
 * skip it.
 */
#include "platform/qtmactoolbardelegate.h"

#include "platform/mactoolbarwidgetitem.h"

#include <QAction>
#include <QDebug>
#include <QIcon>
#include <QToolBar>
#include <QWidget>

QtMacToolbarDelegate::QtMacToolbarDelegate(QObject* parent)
    : QObject(parent)
{
}

QAction* QtMacToolbarDelegate::addActionWithText(const QString& text)
{
    return addButton(m_defaultItems, text, QIcon(), nullptr, nullptr);
}

QAction* QtMacToolbarDelegate::addActionWithText(const QString& text, const QIcon& icon)
{
    return addButton(m_defaultItems, text, icon, nullptr, nullptr);
}

QAction* QtMacToolbarDelegate::addActionWithText(const QString& text, const QIcon& icon, const QString& identifier)
{
    return addButton(m_defaultItems, text, icon, &identifier, nullptr);
}

QAction* QtMacToolbarDelegate::addActionWithText(const QString& text, const QIcon& icon, const QString& identifier,
                                                 bool selectable)
{
    return addButton(m_defaultItems, text, icon, &identifier, &selectable);
}

QAction* QtMacToolbarDelegate::addStandardItem(MacToolButton::StandardItem item)
{
    return addStandard(m_defaultItems, item);
}

QAction* QtMacToolbarDelegate::addAllowedActionWithText(const QString& text)
{
    return addButton(m_defaultItems, text, QIcon(), nullptr, nullptr);
}

QAction* QtMacToolbarDelegate::addAllowedActionWithText(const QString& text, const QIcon& icon)
{
    return addButton(m_defaultItems, text, icon, nullptr, nullptr);
}

QAction* QtMacToolbarDelegate::addAllowedActionWithText(const QString& text, const QIcon& icon,
                                                        const QString& identifier)
{
    return addButton(m_defaultItems, text, icon, &identifier, nullptr);
}

QAction* QtMacToolbarDelegate::addAllowedActionWithText(const QString& text, const QIcon& icon,
                                                        const QString& identifier, bool selectable)
{
    return addButton(m_defaultItems, text, icon, &identifier, &selectable);
}

QAction* QtMacToolbarDelegate::addAllowedActionWithText(const QString& text, QWidget* widget,
                                                        const QString& identifier, bool selectable)
{
    QAction* action = addButton(m_defaultItems, text, QIcon(), &identifier, &selectable);
    // addButton() appends at the end, so last() is the button just made. Its widget later makes
    // toolbarItemForItemIdentifier() build a widget entry instead of using the action returned
    // here.
    m_defaultItems.last()->setWidget(widget);
    return action;
}

QAction* QtMacToolbarDelegate::addAllowedStandardItem(MacToolButton::StandardItem item)
{
    return addStandard(m_defaultItems, item);
}

// The identifier and the selectable flag come as pointers so that null can mean "not given": the
// button then keeps its own defaults, which an empty string or false would overwrite.
QAction* QtMacToolbarDelegate::addButton(QList<QPointer<MacToolButton>>& list, const QString& text,
                                         const QIcon& icon, const QString* identifier, const bool* selectable)
{
    auto* action = new QAction(icon, text);
    auto* button = new MacToolButton(action);
    button->setAction(action);
    connect(action, &QAction::triggered, button, &MacToolButton::activated);
    if (identifier)
        button->setIdentifier(*identifier);
    if (selectable)
        button->setSelectable(*selectable);
    list.append(button);
    return action;
}

QAction* QtMacToolbarDelegate::addStandard(QList<QPointer<MacToolButton>>& list, MacToolButton::StandardItem item)
{
    auto* action = new QAction;
    auto* button = new MacToolButton(action);
    button->setAction(action);
    connect(action, &QAction::triggered, button, &MacToolButton::activated);
    button->setStandardItem(item);
    list.append(button);
    return action;
}

QList<MacToolButton*> QtMacToolbarDelegate::defaultItems() const
{
    QList<MacToolButton*> buttons;
    for (const QPointer<MacToolButton>& button : m_defaultItems) {
        if (button)
            buttons << button.data();
    }
    return buttons;
}

void QtMacToolbarDelegate::setDefaultItems(const QList<MacToolButton*>& buttons)
{
    // Clearing drops the pointers only and deletes no button. Entries in m_madeItems stay too, so
    // buttonForItem() still answers for them.
    m_defaultItems.clear();
    for (MacToolButton* button : buttons)
        m_defaultItems << button;
}

void QtMacToolbarDelegate::setAllowedItems(const QList<MacToolButton*>& buttons)
{
    m_allowedItems.clear();
    for (MacToolButton* button : buttons)
        m_allowedItems << button;
}

QStringList QtMacToolbarDelegate::identifiersOf(const QList<QPointer<MacToolButton>>& buttons, bool onlySelectable)
{
    QStringList identifiers;
    for (const QPointer<MacToolButton>& button : buttons) {
        if (!button || (onlySelectable && !button->selectable()))
            continue;
        identifiers << (button->standardItem() != MacToolButton::NoItem
                            ? MacToolButton::standardItemIdentifier(button->standardItem())
                            : button->effectiveIdentifier());
    }
    return identifiers;
}

QStringList QtMacToolbarDelegate::toolbarDefaultItemIdentifiers() const
{
    return identifiersOf(m_defaultItems, false);
}

QStringList QtMacToolbarDelegate::toolbarAllowedItemIdentifiers() const
{
    // Default items come first and duplicates are kept: defaults A, B with allowed B, C give A, B,
    // B, C.
    return identifiersOf(m_defaultItems, false) + identifiersOf(m_allowedItems, false);
}

QStringList QtMacToolbarDelegate::toolbarSelectableItemIdentifiers() const
{
    return identifiersOf(m_defaultItems, true) + identifiersOf(m_allowedItems, true);
}

MacToolButton* QtMacToolbarDelegate::buttonForIdentifier(const QString& identifier) const
{
    // Walking backwards is what makes the last duplicate win: of a, b, a the third is returned.
    // The allowed list is not searched.
    for (auto it = m_defaultItems.crbegin(); it != m_defaultItems.crend(); ++it) {
        if (*it && (*it)->effectiveIdentifier() == identifier)
            return it->data();
    }
    return nullptr;
}

MacToolButton* QtMacToolbarDelegate::buttonForItem(QAction* item) const
{
    if (!item)
        return nullptr;
    // A made entry is not its button's action(), so the loop below could not find it. An unknown
    // item gives null here and goes on to the loop.
    if (MacToolButton* made = m_madeItems.value(item))
        return made;
    for (const QPointer<MacToolButton>& button : m_defaultItems) {
        if (button && button->action() == item)
            return button.data();
    }
    return nullptr;
}

QAction* QtMacToolbarDelegate::toolbarItemForItemIdentifier(QToolBar* toolbar, const QString& identifier)
{
    MacToolButton* button = buttonForIdentifier(identifier);
    if (!button) {
        qDebug() << "Could not find toolbutton for itemIdentifier:" << identifier;
        return nullptr;
    }
    QAction* item = nullptr;
    // The widget is tested first, so a button with both a widget and an action gets the widget
    // entry.
    if (button->widget()) {
        item = new MacToolbarWidgetItem(button->widget(), toolbar);
    } else if (button->action()) {
        // The caller's own action stands in the bar. The button announces a
        // click after the slots the caller has connected by now.
        item = button->action();
        // Qt calls slots in the order they were connected, so taking this connection off and
        // putting it back moves it to the end. It also stays single: asking twice for the same
        // identifier still gives one activated() for each click.
        disconnect(item, &QAction::triggered, button, &MacToolButton::activated);
        connect(item, &QAction::triggered, button, &MacToolButton::activated);
    } else {
        item = new QAction(toolbar);
        // The identifier is captured by value and looked up again at the click, so the entry holds
        // no pointer to a button that may be deleted or replaced by then.
        connect(item, &QAction::triggered, this, [this, identifier] { itemClicked(identifier); });
    }
    // The caller's own action keeps its text and state. Only a made entry takes them from the
    // button, once, at this point.
    if (item != button->action()) {
        m_madeItems.insert(item, button);
        // The pointer is only a key here and is not followed. Without the removal, a later action
        // at the same address would be taken for this entry.
        connect(item, &QObject::destroyed, this, [this, item] { m_madeItems.remove(item); });
        item->setText(button->text());
        item->setToolTip(button->toolTip());
        item->setCheckable(button->selectable() && !button->widget());
    }
    if (!button->widget()) {
        button->loadIconSource();
        // An icon already on the entry wins; the button's image only fills a gap.
        if (item->icon().isNull() && !button->image().isNull())
            item->setIcon(QIcon(button->image()));
    }
    return item;
}

void QtMacToolbarDelegate::itemClicked(const QString& identifier)
{
    MacToolButton* button = buttonForIdentifier(identifier);
    if (!button)
        return;
    // A bound action announces the click through the button itself.
    if (QAction* action = button->action())
        action->activate(QAction::Trigger);
    else
        emit button->activated();
}
