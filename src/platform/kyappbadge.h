#ifndef KYAPPBADGE_H
#define KYAPPBADGE_H

#include <QObject>
#include <QString>

// The number on the application's launcher icon. Linux desktops (Unity, KDE Plasma,
// Dash to Dock) read it from the launcher-entry D-Bus signal of our desktop file;
// without a session bus the badge simply does not show.
class KyAppBadge : public QObject
{
    Q_OBJECT
public:
    explicit KyAppBadge(QObject* parent = nullptr);

    void setBadgeNumber(int number);
    void hideBadge();

    // What the badge shows now: the label ("%d") and whether it is visible.
    QString badgeLabel() const { return m_label; }
    bool isBadgeVisible() const { return m_visible; }

    static QString launcherEntryAppUri();

private:
    bool sendUpdate(qint64 count, bool visible);

    QString m_label;
    bool m_visible = false;
};

#endif // KYAPPBADGE_H
