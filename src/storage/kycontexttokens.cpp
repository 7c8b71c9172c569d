/*
 * Linear searches returning the first match; QStringList::value() gives empty text for a missing
 * element, so an absent role in a token equals an empty one in the entry.
 */
#include "kycontexttokens.h"

int KyContextTokens::indexOfEntry(const QList<QStringList>& tokens, const QStringList& entry)
{
    const QString uid = entry.value(0);
    const QString role = entry.value(1);
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens.at(i).value(0) == uid && tokens.at(i).value(1) == role)
            return i;
    }
    return -1;
}

int KyContextTokens::indexOfUid(const QList<QStringList>& tokens, const QString& uid)
{
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens.at(i).value(0) == uid)
            return i;
    }
    return -1;
}
