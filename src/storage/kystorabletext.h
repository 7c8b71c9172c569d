#ifndef KYSTORABLETEXT_H
#define KYSTORABLETEXT_H

#include <QString>

// Texts that read back from either database as they were written.
class KyStorableText
{
public:
    // False for an unpaired surrogate, a noncharacter such as U+FFFE, or U+FEFF at
    // the start (the PostgreSQL driver reads that back as a byte order mark and
    // drops it); on PostgreSQL also for a NUL character, which its texts cannot hold.
    static bool isStorable(const QString& text, bool postgres = false);
};

#endif // KYSTORABLETEXT_H
