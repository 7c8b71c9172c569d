#include "models/taskrowindex.h"

#include "storage/kytaskcolumns.h"
#include "models/taskling.h"
#include "models/tasktreewalk.h"

#include <QAbstractItemModel>
#include <QHashFunctions>

namespace {

// Marks the slot of a row taken out, so that a search goes on past it: no row lies
// at an odd address.
constexpr quintptr kRemoved = 1;
// The pointer's bits; the ones above hold the tag. User space addresses fit below them.
constexpr int kTagShift = 48;
constexpr quintptr kPointerBits = sizeof(quintptr) == 8 ? (quintptr(1) << kTagShift) - 1 : ~quintptr(0);

// The same for a text and a view of the same units: a whole table's uids are looked up
// without a text made of each.
size_t hashOf(QStringView uid)
{
    return qHash(uid, 0);
}

// The hash's top bits, kept in the pointer's unused top bits.
quintptr tagOf(size_t hash)
{
    return sizeof(quintptr) == 8 ? quintptr(hash) & ~kPointerBits : 0;
}

// The hash's next bits below the tag, kept in the low bits of a row's address (rows are
// allocated at addresses aligned to 16 bytes). With the tag they make its top 20 bits.
constexpr int kLowTagBits = 4;
constexpr quintptr kLowTagMask = (quintptr(1) << kLowTagBits) - 1;
constexpr int kKnownHashBits = 16 + kLowTagBits;

quintptr lowTagOf(size_t hash)
{
    return sizeof(quintptr) == 8 ? quintptr(hash >> (kTagShift - kLowTagBits)) & kLowTagMask : 0;
}

constexpr int kHashBits = int(sizeof(size_t)) * 8;

} // namespace

TaskRowIndex::TaskRowIndex(QAbstractItemModel* model, Taskling* const* root, NodeOf nodeOf)
    : QObject(model),
      m_model(model),
      m_root(root),
      m_nodeOf(std::move(nodeOf))
{
    connect(model, &QAbstractItemModel::rowsInserted, this, &TaskRowIndex::addBelow);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TaskRowIndex::removeBelow);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &TaskRowIndex::forget);
    connect(model, &QAbstractItemModel::modelReset, this, &TaskRowIndex::make);
}

void TaskRowIndex::forget()
{
    m_made = false;
    m_slots = std::vector<quintptr>();
    m_placeShift = kHashBits;
    m_filled = 0;
    m_rows = 0;
}

void TaskRowIndex::make()
{
    forget();
    m_made = true;
    if (!*m_root)
        return;
    QList<Taskling*> nodes;
    TaskTreeWalk::forEachRow(TaskTreeWalk::childrenOf(*m_root), [&nodes](Taskling* node) {
        nodes << node;
        return true;
    });
    reserve(size_t(nodes.size()));
    for (Taskling* node : std::as_const(nodes))
        insert(node);
}

QList<Taskling*> TaskRowIndex::rowsOf(const QString& uid)
{
    QList<Taskling*> rows;
    find(uid, hashOf(uid), [&rows](Taskling* node) {
        rows << node;
        return true;
    });
    return rows;
}

QString TaskRowIndex::listedUID(QStringView uid)
{
    QString listed;
    find(uid, hashOf(uid), [&listed](Taskling* node) {
        listed = node->text(KyTaskColumns::ColUid);
        return false;
    });
    return listed;
}

// Calls found(row) for each row of the task (hash: its uid's), until it answers false.
template<typename Found>
void TaskRowIndex::find(QStringView uid, size_t hash, Found found)
{
    if (!m_made)
        make();
    if (m_slots.empty())
        return;
    const size_t mask = m_slots.size() - 1;
    const quintptr tag = tagOf(hash);
    for (size_t at = placeOf(hash);; at = (at + 1) & mask) {
        const quintptr slot = m_slots[at];
        if (!slot)
            return;
        if (slot == kRemoved || (m_tagged && (slot & ~kPointerBits) != tag))
            continue;
        Taskling* node = nodeIn(slot);
        if (node->textEquals(KyTaskColumns::ColUid, uid) && !found(node))
            return;
    }
}

// A row's place comes from the top bits of its hash, which the slot keeps: the table
// grows without reading the rows' uids again while it has at most 2^20 slots.
size_t TaskRowIndex::placeOf(size_t hash) const
{
    return m_placeShift >= kHashBits ? 0 : hash >> m_placeShift;
}

quintptr TaskRowIndex::slotValue(Taskling* node, size_t hash) const
{
    auto value = reinterpret_cast<quintptr>(node);
    if (m_tagged)
        value |= tagOf(hash);
    if (m_lowTagged)
        value |= lowTagOf(hash);
    return value;
}

Taskling* TaskRowIndex::nodeIn(quintptr slot) const
{
    if (m_tagged)
        slot &= kPointerBits;
    if (m_lowTagged)
        slot &= ~kLowTagMask;
    return reinterpret_cast<Taskling*>(slot);
}

// The top bits of the hash of the row in the slot, as far as the slot keeps them.
size_t TaskRowIndex::keptHash(quintptr slot) const
{
    return size_t((slot & ~kPointerBits) | ((slot & kLowTagMask) << (kTagShift - kLowTagBits)));
}

// A row at an address that uses the top bits: the slots hold plain pointers from now on.
void TaskRowIndex::untag()
{
    for (quintptr& slot : m_slots) {
        if (slot && slot != kRemoved)
            slot &= kPointerBits;
    }
    m_tagged = false;
}

// A row at an address that uses the low bits: those hold no hash bits from now on.
void TaskRowIndex::untagLow()
{
    for (quintptr& slot : m_slots) {
        if (slot && slot != kRemoved)
            slot &= ~kLowTagMask;
    }
    m_lowTagged = false;
}

// Room for this many rows with a table at most three quarters full; the rows held
// are placed anew, without the marks of rows taken out.
void TaskRowIndex::reserve(size_t rows)
{
    size_t size = 16;
    int bits = 4;
    while (size * 3 < rows * 4) {
        size *= 2;
        ++bits;
    }
    std::vector<quintptr> old;
    old.swap(m_slots);
    m_slots.assign(size, 0);
    m_placeShift = kHashBits - bits;
    m_filled = 0;
    m_rows = 0;
    // While the slots keep enough of each hash to place its row, no uid is read again:
    // a long list's rows lie all over memory.
    const bool kept = m_tagged && m_lowTagged && bits <= kKnownHashBits;
    for (quintptr slot : old) {
        if (!slot || slot == kRemoved)
            continue;
        Taskling* node = nodeIn(slot);
        place(node, kept ? keptHash(slot) : hashOf(node->text(KyTaskColumns::ColUid)));
    }
}

void TaskRowIndex::insert(Taskling* node)
{
    if ((m_filled + 1) * 4 > m_slots.size() * 3)
        reserve(qMax<size_t>(m_rows + 1, 16) * 2);
    const auto address = reinterpret_cast<quintptr>(node);
    if (m_tagged && (address & ~kPointerBits))
        untag();
    if (m_lowTagged && (address & kLowTagMask))
        untagLow();
    place(node, hashOf(node->text(KyTaskColumns::ColUid)));
}

void TaskRowIndex::place(Taskling* node, size_t hash)
{
    const size_t mask = m_slots.size() - 1;
    size_t at = placeOf(hash);
    while (m_slots[at] && m_slots[at] != kRemoved)
        at = (at + 1) & mask;
    if (!m_slots[at])
        ++m_filled;
    m_slots[at] = slotValue(node, hash);
    ++m_rows;
}

void TaskRowIndex::remove(Taskling* node)
{
    if (m_slots.empty())
        return;
    const size_t mask = m_slots.size() - 1;
    for (size_t at = placeOf(hashOf(node->text(KyTaskColumns::ColUid))); m_slots[at]; at = (at + 1) & mask) {
        if (m_slots[at] != kRemoved && nodeIn(m_slots[at]) == node) {
            m_slots[at] = kRemoved;
            --m_rows;
            return;
        }
    }
}

void TaskRowIndex::addBelow(const QModelIndex& parent, int first, int last)
{
    if (!m_made)
        return;
    for (int row = first; row <= last; ++row)
        visit(m_nodeOf(m_model->index(row, 0, parent)), true);
}

void TaskRowIndex::removeBelow(const QModelIndex& parent, int first, int last)
{
    if (!m_made)
        return;
    for (int row = first; row <= last; ++row)
        visit(m_nodeOf(m_model->index(row, 0, parent)), false);
}

void TaskRowIndex::visit(Taskling* node, bool add)
{
    if (!node)
        return;
    TaskTreeWalk::forEachRow({ node }, [this, add](Taskling* current) {
        if (add)
            insert(current);
        else
            remove(current);
        return true;
    });
}
