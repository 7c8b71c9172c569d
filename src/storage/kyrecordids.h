#ifndef KYRECORDIDS_H
#define KYRECORDIDS_H

#include <QString>

// Record identifiers: UTC "yyyy-MM-dd HH:mm:ss zzz +0000/" followed by the host
// name. Unique within the process: when the clock gives a time already handed
// out, the next identifier moves on by one step (1 ms, or 1 s for the short form).
class KyRecordIds
{
public:
    static QString newUid();
    // The context model's form, without milliseconds.
    static QString newUidWithoutMilliseconds();
};

#endif // KYRECORDIDS_H
