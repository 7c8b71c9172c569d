#include "kysqlitetuning.h"

#include "kysqlrunner.h"

QString KySQLiteTuning::connectOptions()
{
    return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs);
}

bool KySQLiteTuning::apply(const QSqlDatabase& db, QString* errorText)
{
    KySqlRunner runner(db);
    bool ok = false;
    // The pragma answers the mode in force: anything but "wal" means it was refused.
    const QString mode = runner.value(QStringLiteral("pragma journal_mode = wal"), {}, &ok).toString();
    // An in-memory database, for one, answers "memory" with ok true, and the message then quotes
    // that mode.
    if (!ok || mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        *errorText = tr("The database could not be switched to its write-ahead log: %1.")
                         .arg(ok ? tr("the journal mode stayed \"%1\"").arg(mode) : runner.lastErrorText());
        return false;
    }
    // The file does not keep this level, so each connection sets it anew.
    runner.select(QStringLiteral("pragma synchronous = full"));
    const int synchronous = runner.value(QStringLiteral("pragma synchronous"), {}, &ok).toInt();
    // SQLite answers with a number: 2 is full, while 1 (normal) ends here.
    if (!ok || synchronous != 2) {
        *errorText = tr("The database could not be set to full synchronisation: %1.")
                         .arg(ok ? QString::number(synchronous) : runner.lastErrorText());
        return false;
    }
    return true;
}
