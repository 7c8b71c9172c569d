#ifndef KYSTORABLETEXT_H
#define KYSTORABLETEXT_H

#include <QString>

// Texts that read back from either database as they were written.
class KyStorableText
{
public:
    // False for an unpaired surrogate, a noncharacter such as U+FFFE, or U+FEFF at
    // the start (the PostgreSQL driver reads that back as a byte order mark and
    // drops it).
    static bool isStorable(const QString& text);
};

#endif // KYSTORABLETEXT_H
