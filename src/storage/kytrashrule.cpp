#include "storage/kytrashrule.h"

bool KyTrashRule::isTrashed(const QVariant& deletedFlag)
{
    if (deletedFlag.isNull())
        return false;
    const QString text = deletedFlag.toString();
    if (text.isEmpty())
        return false;
    // A number column hands 0 back as a number, the text form of a row as "0"; the
    // statements compare it as a number too.
    bool number = false;
    const double value = text.toDouble(&number);
    return !number || value != 0;
}

// The integer column holds text only on SQLite; PostgreSQL takes the text test too and
// never finds it true.
QString KyTrashRule::liveTest(const QString& column, bool indexFree)
{
    const QString flag = indexFree ? QLatin1Char('+') + column : column;
    return QStringLiteral("(%1 is null or %1 = 0 or cast(%2 as text) = '')").arg(flag, column);
}

QString KyTrashRule::trashedTest(const QString& column)
{
    // On SQLite every text sorts above the numbers, so the empty text passes the first
    // test and is left out by the second.
    return QStringLiteral("((%1 < 0 or %1 > 0) and cast(%1 as text) <> '')").arg(column);
}
