#ifndef LAUNCHERENTRYLISTENER_H
#define LAUNCHERENTRYLISTENER_H

#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>

// Keeps the launcher-badge updates this process sends on the session bus.
class LauncherEntryListener : public QObject
{
    Q_OBJECT
public:
    struct Update { QString app; qint64 count; bool visible; };

    ~LauncherEntryListener() override;

    // False when there is no session bus or the signal cannot be watched.
    bool listen();

    QList<Update> updates;

public slots:
    void update(const QDBusMessage& message);

private:
    bool m_listening = false;
};

#endif // LAUNCHERENTRYLISTENER_H
