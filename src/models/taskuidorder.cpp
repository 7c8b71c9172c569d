#include "models/taskuidorder.h"

#include <QSet>

#include <algorithm>
#include <vector>

// The uids without empties and repeats.
QStringList TaskUidOrder::distinct(const QStringList& uids)
{
    QStringList result;
    result.reserve(uids.size());
    QSet<QString> seen;
    seen.reserve(uids.size());
    for (const QString& uid : uids) {
        if (uid.isEmpty() || seen.contains(uid))
            continue;
        seen.insert(uid);
        result << uid;
    }
    return result;
}

// The uids without empties or repeats, in the order of the index they are looked up
// through: in the list's order each lookup lands on another page of it, which at a
// million tasks costs several times the read of the list itself.
//
// Sorting the texts themselves reads two of them, far apart in memory, for each of the
// many comparisons: the eight units after the start all uids share are packed into two
// numbers first (in text order, a missing unit as 0), so that only uids equal in those
// compare their texts.
QStringList TaskUidOrder::sorted(const QStringList& uids)
{
    qsizetype shared = -1;
    const QString* first = nullptr;
    for (const QString& uid : uids) {
        if (uid.isEmpty())
            continue;
        if (!first) {
            first = &uid;
            shared = uid.size();
            continue;
        }
        const qsizetype length = std::min(shared, uid.size());
        qsizetype same = 0;
        while (same < length && uid.at(same) == first->at(same))
            ++same;
        shared = same;
    }
    struct Keyed {
        quint64 high;
        quint64 low;
        const QString* uid;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(uids.size()));
    for (const QString& uid : uids) {
        if (uid.isEmpty())
            continue;
        quint64 key[2] = {0, 0};
        const char16_t* units = reinterpret_cast<const char16_t*>(uid.constData());
        for (qsizetype i = 0; i < 8; ++i) {
            const qsizetype at = shared + i;
            key[i / 4] = (key[i / 4] << 16) | (at < uid.size() ? quint64(units[at]) : 0);
        }
        keyed.push_back(Keyed { key[0], key[1], &uid });
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        return *a.uid < *b.uid;
    });
    QStringList result;
    result.reserve(qsizetype(keyed.size()));
    for (size_t i = 0; i < keyed.size(); ++i) {
        // Uids whose numbers differ differ: only equal numbers read the texts.
        const Keyed& entry = keyed[i];
        if (i > 0 && entry.high == keyed[i - 1].high && entry.low == keyed[i - 1].low
            && *entry.uid == *keyed[i - 1].uid)
            continue;
        result << *entry.uid;
    }
    return result;
}
