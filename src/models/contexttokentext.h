#ifndef CONTEXTTOKENTEXT_H
#define CONTEXTTOKENTEXT_H

#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

// The texts of a row's context tokens as the database stores them: role letters ranked,
// uids and names compared and ordered, most without a text made of their bytes.
class ContextTokenText
{
public:
    // The place of a role letter among the tokens shown: R, I, C, A, another letter, none (NULL).
    static quint8 rankOf(QChar letter, bool isNull);
    // A stored role as its letter: the first byte that is no blank, where every byte is
    // ASCII. False for anything else (no letter, bytes past ASCII), read as text then.
    static bool asciiLetter(QByteArrayView utf8, QChar* letter);
    // Stored ASCII bytes that equal a text; false for any other byte as well.
    static bool asciiEquals(QByteArrayView utf8, const QString& text);
    // A slot among Slots for a context uid's stored bytes.
    static constexpr size_t Slots = 1024;
    static size_t slotOf(QByteArrayView uid);
    // Text in code point order, as SQLite compares UTF-8: a surrogate pair follows every
    // other UTF-16 unit.
    static bool beforeInCodePoints(QStringView a, QStringView b);
};

#endif // CONTEXTTOKENTEXT_H
