#include "kyintegritycheck.h"

#include "kysqlrunner.h"

#include <QStringList>

namespace {
// SQLite's text for SQLITE_CORRUPT.
const char* const kMalformed = "database disk image is malformed";
// Enough to name the damage; a badly damaged file need not be listed in full.
const int kProblemsWanted = 3;
} // namespace

QString KyIntegrityCheck::damage(const QSqlDatabase& db)
{
    KySqlRunner runner(db);
    // The quick form checks every page and the structure of every tree; it
    // leaves out only the matching of index entries to rows, which the full
    // check would add at several times the cost on a large file.
    KySqlRows rows = runner.select(QStringLiteral("pragma quick_check(%1)").arg(kProblemsWanted));
    QStringList problems;
    while (rows.next()) {
        const QString line = rows.value(0).toString().trimmed();
        if (line.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
            problems << line;
    }
    if (!rows.ok()) {
        const QString error = rows.errorText();
        if (error.contains(QLatin1String("locked")))
            return QString();
        return error;
    }
    if (problems.isEmpty())
        return QString();
    return QStringLiteral("%1 (%2)").arg(QLatin1String(kMalformed), problems.first().simplified());
}

void KyIntegrityCheck::holdWritesAfter(const QSqlDatabase& db, const QString& errorText)
{
    if (db.driverName() != QLatin1String("QSQLITE") || !db.isOpen()
        || !errorText.contains(QLatin1String(kMalformed)))
        return;
    KySqlRunner(db).select(QStringLiteral("pragma query_only = 1"));
}
