#ifndef KYSQLITETUNING_H
#define KYSQLITETUNING_H

#include "kylockwait.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QString>

// How every SQLite connection of the program runs: write-ahead log, so that
// one program reading a long list never blocks another's write; full sync, so
// that a committed change survives a power cut; and a wait on a lock instead
// of an immediate failure.
class KySQLiteTuning
{
    Q_DECLARE_TR_FUNCTIONS(KySQLiteTuning)
public:
    static constexpr int BusyTimeoutMs = KyLockWait::LongestWaitMs;

    // Connect options to set before the connection opens.
    static QString connectOptions();
    // Switches the open connection's database to the write-ahead log (the mode
    // stays with the file) and sets full sync; false with errorText.
    static bool apply(const QSqlDatabase& db, QString* errorText);
};

#endif // KYSQLITETUNING_H
