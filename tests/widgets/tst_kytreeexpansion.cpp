#include "testenvironment.h"

#include "widgets/kytreeexpansion.h"

#include <QStandardItemModel>
#include <QTreeView>

namespace {

// A chain of `depth` rows, each the only child of the one before, beside a
// shallow sibling with one leaf. Answers the chain's rows from the top.
QList<QStandardItem*> buildChain(QStandardItemModel& model, int depth)
{
    QList<QStandardItem*> chain;
    QStandardItem* parent = model.invisibleRootItem();
    for (int level = 0; level < depth; ++level) {
        auto* item = new QStandardItem(QStringLiteral("level %1").arg(level));
        parent->appendRow(item);
        chain << item;
        parent = item;
    }
    auto* sibling = new QStandardItem(QStringLiteral("sibling"));
    sibling->appendRow(new QStandardItem(QStringLiteral("leaf")));
    model.invisibleRootItem()->appendRow(sibling);
    return chain;
}

int depthOf(QModelIndex index)
{
    int depth = 0;
    for (; index.isValid(); index = index.parent())
        ++depth;
    return depth;
}

} // namespace

class TestKyTreeExpansion : public QObject
{
    Q_OBJECT
private slots:
    void expandsDownToTheBoundOnly()
    {
        const int bound = KyTreeExpansion::MaxExpandedDepth;
        QStandardItemModel model;
        const QList<QStandardItem*> chain = buildChain(model, bound + 10);
        QTreeView view;
        view.setModel(&model);
        KyTreeExpansion::expandToBoundedDepth(&view);

        for (int level = 0; level < chain.size() - 1; ++level) {
            const bool expanded = view.isExpanded(chain.at(level)->index());
            QVERIFY2(expanded == (level < bound), qPrintable(QStringLiteral("level %1").arg(level)));
        }
        // A row without children is never marked open; a shallow parent is.
        QVERIFY(!view.isExpanded(chain.last()->index()));
        QVERIFY(view.isExpanded(model.index(1, 0)));
        QVERIFY(!view.isExpanded(model.index(0, 0, model.index(1, 0))));

        // Laid out: the rows of the opened levels have places, the deeper ones none.
        // A narrow indentation keeps the deepest opened row inside the column, so
        // that its place has a width.
        view.setIndentation(4);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.visualRect(chain.at(bound)->index()).isValid());
        QVERIFY(!view.visualRect(chain.at(bound + 1)->index()).isValid());
    }

    void reachableRowStopsAtTheBound_data()
    {
        QTest::addColumn<int>("level");      // of the row asked for, 0 at the top
        QTest::addColumn<int>("reachable");  // level of the row answered
        const int bound = KyTreeExpansion::MaxExpandedDepth;
        QTest::newRow("top") << 0 << 0;
        QTest::newRow("shallow") << 5 << 5;
        QTest::newRow("deepest one that can be opened") << bound << bound;
        QTest::newRow("one below") << bound + 1 << bound;
        QTest::newRow("far below") << bound + 150 << bound;
    }
    void reachableRowStopsAtTheBound()
    {
        QFETCH(int, level);
        QFETCH(int, reachable);
        QStandardItemModel model;
        const QList<QStandardItem*> chain = buildChain(model, KyTreeExpansion::MaxExpandedDepth + 200);
        const QModelIndex answer = KyTreeExpansion::reachableRow(chain.at(level)->index());
        QCOMPARE(answer, chain.at(reachable)->index());
        QVERIFY(depthOf(answer) <= KyTreeExpansion::MaxExpandedDepth + 1);
        QVERIFY(!KyTreeExpansion::reachableRow(QModelIndex()).isValid());
    }

    // Scrolling to a row far below the bound opens only the levels above the
    // reachable row.
    void scrollingToADeepRowOpensOnlyTheBound()
    {
        QStandardItemModel model;
        const QList<QStandardItem*> chain = buildChain(model, KyTreeExpansion::MaxExpandedDepth + 200);
        QTreeView view;
        view.setModel(&model);
        // A narrow indentation keeps the deepest opened row inside the column, so
        // that its place has a width.
        view.setIndentation(4);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.scrollTo(KyTreeExpansion::reachableRow(chain.last()->index()));
        const int bound = KyTreeExpansion::MaxExpandedDepth;
        QVERIFY(view.isExpanded(chain.at(bound - 1)->index()));
        QVERIFY(!view.isExpanded(chain.at(bound)->index()));
    }
};

MERIVON_TEST_MAIN(TestKyTreeExpansion)
#include "tst_kytreeexpansion.moc"
