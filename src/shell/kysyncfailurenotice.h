#ifndef KYSYNCFAILURENOTICE_H
#define KYSYNCFAILURENOTICE_H

#include "shell/kyfailurenotice.h"
#include "sync/kysyncconnection.h"

// Tells the user that a WiFi sync with a device broke off and why.
class KySyncFailureNotice : public KyFailureNotice
{
    Q_OBJECT
public:
    explicit KySyncFailureNotice(QWidget* window);

public slots:
    void showFailure(const QString& why, KySyncConnection::FailureKind kind);
};

#endif // KYSYNCFAILURENOTICE_H
