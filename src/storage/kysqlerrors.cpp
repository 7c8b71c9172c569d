#include "kysqlerrors.h"

#include "kydriverhandle.h"

#include <QRegularExpression>

namespace {

QString serverWords(const QString& text)
{
    // PostgreSQL's text opens with its severity, tells where in the server the error
    // arose and ends with the SQLSTATE in brackets: "ERROR:  no tasks today\nCONTEXT:
    // PL/pgSQL function … at RAISE\n(P0001)". The user reads the message, its detail
    // and its hint, on one line.
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s+"));
    if (!severity.match(text).hasMatch())
        return text;
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList kept { lines.first().mid(severity.match(lines.first()).capturedLength()) };
    for (const QString& line : lines.mid(1)) {
        for (const QLatin1String label : { QLatin1String("DETAIL:"), QLatin1String("HINT:") }) {
            if (line.startsWith(label))
                kept << line.mid(label.size());
        }
    }
    return kept.join(QLatin1Char(' ')).simplified();
}

} // namespace

QString KySqlErrors::userText(const QSqlError& error)
{
    // PostgreSQL's limits on what an index entry or a row holds speak of its
    // internals ("index row size 3016 exceeds btree version 4 maximum 2704").
    if (error.nativeErrorCode() == QLatin1String("54000"))
        return tr("The text is too long for the database to store.");
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.driverText().trimmed() : serverWords(text);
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

bool KySqlErrors::isDiskFull(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    bool number = false;
    const int sqlite = code.toInt(&number);
    // SQLITE_FULL, also in its extended forms; PostgreSQL's 53100.
    return (number && (sqlite & 0xff) == 13) || code == QLatin1String("53100")
        || error.databaseText().contains(QLatin1String("database or disk is full"));
}

QString KySqlErrors::diskFullText(const QSqlDatabase& db)
{
    if (db.driverName() == QLatin1String("QPSQL")) {
        const QString database = db.hostName().isEmpty()
            ? tr("\"%1\"").arg(db.databaseName())
            : tr("\"%1\" on \"%2\"").arg(db.databaseName(), db.hostName());
        return tr("The database server has no room left on its disk for the PostgreSQL database %1. Free "
                  "some space on the server's disk (or ask its administrator to), then try again.")
            .arg(database);
    }
    // SQLite also writes temporary files beside its own (a large sort, a statement's
    // journal) into the system's folder for them.
    return tr("There is no room left on the disk for the database file \"%1\" (database or disk is full). "
              "Free some space on that disk, or in the system's folder for temporary files, then try "
              "again.")
        .arg(db.databaseName());
}

QString KySqlErrors::sentences(const QString& text)
{
    // A server's refusal names its severity within libpq's line ("… failed: FATAL:  database
    // \"x\" does not exist"), a word for the server's log rather than for the user.
    static const QRegularExpression severity(QStringLiteral("\\b(?:FATAL|ERROR|PANIC):\\s+"));
    QStringList kept;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = oneLine(line.remove(severity));
        if (line.isEmpty())
            continue;
        line[0] = line.at(0).toUpper();
        const QChar last = line.back();
        if (last != QLatin1Char('.') && last != QLatin1Char('?') && last != QLatin1Char('!'))
            line += QLatin1Char('.');
        kept << line;
    }
    return kept.join(QLatin1Char(' '));
}
