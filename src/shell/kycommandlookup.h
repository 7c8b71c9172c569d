#ifndef KYCOMMANDLOOKUP_H
#define KYCOMMANDLOOKUP_H

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QString>

// The window's actions and menus by name (an action's name is its object name). The
// window fills it once its controllers and panes have made their actions; the
// controllers that keep enabled states and check marks in step find them here.
class KyCommandLookup
{
public:
    // Null for a name it does not have.
    QAction* action(const QString& name) const { return m_actions.value(name); }
    QAction* action(const char* name) const { return action(QLatin1String(name)); }
    QMenu* menu(const QString& name) const { return m_menus.value(name); }

    void addActions(const QHash<QString, QAction*>& actions)
    {
        for (auto it = actions.cbegin(); it != actions.cend(); ++it)
            m_actions.insert(it.key(), it.value());
    }
    void addMenu(const QString& name, QMenu* menu) { m_menus.insert(name, menu); }

private:
    QHash<QString, QPointer<QAction>> m_actions;
    QHash<QString, QMenu*> m_menus;
};

#endif // KYCOMMANDLOOKUP_H
