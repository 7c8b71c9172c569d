#include "kystorabletext.h"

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
    if (size > 0 && text.at(0).unicode() == 0xFEFF)
        return false;
    // Below the surrogates no unit is a noncharacter or half a pair: most texts (a long
    // bound list of uids) are told in one plain pass.
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    bool low = true;
    for (int i = 0; i < size; ++i)
        low &= units[i] < 0xD800;
    if (low)
        return true;
    for (int i = 0; i < size; ++i) {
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
