#include "models/tasktreebuilder.h"

#include <QHashFunctions>
#include <QSet>

#include <vector>

namespace {

// Uid texts numbered in the order they are first met. A list holds tens of thousands
// of rows: each slot keeps the text's hash beside its number, so a probe passes the
// other texts without reading them, and no text is hashed more than once per call.
class UidNumbers
{
public:
    explicit UidNumbers(qsizetype expected)
    {
        size_t size = 16;
        while (size < size_t(expected) * 2)
            size *= 2;
        m_slots.assign(size, Slot { 0, -1 });
        m_texts.reserve(size_t(expected));
    }

    // -1 when the text has no number.
    int find(const QString& uid) const
    {
        const size_t hash = hashOf(uid);
        for (size_t at = hash & mask();; at = (at + 1) & mask()) {
            const Slot& slot = m_slots[at];
            if (slot.number < 0)
                return -1;
            if (slot.hash == hash && m_texts[size_t(slot.number)] == uid)
                return slot.number;
        }
    }

    // The text's number, a new one when it has none yet.
    int add(const QString& uid)
    {
        const size_t hash = hashOf(uid);
        size_t at = hash & mask();
        for (;; at = (at + 1) & mask()) {
            const Slot& slot = m_slots[at];
            if (slot.number < 0)
                break;
            if (slot.hash == hash && m_texts[size_t(slot.number)] == uid)
                return slot.number;
        }
        const int number = int(m_texts.size());
        m_slots[at] = Slot { hash, number };
        m_texts.push_back(uid);
        if (m_texts.size() * 2 > m_slots.size())
            grow();
        return number;
    }

    const QString& text(int number) const { return m_texts[size_t(number)]; }
    int size() const { return int(m_texts.size()); }

private:
    struct Slot {
        size_t hash;
        int number;
    };
    static size_t hashOf(const QString& uid) { return qHash(uid, QHashSeed::globalSeed()); }
    size_t mask() const { return m_slots.size() - 1; }
    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2, Slot { 0, -1 });
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (slot.number < 0)
                continue;
            size_t at = slot.hash & mask();
            while (m_slots[at].number >= 0)
                at = (at + 1) & mask();
            m_slots[at] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::vector<QString> m_texts;
};

// Parent links between numbered uids: a uid's parent's number, or one of these.
constexpr int NoParent = -1;
constexpr int UnknownParent = -2;

// Numbered uids and each one's parent; a uid numbered first has its parent unknown.
struct UidChains
{
    explicit UidChains(qsizetype expected) : names(expected) { }

    int number(const QString& uid)
    {
        const int n = names.add(uid);
        if (size_t(n) == up.size())
            up.push_back(UnknownParent);
        return n;
    }

    UidNumbers names;
    std::vector<int> up;
};

// Every walk up either ends or runs into a cycle, since each uid has one parent; a uid
// is walked once, finished uids stop later walks. A uid whose link is not known counts
// as a cycle of its own (no row of the list is one). The lowest uid of each cycle.
std::vector<int> cycleHeadNumbers(const UidNumbers& names, const std::vector<int>& up,
                                  const std::vector<int>& starts)
{
    std::vector<int> heads;
    std::vector<bool> finished(up.size(), false);
    std::vector<int> onPath(up.size(), -1);
    std::vector<int> path;
    for (int start : starts) {
        if (finished[size_t(start)])
            continue;
        path.clear();
        int current = start;
        while (current >= 0 && !finished[size_t(current)] && onPath[size_t(current)] < 0) {
            onPath[size_t(current)] = int(path.size());
            path.push_back(current);
            if (up[size_t(current)] == UnknownParent)
                break;
            current = up[size_t(current)];
        }
        if (current >= 0 && onPath[size_t(current)] >= 0) {
            int lowest = current;
            for (size_t i = size_t(onPath[size_t(current)]); i < path.size(); ++i) {
                if (names.text(path[i]) < names.text(lowest))
                    lowest = path[i];
            }
            heads.push_back(lowest);
        }
        for (int member : path) {
            finished[size_t(member)] = true;
            onPath[size_t(member)] = -1;
        }
    }
    return heads;
}

} // namespace

QSet<QString> TaskTreeBuilder::cycleHeads(const QHash<QString, QString>& links,
                                          const QStringList& starts)
{
    UidChains chains(links.size() + starts.size());
    const UidNumbers& names = chains.names;
    std::vector<int>& up = chains.up;
    const auto number = [&chains](const QString& uid) { return chains.number(uid); };
    for (auto it = links.constBegin(); it != links.constEnd(); ++it) {
        const int n = number(it.key());
        up[size_t(n)] = it.value().isEmpty() ? NoParent : number(it.value());
    }
    std::vector<int> startNumbers;
    for (const QString& start : starts) {
        if (!start.isEmpty())
            startNumbers.push_back(number(start));
    }
    QSet<QString> heads;
    for (int head : cycleHeadNumbers(names, up, startNumbers))
        heads.insert(names.text(head));
    return heads;
}

namespace {

// The rows' children, found by their parent's uid: each parent uid is numbered once and
// its children chained in row order through nextSibling (row + 1, 0 for none): no list
// per parent, no uid hashed twice. Rows that follow each other share their parent's
// text, which spares its hash.
class ChildRows
{
public:
    explicit ChildRows(const QStringList& parentUids)
        : m_parents(parentUids.size() / 4 + 1)
        , m_nextSibling(size_t(parentUids.size()), 0)
    {
        const int count = int(parentUids.size());
        std::vector<int> parentOf(size_t(count), -1);
        const QString* previous = nullptr;
        int previousNumber = -1;
        for (int row = 0; row < count; ++row) {
            const QString& parent = parentUids.at(row);
            if (parent.isEmpty())
                continue;
            if (!previous || parent.constData() != previous->constData() || parent.size() != previous->size())
                previousNumber = m_parents.add(parent);
            previous = &parent;
            parentOf[size_t(row)] = previousNumber;
        }
        m_firstChild.assign(size_t(m_parents.size()), 0);
        for (int row = count - 1; row >= 0; --row) {
            const int parent = parentOf[size_t(row)];
            if (parent < 0)
                continue;
            m_nextSibling[size_t(row)] = m_firstChild[size_t(parent)];
            m_firstChild[size_t(parent)] = row + 1;
        }
    }

    // The first child row of the uid, -1 for none.
    int first(const QString& uid) const
    {
        const int asParent = m_parents.find(uid);
        return asParent < 0 ? -1 : m_firstChild[size_t(asParent)] - 1;
    }
    // The child row after the given one, -1 for none.
    int next(int child) const { return m_nextSibling[size_t(child)] - 1; }

private:
    UidNumbers m_parents;
    std::vector<int> m_firstChild;
    std::vector<int> m_nextSibling;
};

// The placement of one list's rows, built up from its top rows and, in a list without
// a top parent, from the heads of the cycles among the rows that did not reach them.
class RowPlacement
{
public:
    RowPlacement(const QStringList& uids, const QStringList& parentUids, const QString& topParentUID)
        : m_uids(uids)
        , m_parentUids(parentUids)
        , m_topParentUID(topParentUID)
        , m_children(parentUids)
        , m_placement(uids.size(), TaskTreeBuilder::Hidden)
    {
        m_queue.reserve(size_t(uids.size()));
    }

    QList<int> result() const { return m_placement; }

    std::vector<int> topRows() const
    {
        std::vector<int> tops;
        for (int row = 0; row < int(m_uids.size()); ++row) {
            const bool top = m_topParentUID.isEmpty() ? m_parentUids.at(row).isEmpty()
                                                      : m_parentUids.at(row) == m_topParentUID;
            if (top && m_uids.at(row) != m_topParentUID)
                tops.push_back(row);
        }
        return tops;
    }

    // Breadth first from the given tops: a row's children are placed in their own order.
    void placeFrom(const std::vector<int>& tops)
    {
        m_queue.clear();
        for (int row : tops) {
            if (m_placement.at(row) != TaskTreeBuilder::Hidden)
                continue;
            m_placement[row] = TaskTreeBuilder::Top;
            m_queue.push_back(row);
        }
        for (size_t next = 0; next < m_queue.size(); ++next) {
            const int row = m_queue[next];
            const QString& uid = m_uids.at(row);
            if (uid.isEmpty() || uid == m_topParentUID)
                continue;
            for (int child = m_children.first(uid); child >= 0; child = m_children.next(child)) {
                if (m_placement.at(child) != TaskTreeBuilder::Hidden || m_uids.at(child) == m_topParentUID)
                    continue;
                m_placement[child] = row;
                m_queue.push_back(child);
            }
        }
    }

    // The rows not placed yet, in row order.
    std::vector<int> unplacedRows() const
    {
        std::vector<int> rows;
        for (int row = 0; row < int(m_uids.size()); ++row) {
            if (m_placement.at(row) == TaskTreeBuilder::Hidden)
                rows.push_back(row);
        }
        return rows;
    }

private:
    const QStringList& m_uids;
    const QStringList& m_parentUids;
    const QString& m_topParentUID;
    ChildRows m_children;
    QList<int> m_placement;
    std::vector<int> m_queue;
};

} // namespace

QList<int> TaskTreeBuilder::place(const QStringList& uids, const QStringList& parentUids,
                                  const QString& topParentUID)
{
    RowPlacement placement(uids, parentUids, topParentUID);
    placement.placeFrom(placement.topRows());
    if (!topParentUID.isEmpty())
        return placement.result();

    // What is left hangs below a row the list does not hold, or in a ring of rows it
    // holds. A placed row took all of its children, so a parent on the list of a row left
    // over is one of these rows: their uids alone (mostly few) are numbered here. A row
    // whose parent is none of them stands at the top with the rows below it.
    const std::vector<int> unplaced = placement.unplacedRows();
    if (unplaced.empty())
        return placement.result();
    UidNumbers left(qsizetype(unplaced.size()));
    for (int row : unplaced)
        left.add(uids.at(row));
    std::vector<int> parentOffList;
    for (int row : unplaced) {
        if (left.find(parentUids.at(row)) < 0)
            parentOffList.push_back(row);
    }
    placement.placeFrom(parentOffList);

    // The rest are rings and the rows below them: each chain up stays among them and
    // ends in a ring, whose lowest uid goes to the top. Of two rows with one uid the
    // first one's link counts.
    const std::vector<int> inRings = placement.unplacedRows();
    if (inRings.empty())
        return placement.result();
    UidChains chains(qsizetype(inRings.size()));
    std::vector<int> numbers;
    numbers.reserve(inRings.size());
    for (int row : inRings) {
        const int n = chains.number(uids.at(row));
        if (chains.up[size_t(n)] == UnknownParent)
            chains.up[size_t(n)] = chains.number(parentUids.at(row));
        numbers.push_back(n);
    }
    std::vector<bool> isHead(chains.up.size(), false);
    for (int head : cycleHeadNumbers(chains.names, chains.up, numbers))
        isHead[size_t(head)] = true;
    std::vector<int> ringTops;
    for (size_t i = 0; i < inRings.size(); ++i) {
        if (isHead[size_t(numbers[i])])
            ringTops.push_back(inRings[i]);
    }
    placement.placeFrom(ringTops);
    return placement.result();
}
