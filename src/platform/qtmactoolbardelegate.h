#ifndef QTMACTOOLBARDELEGATE_H
#define QTMACTOOLBARDELEGATE_H

#include "platform/mactoolbutton.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QAction;
class QIcon;
class QToolBar;
class QWidget;

// Holds a toolbar's buttons and answers what the toolbar shows: the identifiers
// of its items, which of them are selectable, the entry that stands for an
// identifier, and where a click on it goes.
class QtMacToolbarDelegate : public QObject
{
    Q_OBJECT
public:
    explicit QtMacToolbarDelegate(QObject* parent = nullptr);

    // Each adds an ordinary button at the end of the default items and returns
    // its new action, which has no parent: it belongs to the caller.
    QAction* addActionWithText(const QString& text);
    QAction* addActionWithText(const QString& text, const QIcon& icon);
    QAction* addActionWithText(const QString& text, const QIcon& icon, const QString& identifier);
    QAction* addActionWithText(const QString& text, const QIcon& icon, const QString& identifier, bool selectable);
    QAction* addStandardItem(MacToolButton::StandardItem item);
    // Built the same way, and shown like the others: the bar has no palette to offer them in.
    QAction* addAllowedActionWithText(const QString& text);
    QAction* addAllowedActionWithText(const QString& text, const QIcon& icon);
    QAction* addAllowedActionWithText(const QString& text, const QIcon& icon, const QString& identifier);
    QAction* addAllowedActionWithText(const QString& text, const QIcon& icon, const QString& identifier,
                                      bool selectable);
    QAction* addAllowedActionWithText(const QString& text, QWidget* widget, const QString& identifier,
                                      bool selectable);
    QAction* addAllowedStandardItem(MacToolButton::StandardItem item);

    QList<MacToolButton*> defaultItems() const;
    void setDefaultItems(const QList<MacToolButton*>& buttons);
    void setAllowedItems(const QList<MacToolButton*>& buttons);

    QStringList toolbarDefaultItemIdentifiers() const;
    QStringList toolbarAllowedItemIdentifiers() const;
    QStringList toolbarSelectableItemIdentifiers() const;

    // The entry of the default button with that identifier (the last one when
    // several have it), made ready for the toolbar: the button's own action, or
    // for a button without one an action of the toolbar's, or for a widget a
    // 240 x 21 widget entry. Null when no default button has the identifier.
    QAction* toolbarItemForItemIdentifier(QToolBar* toolbar, const QString& identifier);
    // The default button of that identifier, the last one when several have it.
    MacToolButton* buttonForIdentifier(const QString& identifier) const;
    // The button whose entry the action is.
    MacToolButton* buttonForItem(QAction* item) const;

public slots:
    // A click on the item of that identifier: the button's action is triggered,
    // then the button announces activated(). An unknown identifier does nothing.
    void itemClicked(const QString& identifier);

private:
    QAction* addButton(QList<QPointer<MacToolButton>>& list, const QString& text, const QIcon& icon,
                       const QString* identifier, const bool* selectable);
    QAction* addStandard(QList<QPointer<MacToolButton>>& list, MacToolButton::StandardItem item);
    static QStringList identifiersOf(const QList<QPointer<MacToolButton>>& buttons, bool onlySelectable);

    QList<QPointer<MacToolButton>> m_defaultItems;
    QList<QPointer<MacToolButton>> m_allowedItems;
    // Entries made for buttons without an action.
    QHash<QAction*, QPointer<MacToolButton>> m_madeItems;
};

#endif // QTMACTOOLBARDELEGATE_H
