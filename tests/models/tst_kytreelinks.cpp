/*
 * Checks how KyTreeLinks turns flat pairs of uid and parent into a tree that is walked in display
 * order. The helpers feed it rows written as "uid>parent" and turn a visit back into indented
 * text, so a test compares two short lists. The cases cover sibling order, a missing parent, loops
 * of parents, a repeated uid and a very deep chain, all in memory.
 */
#include <QTest>

#include "models/kytreelinks.h"

namespace {

// Links as "uid>parent" ("uid>" for a top-level row), in sibling order.
KyTreeLinks linksOf(const QStringList& rows)
{
    KyTreeLinks links;
    for (const QString& row : rows)
        links.addRow(row.section(QLatin1Char('>'), 0, 0), row.section(QLatin1Char('>'), 1));
    return links;
}

// The visit as indented uids, two spaces per level.
QStringList outline(const KyTreeLinks& links, const QString& start = QString())
{
    QStringList lines;
    links.visit(start, [&](int row, int, int depth) {
        lines << QString(depth * 2, QLatin1Char(' ')) + links.uid(row);
        return true;
    });
    return lines;
}

} // namespace

class TestKyTreeLinks : public QObject
{
    Q_OBJECT
private slots:
    void visitsInDisplayOrder()
    {
        const KyTreeLinks links = linksOf({ "b>", "a>", "b2>b", "b1>b", "b11>b1", "orphan>missing", ">b" });
        // Siblings keep the order they were added in, so b stands before a. The row orphan names a
        // parent that is not there: it counts as a row, but the visit does not reach it.
        QCOMPARE(outline(links), QStringList({ "b", "  b2", "  b1", "    b11", "a" }));
        // The start row itself is left out and depth counts from it, so b11 has no indent here.
        QCOMPARE(outline(links, QStringLiteral("b1")), QStringList({ "b11" }));
        QCOMPARE(links.rowCount(), 6); // the row without a uid is kept out
        QVERIFY(links.cycleBreaks().isEmpty());

        // Parent rows as the visitor sees them; answering false keeps it above the children.
        QStringList pairs;
        links.visit(QString(), [&](int row, int parentRow, int) {
            pairs << links.uid(row) + QLatin1Char('<') + (parentRow < 0 ? QString() : links.uid(parentRow));
            return links.uid(row) != QLatin1String("b1");
        });
        QCOMPARE(pairs, QStringList({ "b<", "b2<b", "b1<b", "a<" }));
    }

    void cutsEachCycleAboveItsLowestUid_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("cuts");
        QTest::newRow("two") << QStringList({ "y>x", "x>y" }) << QStringList({ "x", "  y" }) << QStringList({ "x" });
        // Here a hangs under c, c under b and b under a. Cut above a, the loop leaves b and d as
        // children of a, and c below b.
        QTest::newRow("three, lowest in the middle")
            << QStringList({ "c>b", "a>c", "b>a", "d>a" }) << QStringList({ "a", "  b", "    c", "  d" })
            << QStringList({ "a" });
        QTest::newRow("own parent") << QStringList({ "s>s", "t>s" }) << QStringList({ "s", "  t" })
                                    << QStringList({ "s" });
        QTest::newRow("tail into a cycle")
            << QStringList({ "tail>q", "q>r", "r>q", "top>" }) << QStringList({ "q", "  tail", "  r", "top" })
            << QStringList({ "q" });
        // The cuts come in row order, m before k, not sorted by uid.
        QTest::newRow("two cycles") << QStringList({ "m>n", "n>m", "k>l", "l>k" })
                                    << QStringList({ "m", "  n", "k", "  l" }) << QStringList({ "m", "k" });
        // Plain text order: upper case sorts before lower case.
        QTest::newRow("text order") << QStringList({ "b>B", "B>b" }) << QStringList({ "B", "  b" })
                                    << QStringList({ "B" });
    }

    void cutsEachCycleAboveItsLowestUid()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, cuts);
        const KyTreeLinks links = linksOf(rows);
        QCOMPARE(outline(links), expected);
        QCOMPARE(links.cycleBreaks(), cuts);
        // A cut must show in parentUid too, not only in the visit.
        for (int row = 0; row < links.rowCount(); ++row) {
            if (cuts.contains(links.uid(row)))
                QCOMPARE(links.parentUid(row), QString());
        }
    }

    void repeatedUidShowsOnce()
    {
        // The first row decides the place: x stays under a, and its second row adds nothing under
        // b.
        const KyTreeLinks links = linksOf({ "a>", "b>", "x>a", "x>b" });
        QCOMPARE(outline(links), QStringList({ "a", "  x", "b" }));
    }

    // Depth is no limit: neither the cycle search nor the visit recurse.
    void deepChain()
    {
        const int depth = 200000;
        KyTreeLinks links;
        // Row 0 names the last row as its parent, which closes the chain into one loop of 200000
        // rows. The zero padding makes text order follow number order.
        for (int i = 0; i < depth; ++i)
            links.addRow(QStringLiteral("n%1").arg(i, 6, 10, QLatin1Char('0')),
                         i == 0 ? QStringLiteral("n%1").arg(depth - 1, 6, 10, QLatin1Char('0'))
                                : QStringLiteral("n%1").arg(i - 1, 6, 10, QLatin1Char('0')));
        QCOMPARE(links.cycleBreaks(), QStringList({ "n000000" }));
        int visited = 0;
        int deepest = -1;
        links.visit(QString(), [&](int, int, int level) {
            ++visited;
            deepest = qMax(deepest, level);
            return true;
        });
        QCOMPARE(visited, depth);
        // Top-level rows have depth 0, so the last of 200000 nested rows is at 199999.
        QCOMPARE(deepest, depth - 1);
    }
};

QTEST_APPLESS_MAIN(TestKyTreeLinks)
#include "tst_kytreelinks.moc"
