#ifndef KYCREDENTIALSTORE_H
#define KYCREDENTIALSTORE_H

#include <QString>

// Secrets in the desktop's credential store (Secret Service through QtKeychain).
// There is no plain-text fallback: without a store every call fails with a
// text that says so.
class KyCredentialStore
{
public:
    enum ReadResult { Found, NotFound, Failed };

    static QString serviceName();   // "Merivon"

    static ReadResult readSecret(const QString& key, QString* secret, QString* errorText = nullptr);
    static bool writeSecret(const QString& key, const QString& secret, QString* errorText = nullptr);
    // A missing entry counts as deleted.
    static bool deleteSecret(const QString& key, QString* errorText = nullptr);
};

#endif // KYCREDENTIALSTORE_H
