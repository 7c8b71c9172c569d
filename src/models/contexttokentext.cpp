/*
 * Works on stored UTF-8 bytes and UTF-16 units directly to read role letters, match uids, pick
 * hash slots and order names. The byte readers answer false when they meet a byte past ASCII. The
 * functions keep no state, so they can be called in any order.
 */
#include "models/contexttokentext.h"

#include <algorithm>

quint8 ContextTokenText::rankOf(QChar letter, bool isNull)
{
    return isNull ? 0
        : letter == QLatin1Char('R') ? 5
        : letter == QLatin1Char('I') ? 4
        : letter == QLatin1Char('C') ? 3
        : letter == QLatin1Char('A') ? 2
                                     : 1;
}

bool ContextTokenText::asciiLetter(QByteArrayView utf8, QChar* letter)
{
    const auto isBlank = [](uchar c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const auto* bytes = reinterpret_cast<const uchar*>(utf8.data());
    qsizetype first = 0;
    while (first < utf8.size() && isBlank(bytes[first]))
        ++first;
    // Empty or blank-only input stops here with *letter untouched. The whole array is checked, so
    // an R followed by a non-ASCII byte is refused too.
    if (first == utf8.size() || !std::all_of(bytes, bytes + utf8.size(), [](uchar c) { return c < 0x80; }))
        return false;
    *letter = QLatin1Char(char(bytes[first]));
    return true;
}

bool ContextTokenText::asciiEquals(QByteArrayView utf8, const QString& text)
{
    // Sizes can be compared first because an ASCII character is one byte and one UTF-16 unit.
    if (utf8.size() != text.size())
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(utf8.data());
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (bytes[i] >= 0x80 || units[i] != bytes[i])
            return false;
    }
    return true;
}

size_t ContextTokenText::slotOf(QByteArrayView uid)
{
    // FNV-1a: a context uid is a few bytes.
    quint32 hash = 2166136261u;
    for (const char c : uid)
        hash = (hash ^ uchar(c)) * 16777619u;
    // Slots is a power of two, so the mask 1023 equals hash modulo 1024. Different uids can share
    // a slot, so a hit still needs the uids compared.
    return hash & (Slots - 1);
}

bool ContextTokenText::beforeInCodePoints(QStringView a, QStringView b)
{
    const auto fixed = [](char16_t unit) {
        // Moves surrogates above the units from 0xE000 on: 0xFF5E becomes 0xF75E and the surrogate
        // 0xD83D becomes 0xF83D, so the pair sorts last.
        return unit >= 0xD800 ? char16_t(unit >= 0xE000 ? unit - 0x800 : unit + 0x2000) : unit;
    };
    const qsizetype length = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < length; ++i) {
        if (a[i] != b[i])
            return fixed(a[i].unicode()) < fixed(b[i].unicode());
    }
    return a.size() < b.size();
}
