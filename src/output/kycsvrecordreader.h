#ifndef KYCSVRECORDREADER_H
#define KYCSVRECORDREADER_H

#include <QString>
#include <QStringList>

// Splits comma-separated text into records, one at a time. A field in double
// quotes may hold commas and line ends; two double quotes stand for one. A
// record ends at a line feed, a form feed or a carriage return with line feed
// outside quotes; quoting never carries over into the next record.
class KyCsvRecordReader
{
public:
    // The fields of the record that starts at *position; *position moves past
    // the record and its line end. At or beyond the end of text: an empty list.
    static QStringList readRecord(const QString& text, qsizetype* position);
};

#endif // KYCSVRECORDREADER_H
