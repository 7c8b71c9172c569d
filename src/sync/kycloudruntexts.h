#ifndef KYCLOUDRUNTEXTS_H
#define KYCLOUDRUNTEXTS_H

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// What a failed cloud run tells the user: what was stored and what was not, what
// the next sync does about it, and what helps where syncing again cannot.
class KyCloudRunTexts
{
    Q_DECLARE_TR_FUNCTIONS(KyCloudRunTexts)

public:
    // The download of table failed (why: the service's failure) after the tables
    // stored had come whole and were stored; answered: the service sent table, so
    // the next sync asks it for all again.
    static QString downloadFailed(const QString& why, const QStringList& stored, const QString& table, bool answered);
    // The downloaded changes could not be stored (why: what was refused);
    // databaseRefused: syncing again cannot help until the database takes them.
    static QString downloadsNotStored(QString why, bool databaseRefused);
    // The content of the attachment uid did not arrive; why: the service's failure.
    static QString attachmentNotFetched(const QString& uid, const QString& why);
    // The database refused the content of the attachment uid (why: its words).
    static QString attachmentNotStored(const QString& uid, QString why);
    // A synchronised table as the user knows it.
    static QString tableWords(const QString& table);

private:
    // "The attachment" with its name, or "An attachment" when its name is not known.
    static QString attachmentSubject(const QString& uid);
    // What to do when the database refuses what the cloud sent: them and thatOne name it.
    static QString refusalAdvice(const QString& them, const QString& thatOne);
};

#endif // KYCLOUDRUNTEXTS_H
