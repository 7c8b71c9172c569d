#include "kysqlerrors.h"

#include "kydriverhandle.h"

QString KySqlErrors::userText(const QSqlError& error)
{
    // PostgreSQL's limits on what an index entry or a row holds speak of its
    // internals ("index row size 3016 exceeds btree version 4 maximum 2704").
    if (error.nativeErrorCode() == QLatin1String("54000"))
        return tr("The text is too long for the database to store.");
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.driverText().trimmed() : text;
}

bool KySqlErrors::isLock(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    if (code == QLatin1String("5") || code == QLatin1String("6")
        || code == QLatin1String("55P03") || code == QLatin1String("40P01"))
        return true;
    const QString text = error.databaseText();
    return text.contains(QLatin1String("database is locked"))
        || text.contains(QLatin1String("database table is locked"));
}

bool KySqlErrors::isConnectionLoss(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    return code.isEmpty() || code.startsWith(QLatin1String("08"))
        || code == QLatin1String("57P01") || code == QLatin1String("57P02")
        || code == QLatin1String("57P03");
}

bool KySqlErrors::hasLiveHandle(const QSqlDatabase& db)
{
    return KyDriverHandle::postgres(db.driver()) != nullptr;
}

QString KySqlErrors::lostText()
{
    return tr("The connection to the database server was lost: the server ended the session, or the "
              "network to it failed. Check that the server is running and can be reached, then try "
              "again; Merivon connects anew by itself.");
}

QString KySqlErrors::oneLine(const QString& text)
{
    QString line = text.simplified();
    line.remove(QStringLiteral("()"));
    return line.simplified();
}

bool KySqlErrors::isDamage(const QSqlError& error)
{
    // SQLITE_CORRUPT, also in its extended forms.
    bool number = false;
    const int code = error.nativeErrorCode().toInt(&number);
    return (number && (code & 0xff) == 11)
        || error.databaseText().contains(QLatin1String("database disk image is malformed"));
}
