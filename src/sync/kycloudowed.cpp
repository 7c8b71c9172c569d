/*
 * Remembers in the application settings which cloud partner is still owed a full push or a
 * redelivery, one key for each kind of debt, so the debt outlasts a restart.
 */
#include "sync/kycloudowed.h"

#include "sync/kycloudservice.h"

#include <QSettings>

namespace {

QString keyOf(KyCloudOwed::Debt debt)
{
    return debt == KyCloudOwed::FullPush ? QStringLiteral("cloudFullPushOwed") : QStringLiteral("cloudRedeliveryOwed");
}

} // namespace

bool KyCloudOwed::owed(Debt debt)
{
    const QString owedTo = QSettings().value(keyOf(debt)).toString();
    // A debt to a partner other than the present one does not count.
    return !owedTo.isEmpty() && owedTo == KyCloudService::partnerName();
}

bool KyCloudOwed::owe(Debt debt, const QString& partner)
{
    QSettings settings;
    settings.setValue(keyOf(debt), partner);
    // Written out at once, so that status() tells whether the debt was really stored.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void KyCloudOwed::settle(Debt debt, const QString& partner)
{
    QSettings settings;
    // A debt recorded for another partner stays.
    if (settings.value(keyOf(debt)).toString() != partner)
        return;
    settings.remove(keyOf(debt));
    settings.sync();
}
