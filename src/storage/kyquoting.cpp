/*
 * Doubles quotes in a copy: it's becomes it''s, without enclosing quotes added.
 */
#include "kyquoting.h"

QString KyQuoting::doubleSingleQuotes(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return escaped;
}
