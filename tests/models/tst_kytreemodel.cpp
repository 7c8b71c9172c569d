/*
 * Checks the node tree of KyTreeNode by itself and then the item model KyTreeModel built on it.
 * TextNode and TextModel are the smallest subclasses that work: one text in one column, shown for
 * the display role. The node tests cover row numbers, parent links, ownership and walks; the model
 * test makes edits through the model and compares its signals and indexes with the nodes. A shared
 * count of living nodes shows whether teardown frees them all.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "models/kytreemodel.h"
#include "models/kytreenode.h"

namespace {

// A node holding one text, as a subclass with its own storage would.
class TextNode : public KyTreeNode
{
public:
    explicit TextNode(const QString& text, KyTreeNode* parent = nullptr) : KyTreeNode(parent), m_text(text)
    {
        ++s_alive;
    }
    ~TextNode() override { --s_alive; }
    int columnCount() const override { return 1; }
    QVariant data(int column) const override { return column == 0 ? QVariant(m_text) : QVariant(); }
    bool setData(int column, const QVariant& value) override
    {
        if (column != 0)
            return false;
        m_text = value.toString();
        return true;
    }
    // Nodes alive at this moment: the constructor adds one and the destructor takes one away.
    static int s_alive;

private:
    QString m_text;
};
int TextNode::s_alive = 0;

// The using lines make the edit calls public here, so that a test can call them directly.
class TextModel : public KyTreeModel
{
public:
    TextModel() { setRootNode(new TextNode(QStringLiteral("root"))); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // An invalid index maps to the root node, but its column is -1, for which TextNode::data
        // gives an empty value; the root's text is not shown.
        return role == Qt::DisplayRole ? nodeForIndex(index)->data(index.column()) : QVariant();
    }
    using KyTreeModel::appendNode;
    using KyTreeModel::deleteNode;
    using KyTreeModel::insertNode;
    using KyTreeModel::takeNode;
};

QStringList texts(const KyTreeNode* node)
{
    QStringList list;
    for (const KyTreeNode* child : node->childNodes())
        list << child->data(0).toString();
    return list;
}

} // namespace

class TestKyTreeModel : public QObject
{
    Q_OBJECT
private slots:
    // The count is static and outlives a test. A check that fails leaves its test early and may
    // leave nodes behind, which would spoil the counts of the next one.
    void init() { TextNode::s_alive = 0; }

    void nodeKeepsRowsAndParents()
    {
        TextNode root(QStringLiteral("root"));
        auto* a = new TextNode(QStringLiteral("a"));
        auto* b = new TextNode(QStringLiteral("b"));
        auto* c = new TextNode(QStringLiteral("c"));
        root.appendChild(a);
        root.appendChild(c);
        root.insertChild(1, b);
        QCOMPARE(texts(&root), QStringList({ "a", "b", "c" }));
        QCOMPARE(a->row(), 0);
        QCOMPARE(b->row(), 1);
        QCOMPARE(c->row(), 2);
        QCOMPARE(b->parentNode(), &root);
        QCOMPARE(root.row(), 0);

        // Removing only detaches: the node lives on without a parent and belongs to the caller,
        // who deletes it below. A second removal finds no such child and answers false.
        QVERIFY(root.removeChild(a));
        QVERIFY(!root.removeChild(a));
        QCOMPARE(a->parentNode(), nullptr);
        QCOMPARE(b->row(), 0);
        QCOMPARE(c->row(), 1);
        delete a;

        QCOMPARE(root.takeChild(5), nullptr);
        QCOMPARE(root.takeChild(-1), nullptr);
        // Taking by row hands the node over as well. It is not deleted here because it goes back
        // under the root, which frees its children when it is destroyed.
        KyTreeNode* taken = root.takeChild(0);
        QCOMPARE(taken, b);
        QCOMPARE(c->row(), 0);
        root.insertChild(99, taken); // clamped to the end
        QCOMPARE(texts(&root), QStringList({ "c", "b" }));
        QCOMPARE(b->row(), 1);
        QCOMPARE(root.childNode(2), nullptr);
        QCOMPARE(root.childNode(-1), nullptr);

        QVERIFY(root.isAncestorOf(b));
        QVERIFY(!b->isAncestorOf(&root));
        QCOMPARE(b->depth(), 1);
        QVERIFY(b->setData(0, QStringLiteral("B")));
        QVERIFY(!b->setData(1, QStringLiteral("x")));
        QCOMPARE(b->data(0).toString(), QStringLiteral("B"));
        QVERIFY(!b->data(1).isValid());
    }

    void walkIsInDisplayOrderAndCanStop()
    {
        TextNode root(QStringLiteral("root"));
        auto* a = new TextNode(QStringLiteral("a"));
        auto* a1 = new TextNode(QStringLiteral("a1"));
        auto* a11 = new TextNode(QStringLiteral("a11"));
        auto* a2 = new TextNode(QStringLiteral("a2"));
        auto* b = new TextNode(QStringLiteral("b"));
        root.appendChild(a);
        a->appendChild(a1);
        a1->appendChild(a11);
        a->appendChild(a2);
        root.appendChild(b);
        QStringList seen;
        QVERIFY(root.forEachDescendant([&](KyTreeNode* node) {
            seen << node->data(0).toString();
            return true;
        }));
        QCOMPARE(seen, QStringList({ "a", "a1", "a11", "a2", "b" }));
        seen.clear();
        // Answering false ends the whole walk, not just the branch: after a11 neither a2 nor b is
        // seen, and the walk itself returns false.
        QVERIFY(!root.forEachDescendant([&](KyTreeNode* node) {
            seen << node->data(0).toString();
            return node != a11;
        }));
        QCOMPARE(seen, QStringList({ "a", "a1", "a11" }));
    }

    // Teardown and walks of a very deep chain must not use the call stack.
    void deepChainIsWalkedAndDestroyed()
    {
        const int depth = 200000;
        {
            // The root lives in its own block so that the chain is destroyed at the closing brace,
            // before the last count is checked.
            TextNode root(QStringLiteral("root"));
            // Each new node goes under the one before it, so the tip ends 200000 levels below the
            // root, whose own depth is 0.
            KyTreeNode* tip = &root;
            for (int i = 0; i < depth; ++i) {
                auto* node = new TextNode(QString::number(i));
                tip->appendChild(node);
                tip = node;
            }
            QCOMPARE(TextNode::s_alive, depth + 1);
            QCOMPARE(tip->depth(), depth);
            int visited = 0;
            root.forEachDescendant([&](KyTreeNode*) {
                ++visited;
                return true;
            });
            QCOMPARE(visited, depth);
        }
        QCOMPARE(TextNode::s_alive, 0);
    }

    void modelAnnouncesEdits()
    {
        TextModel model;
        // Attached before the first edit, the tester checks the model at each change it signals
        // and reports a broken rule as a failure of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto* a = new TextNode(QStringLiteral("a"));
        auto* b = new TextNode(QStringLiteral("b"));
        auto* c = new TextNode(QStringLiteral("c"));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.appendNode(model.rootNode(), a);
        model.appendNode(a, c);
        // Put in at row 0, b pushes c to row 1. The third signal must therefore name a as the
        // parent and 0 as the first row.
        model.insertNode(a, 0, b);
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(inserted.at(2).at(0).value<QModelIndex>(), model.indexForNode(a));
        QCOMPARE(inserted.at(2).at(1).toInt(), 0);

        QCOMPARE(model.rowCount(), 1);
        const QModelIndex ai = model.index(0, 0);
        QCOMPARE(model.nodeForIndex(ai), a);
        QCOMPARE(model.rowCount(ai), 2);
        QVERIFY(!model.index(0, 1).isValid());
        QCOMPARE(model.columnCount(), 1);
        const QModelIndex ci = model.index(1, 0, ai);
        QCOMPARE(ci.data().toString(), QStringLiteral("c"));
        QCOMPARE(model.parent(ci), ai);
        QCOMPARE(model.parent(ai), QModelIndex());
        QCOMPARE(model.indexForNode(c), ci);
        // The root has no index of its own; the invalid index stands for it in both directions.
        QVERIFY(!model.indexForNode(model.rootNode()).isValid());
        QVERIFY(!model.index(2, 0, ai).isValid());
        QCOMPARE(model.nodeForIndex(QModelIndex()), model.rootNode());

        // After this c moves up to row 0, so the index ci is out of date and c is looked up
        // afresh. The index ai still holds, as a has not moved.
        KyTreeNode* taken = model.takeNode(b);
        QCOMPARE(taken, b);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(model.rowCount(ai), 1);
        QCOMPARE(model.index(0, 0, ai).data().toString(), QStringLiteral("c"));
        // The root cannot be taken out of the model.
        QCOMPARE(model.takeNode(model.rootNode()), nullptr);
        delete taken;

        model.deleteNode(a);
        QCOMPARE(model.rowCount(), 0);
        // Four nodes were made: the root, a, b and c. The test deleted b itself, and deleting a
        // took its child c along, which leaves one.
        QCOMPARE(TextNode::s_alive, 1); // the root
    }
};

QTEST_MAIN(TestKyTreeModel)
#include "tst_kytreemodel.moc"
