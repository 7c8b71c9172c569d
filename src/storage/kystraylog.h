#ifndef KYSTRAYLOG_H
#define KYSTRAYLOG_H

#include <QCoreApplication>
#include <QString>

// A write-ahead log beside an SQLite database file that does not belong to it
// (another database's, or one left from another copy of the file). SQLite reads
// it as part of the file, which then looks damaged or like another program's
// database while the file itself is whole.
class KyStrayLog
{
    Q_DECLARE_TR_FUNCTIONS(KyStrayLog)
public:
    // Whether a log lies beside path that spoils a file which, read without it, is a
    // whole Merivon database. Reads only: neither the file nor the log is touched.
    static bool spoils(const QString& path);
    // Why the file is not opened, naming the log as what stops it and what gives the
    // file back.
    static QString refusalText(const QString& path);
};

#endif // KYSTRAYLOG_H
