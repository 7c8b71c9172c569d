#include "storage/kysqljsonlist.h"

#include "storage/kysqlrunner.h"

#include <cstring>

QString KySqlJsonList::set(const KySqlRunner& runner)
{
    return runner.isPostgres() ? QStringLiteral("(select json_array_elements_text(cast(? as json)))")
                               : QStringLiteral("(select value from json_each(?))");
}

QString KySqlJsonList::array(const QStringList& texts)
{
    // Written in place: a list of rows' uids is long, and appending unit by unit
    // costs more than its bound read.
    qsizetype length = 2;
    for (const QString& text : texts)
        length += text.size() + 3;
    QString json(length, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(json.data());
    const auto grow = [&](qsizetype more) {
        // Escapes make a text longer than counted: room for the longest.
        const qsizetype at = out - reinterpret_cast<char16_t*>(json.data());
        json.resize(json.size() + more);
        out = reinterpret_cast<char16_t*>(json.data()) + at;
    };
    *out++ = u'[';
    bool first = true;
    for (const QString& text : texts) {
        if (!first)
            *out++ = u',';
        first = false;
        *out++ = u'"';
        const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
        const qsizetype size = text.size();
        // Most texts need no escape and go in whole.
        bool plain = true;
        for (qsizetype i = 0; i < size; ++i)
            plain &= units[i] >= 0x20 && units[i] != u'"' && units[i] != u'\\';
        if (plain) {
            if (size > 0)
                std::memcpy(out, units, size_t(size) * sizeof(char16_t));
            out += size;
        } else {
            // At most six units in place of each (a \u escape).
            grow(size * 5);
            static const char16_t hex[] = u"0123456789abcdef";
            for (qsizetype i = 0; i < size; ++i) {
                const char16_t c = units[i];
                if (c == u'"' || c == u'\\') {
                    *out++ = u'\\';
                    *out++ = c;
                } else if (c < 0x20) {
                    *out++ = u'\\';
                    *out++ = u'u';
                    *out++ = u'0';
                    *out++ = u'0';
                    *out++ = hex[c >> 4];
                    *out++ = hex[c & 0xf];
                } else {
                    *out++ = c;
                }
            }
        }
        *out++ = u'"';
    }
    *out++ = u']';
    json.truncate(out - reinterpret_cast<char16_t*>(json.data()));
    return json;
}
