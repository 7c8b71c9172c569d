#include "testenvironment.h"

#include "models/actionmodel.h"
#include "output/kytasklisthtmlwriter.h"
#include "output/kytasklistmailtext.h"

#include <QAbstractItemModel>

namespace {

// One task per level, each the only sub-task of the one above: what sync or
// import can bring. Computed, not stored, so that the fixture itself has no
// depth to tear down.
class ChainModel : public QAbstractItemModel
{
public:
    explicit ChainModel(int depth)
        : m_depth(depth)
    {
    }
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
    {
        if (row != 0 || column < 0 || column >= KyTaskColumns::TaskColumnCount)
            return QModelIndex();
        const int level = parent.isValid() ? int(parent.internalId()) + 1 : 0;
        return level < m_depth ? createIndex(row, column, quintptr(level)) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex& child) const override
    {
        const int level = child.isValid() ? int(child.internalId()) : 0;
        return level > 0 ? createIndex(0, 0, quintptr(level - 1)) : QModelIndex();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        if (!parent.isValid())
            return m_depth > 0 ? 1 : 0;
        return parent.column() == 0 && int(parent.internalId()) + 1 < m_depth ? 1 : 0;
    }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return KyTaskColumns::TaskColumnCount; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (role != Qt::DisplayRole || index.column() != KyTaskColumns::ColName)
            return QVariant();
        return QStringLiteral("Level %1").arg(index.internalId());
    }

private:
    int m_depth;
};

} // namespace

// The list's mail text and HTML export of a sub-task chain a hundred thousand
// deep: every task once, in order, without overflowing the stack.
class TestDeepOutputs : public QObject
{
    Q_OBJECT
private slots:
    void mailOutlineOfADeepChain()
    {
        const int depth = 100000;
        ChainModel model(depth);
        const QString body = KyTaskListMailText::composeListBody(&model);
        const QStringList lines = body.split(QLatin1Char('\n'));
        QVERIFY(lines.size() > depth);
        QCOMPARE(lines.at(0), QStringLiteral("- Level 0"));
        QCOMPARE(lines.at(1), QStringLiteral("-- Level 1"));
        QCOMPARE(lines.at(64), QString(64, QLatin1Char('-')) + QStringLiteral("- Level 64"));
        // The dashes stop growing, the order goes on.
        QCOMPARE(lines.at(depth - 1), QString(64, QLatin1Char('-')) + QStringLiteral("- Level %1").arg(depth - 1));
        QVERIFY(body.endsWith(KyTaskListMailText::listFooter()));
    }

    void htmlTableOfADeepChain()
    {
        const int depth = 100000;
        ChainModel model(depth);
        const QString table = KyTaskListHtmlWriter(&model).composeTable();
        QCOMPARE(table.count(QStringLiteral("<tr>\n")), depth);
        const qsizetype first = table.indexOf(QStringLiteral("Level 0<"));
        const qsizetype second = table.indexOf(QStringLiteral("Level 1<"));
        const qsizetype last = table.indexOf(QStringLiteral("Level %1<").arg(depth - 1));
        QVERIFY(first > 0);
        QVERIFY(second > first);
        QVERIFY(last > second);
    }
};

MERIVON_TEST_MAIN(TestDeepOutputs)
#include "tst_deepoutputs.moc"
