// The address-card reader gets dropped text of any bytes.
#include "output/kyvcardreader.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<KyVCardReader::Card> cards = KyVCardReader::readCards(text);
    // Never more cards than lines.
    check(cards.size() <= text.count(QLatin1Char('\n')) + 1);
    for (const KyVCardReader::Card& card : cards) {
        check(!card.isEmpty());
        const KyVCardReader::Card trimmed = card.trimmed();
        check(trimmed.name == trimmed.name.trimmed());
        check(trimmed.country.size() <= card.country.size());
    }
    // Line by line too, as the drop handler's reader sees them.
    KyVCardReader::Card card;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const bool read = KyVCardReader::readLine(line, &card);
        check(!read || line.contains(QLatin1Char(':')));
    }
    return 0;
}
