/*
 * Announces a count for the launcher icon as an "Update" signal on the session bus. Showing and
 * hiding both record label and visibility before they send, so the getters give the requested
 * state even when no bus is connected.
 */
#include "platform/kyappbadge.h"

#include "storage/kydebug.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace {
const char* const kLauncherEntryPath = "/com/canonical/unity/launcherentry/merivon";
const char* const kLauncherEntryInterface = "com.canonical.Unity.LauncherEntry";
}

KyAppBadge::KyAppBadge(QObject* parent)
    : QObject(parent)
{
}

QString KyAppBadge::launcherEntryAppUri()
{
    return QStringLiteral("application://merivon.desktop");
}

void KyAppBadge::setBadgeNumber(int number)
{
    // Zero is shown like other numbers, as a visible "0"; only hideBadge takes the badge away.
    m_label = QString::asprintf("%d", number);
    m_visible = true;
    sendUpdate(number, true);
}

void KyAppBadge::hideBadge()
{
    m_label.clear();
    m_visible = false;
    sendUpdate(0, false);
}

bool KyAppBadge::sendUpdate(qint64 count, bool visible)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kLauncherEntryPath),
                                                     QString::fromLatin1(kLauncherEntryInterface),
                                                     QStringLiteral("Update"));
    QVariantMap properties;
    // A qint64 travels as a 64-bit D-Bus integer, the type launcher-entry readers expect here; a
    // plain int would go out as a 32-bit one.
    properties.insert(QStringLiteral("count"), count);
    properties.insert(QStringLiteral("count-visible"), visible);
    signal << launcherEntryAppUri() << properties;
    // True means that the message was queued, not that a launcher took it.
    const bool sent = bus.send(signal);
    kyDebug() << "KyAppBadge::sendUpdate" << count << visible << sent;
    return sent;
}
