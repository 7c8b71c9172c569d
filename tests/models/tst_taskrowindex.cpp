#include <QAbstractItemModel>
#include <QTest>

#include "models/actionmodel.h"
#include "models/taskling.h"
#include "models/taskrowindex.h"

#include <memory>

namespace {

// The least model the index follows: top-level rows of tasks, inserted and taken out
// in runs, as a long list's batches come in.
class RowsModel : public QAbstractItemModel
{
public:
    RowsModel() : m_root(new Taskling(KyTaskColumns::TaskColumnCount)) {}
    ~RowsModel() override { delete m_root; }

    Taskling* const* rootSlot() const { return &m_root; }
    Taskling* nodeOf(const QModelIndex& index) const
    {
        return index.isValid() ? static_cast<Taskling*>(index.internalPointer()) : m_root;
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        Taskling* node = nodeOf(parent);
        return row >= 0 && row < node->childCount() ? createIndex(row, column, node->child(row)) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex&) const override { return QModelIndex(); }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_root->childCount(); }
    int columnCount(const QModelIndex&) const override { return 1; }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }

    void append(const QStringList& uids)
    {
        const int at = m_root->childCount();
        beginInsertRows(QModelIndex(), at, at + int(uids.size()) - 1);
        for (const QString& uid : uids) {
            auto* node = new Taskling(KyTaskColumns::TaskColumnCount);
            node->setText(KyTaskColumns::ColUid, uid);
            m_root->appendChild(node);
        }
        endInsertRows();
    }
    void takeOut(int first, int count)
    {
        beginRemoveRows(QModelIndex(), first, first + count - 1);
        for (int i = 0; i < count; ++i)
            delete m_root->takeChild(first);
        endRemoveRows();
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    Taskling* m_root;
};

QString uidOf(int task)
{
    return QStringLiteral("%1-task-%2").arg(task % 7).arg(task);
}

} // namespace

class TestTaskRowIndex : public QObject
{
    Q_OBJECT

private slots:
    // Rows that come in runs make the table grow many times; each time the rows are
    // placed again, and every task must still find exactly its rows.
    void findsRowsAfterGrowing_data()
    {
        QTest::addColumn<int>("tasks");
        QTest::addColumn<int>("run");
        QTest::newRow("a few rows, one run") << 10 << 10;
        QTest::newRow("rows one by one") << 3000 << 1;
        QTest::newRow("growing runs, a long list") << 300000 << 65536;
    }
    void findsRowsAfterGrowing()
    {
        QFETCH(int, tasks);
        QFETCH(int, run);
        RowsModel model;
        TaskRowIndex index(&model, model.rootSlot(), [&model](const QModelIndex& at) { return model.nodeOf(at); });
        model.reset(); // made here, empty, then following insertions
        // Every task twice (a task shown in two rows), the second rows after all the first.
        for (int pass = 0; pass < 2; ++pass) {
            for (int first = 0; first < tasks; first += run) {
                QStringList uids;
                for (int task = first; task < qMin(tasks, first + run); ++task)
                    uids << uidOf(task);
                model.append(uids);
            }
        }
        // The last run taken out, then more rows: marks of rows taken out are passed and dropped.
        const int takenOut = qMin(tasks, 1000);
        model.takeOut(model.rowCount(QModelIndex()) - takenOut, takenOut);
        model.append({ QStringLiteral("late-1"), QStringLiteral("late-2") });

        for (int task = 0; task < tasks; ++task) {
            const QList<Taskling*> rows = index.rowsOf(uidOf(task));
            QCOMPARE(rows.size(), task >= tasks - takenOut ? 1 : 2);
            for (Taskling* row : rows)
                QVERIFY(row->textEquals(KyTaskColumns::ColUid, uidOf(task)));
        }
        QCOMPARE(index.rowsOf(QStringLiteral("late-2")).size(), 1);
        QVERIFY(index.rowsOf(QStringLiteral("no-such-task")).isEmpty());
        QVERIFY(index.listedUID(QStringLiteral("no-such-task")).isNull());
        QCOMPARE(index.listedUID(uidOf(tasks - 1)), uidOf(tasks - 1));
    }
};

QTEST_GUILESS_MAIN(TestTaskRowIndex)
#include "tst_taskrowindex.moc"
