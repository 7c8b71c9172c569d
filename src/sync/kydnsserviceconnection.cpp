/*
 * Ties a DNS Service Discovery reference to the Qt event loop: the notifier emits readyRead() when
 * the daemon has sent data, and the receiver must then call processResult().
 */
#include "sync/kydnsserviceconnection.h"

#include <QSocketNotifier>

KyDnsServiceConnection::KyDnsServiceConnection(QObject* parent)
    : QObject(parent)
{
}

KyDnsServiceConnection::~KyDnsServiceConnection()
{
    close();
}

bool KyDnsServiceConnection::watch(DNSServiceRef ref)
{
    close();
    m_ref = ref;
    const int socket = m_ref ? DNSServiceRefSockFD(m_ref) : -1;
    if (socket == -1) {
        // The reference is already owned here, so this frees it and the caller must not.
        close();
        emit error(kDNSServiceErr_Invalid);
        return false;
    }
    m_notifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &KyDnsServiceConnection::readyRead);
    return true;
}

void KyDnsServiceConnection::processResult()
{
    if (!m_ref)
        return;
    // Blocks while nothing has arrived, hence the wait for readyRead().
    const DNSServiceErrorType err = DNSServiceProcessResult(m_ref);
    if (err != kDNSServiceErr_NoError)
        emit error(err);
}

void KyDnsServiceConnection::close()
{
    // The notifier goes first: its socket is closed with the reference.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_ref)
        DNSServiceRefDeallocate(m_ref);
    // Cleared so that a later close(), as from the destructor, frees nothing twice.
    m_ref = nullptr;
}
