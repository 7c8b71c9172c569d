/*
 * Walks the text character by character from *position, adding to the current field until a comma
 * or line end outside quotes closes it. The caller repeats the call with the same position until
 * that reaches the end of the text.
 */
#include "output/kycsvrecordreader.h"

namespace {
bool isLineEnd(QChar c)
{
    return c == QChar(10) || c == QChar(12);
}
} // namespace

QStringList KyCsvRecordReader::readRecord(const QString& text, qsizetype* position)
{
    QStringList fields;
    qsizetype at = *position;
    const qsizetype end = text.size();
    if (at < 0 || at >= end)
        return fields;

    QString field;
    bool quoted = false;
    while (at < end) {
        const QChar c = text.at(at);
        if (c == QLatin1Char('"')) {
            if (at + 1 < end && text.at(at + 1) == QLatin1Char('"')) {
                field += QLatin1Char('"');
                at += 2;
            } else {
                quoted = !quoted;
                ++at;
            }
            continue;
        }
        if (!quoted && c == QLatin1Char(',')) {
            fields << field;
            field.clear();
            ++at;
            continue;
        }
        // A carriage return without a line feed after it is no line end and stays in the field.
        const bool crlf = c == QChar(13) && at + 1 < end && text.at(at + 1) == QChar(10);
        if (!quoted && (isLineEnd(c) || crlf)) {
            fields << field;
            at += crlf ? 2 : 1;
            *position = at;
            return fields;
        }
        field += c;
        ++at;
    }
    // The text ended without a line end, perhaps inside open quotes: what was gathered is still
    // the last field.
    fields << field;
    *position = end;
    return fields;
}
