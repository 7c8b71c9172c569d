/*
 * Subscribes to the Update signal of the launcher interface on the session bus and turns each one
 * sent by this process into an entry of updates. Entries arrive through the event loop, so a test
 * has to let it run before reading them.
 */
#include "launcherentrylistener.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QVariantMap>

namespace {
const char* const kInterface = "com.canonical.Unity.LauncherEntry";
}

LauncherEntryListener::~LauncherEntryListener()
{
    if (m_listening)
        QDBusConnection::sessionBus().disconnect(QString(), QString(), QLatin1String(kInterface),
                                                 QStringLiteral("Update"), this, SLOT(update(QDBusMessage)));
}

bool LauncherEntryListener::listen()
{
    // Once connected, a further call just answers true; after a failure it tries again.
    if (!m_listening)
        m_listening = QDBusConnection::sessionBus().isConnected()
            && QDBusConnection::sessionBus().connect(QString(), QString(), QLatin1String(kInterface),
                                                     QStringLiteral("Update"), this, SLOT(update(QDBusMessage)));
    return m_listening;
}

void LauncherEntryListener::update(const QDBusMessage& message)
{
    // Other tests' windows signal on the same session bus: only ours count.
    if (message.service() != QDBusConnection::sessionBus().baseService())
        return;
    const QList<QVariant> args = message.arguments();
    if (args.size() != 2)
        return;
    const QVariant raw = args.at(1);
    // A map nested in a message arrives as a QDBusArgument that has to be unpacked first; a plain
    // map converts directly. A missing key then reads as 0 or false.
    const QVariantMap properties = raw.canConvert<QDBusArgument>() ? qdbus_cast<QVariantMap>(raw) : raw.toMap();
    updates.append({ args.at(0).toString(), properties.value(QStringLiteral("count")).toLongLong(),
                     properties.value(QStringLiteral("count-visible")).toBool() });
}
