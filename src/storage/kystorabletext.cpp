#include "kystorabletext.h"

#include <cstring>

namespace {
bool isNonCharacter(char32_t ucs)
{
    return (ucs >= 0xFDD0 && ucs <= 0xFDEF) || (ucs & 0xFFFE) == 0xFFFE;
}
} // namespace

bool KyStorableText::isStorable(const QString& text, bool postgres)
{
    if (postgres && text.contains(QChar(0)))
        return false;
    const int size = text.size();
    // Every unit a text cannot hold is U+D800 or above: a text all below U+8000 (a bound
    // list of thousands of uids, say) is decided by one pass over four units at a time.
    const char* bytes = reinterpret_cast<const char*>(text.constData());
    quint64 seen = 0;
    int i = 0;
    for (; i + 4 <= size; i += 4) {
        quint64 four;
        memcpy(&four, bytes + 2 * i, sizeof four);
        seen |= four;
    }
    for (; i < size; ++i)
        seen |= text.at(i).unicode();
    if ((seen & 0x8000800080008000ull) == 0)
        return true;
    if (text.at(0).unicode() == 0xFEFF)
        return false;
    for (i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= size || !text.at(i + 1).isLowSurrogate())
                return false;
            const char32_t ucs = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (isNonCharacter(ucs))
                return false;
            ++i;
        } else if (c.isLowSurrogate() || isNonCharacter(c.unicode())) {
            return false;
        }
    }
    return true;
}
