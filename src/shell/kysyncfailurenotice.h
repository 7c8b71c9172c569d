#ifndef KYSYNCFAILURENOTICE_H
#define KYSYNCFAILURENOTICE_H

#include "shell/kyfailurenotice.h"

// Tells the user that a WiFi sync with a device broke off and why.
class KySyncFailureNotice : public KyFailureNotice
{
    Q_OBJECT
public:
    explicit KySyncFailureNotice(QWidget* window);

public slots:
    // sentStored: what the device sent was stored; only the exchange's end was not.
    void showFailure(const QString& why, bool sentStored);
};

#endif // KYSYNCFAILURENOTICE_H
