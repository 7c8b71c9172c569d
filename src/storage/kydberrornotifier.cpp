/*
 * Turns reported database failures into Qt signals on one shared object, and keeps a mutex-guarded
 * set of connection names that answers whether failed reads are to be reported.
 */
#include "kydberrornotifier.h"

KyDBErrorNotifier::KyDBErrorNotifier(QObject* parent)
    : QObject(parent)
{
}

KyDBErrorNotifier* KyDBErrorNotifier::instance()
{
    static KyDBErrorNotifier notifier;
    return &notifier;
}

void KyDBErrorNotifier::reportWriteFailure(const QString& message)
{
    // Stored before the signal, so a directly connected slot that asks lastMessage() already gets
    // this text.
    m_lastMessage = message;
    emit writeFailed(message);
}

void KyDBErrorNotifier::reportUncertainWrite(const QString& message)
{
    emit writeMayHaveSucceeded(message);
}

void KyDBErrorNotifier::setReportsReadsOn(const QString& connectionName, bool report)
{
    QMutexLocker lock(&m_readConnectionsMutex);
    if (report)
        m_readConnections.insert(connectionName);
    else
        m_readConnections.remove(connectionName);
}

bool KyDBErrorNotifier::reportsReadsOn(const QString& connectionName) const
{
    QMutexLocker lock(&m_readConnectionsMutex);
    return m_readConnections.contains(connectionName);
}

void KyDBErrorNotifier::reportReadFailure(const QString& message)
{
    emit readFailed(message);
}
