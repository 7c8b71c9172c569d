#ifndef KYCONTEXTTOKENS_H
#define KYCONTEXTTOKENS_H

#include <QList>
#include <QString>
#include <QStringList>

// A context token is [context uid, role letter, context name], as the task
// model lists a task's contexts. Missing elements count as empty text.
class KyContextTokens
{
public:
    // Index of the first token with the entry's uid and role letter (names are
    // not compared); -1 when there is none.
    static int indexOfEntry(const QList<QStringList>& tokens, const QStringList& entry);
    // Index of the first token with this uid; -1 when there is none.
    static int indexOfUid(const QList<QStringList>& tokens, const QString& uid);
};

#endif // KYCONTEXTTOKENS_H
