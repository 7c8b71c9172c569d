#include "storage/kysqljsonlist.h"

#include "storage/kysqlrunner.h"

#include <algorithm>

QString KySqlJsonList::set(const KySqlRunner& runner)
{
    return runner.isPostgres() ? QStringLiteral("(select json_array_elements_text(cast(? as json)))")
                               : QStringLiteral("(select value from json_each(?))");
}

QString KySqlJsonList::array(const QStringList& texts)
{
    qsizetype length = 2;
    for (const QString& text : texts)
        length += text.size() + 3;
    QString json;
    json.reserve(length);
    json += QLatin1Char('[');
    for (const QString& text : texts) {
        if (json.size() > 1)
            json += QLatin1Char(',');
        json += QLatin1Char('"');
        // Most texts need no escape and go in whole.
        const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
            return c.unicode() >= 0x20 && c != QLatin1Char('"') && c != QLatin1Char('\\');
        });
        if (plain) {
            json += text;
            json += QLatin1Char('"');
            continue;
        }
        for (const QChar c : text) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
                json += QLatin1Char('\\');
                json += c;
            } else if (c.unicode() < 0x20) {
                json += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                json += c;
            }
        }
        json += QLatin1Char('"');
    }
    json += QLatin1Char(']');
    return json;
}
