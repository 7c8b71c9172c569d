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
    m_lastMessage = message;
    emit writeFailed(message);
}
