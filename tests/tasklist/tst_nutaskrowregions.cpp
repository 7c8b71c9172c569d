/*
 * Checks which part of a task row a point falls on, using plain rectangles and points. The regions
 * test adds each offset to the corner of one indented row and compares the answer of regionAt with
 * the expected region; many of its rows sit on a first or last pixel, where a shifted bound shows.
 * The second test gives inCompletionColumn absolute positions instead, since that column does not
 * follow the indentation.
 */
#include "tasklist/nutaskrowregions.h"

#include <QtTest/QtTest>

// Lets QVariant carry a Region, which the data column and QFETCH below need.
Q_DECLARE_METATYPE(NuTaskRowRegions::Region)

// A row 600 wide and 60 high, indented by 14 (a sub-task): left edge 14, top 100.
class TestNuTaskRowRegions : public QObject
{
    Q_OBJECT

    static QRect row() { return QRect(14, 100, 600, 60); }

private slots:
    void regions_data()
    {
        using R = NuTaskRowRegions;
        QTest::addColumn<QPoint>("offset"); // from the row's top-left corner
        QTest::addColumn<int>("flagged");
        QTest::addColumn<R::Region>("region");
        const int w = 600;
        const int h = 60;
        QTest::newRow("completion box, first pixel") << QPoint(13, 10) << 0 << R::CompletionBox;
        QTest::newRow("completion box, last pixel") << QPoint(32, 27) << 0 << R::CompletionBox;
        QTest::newRow("between box and dots is the left column") << QPoint(20, 28) << 0 << R::LeftColumn;
        QTest::newRow("priority dots") << QPoint(17, 29) << 0 << R::PriorityDots;
        QTest::newRow("priority dots, last pixel") << QPoint(32, 42) << 0 << R::PriorityDots;
        QTest::newRow("left of the dots") << QPoint(16, 35) << 0 << R::LeftColumn;
        QTest::newRow("type box, Action") << QPoint(12, h - 16) << 0 << R::TypeAction;
        QTest::newRow("type box, Action end") << QPoint(19, h - 3) << 0 << R::TypeAction;
        // One pixel, x 20, separates Action (up to 19) from Information (from 21), while
        // Information and Decision touch at 26 and 27.
        QTest::newRow("type box, the gap") << QPoint(20, h - 10) << 0 << R::TypeGap;
        QTest::newRow("type box, Information") << QPoint(21, h - 10) << 0 << R::TypeInformation;
        QTest::newRow("type box, Information end") << QPoint(26, h - 10) << 0 << R::TypeInformation;
        QTest::newRow("type box, Decision") << QPoint(27, h - 10) << 0 << R::TypeDecision;
        QTest::newRow("type box, Decision end") << QPoint(34, h - 10) << 0 << R::TypeDecision;
        QTest::newRow("right of the type box") << QPoint(35, h - 10) << 0 << R::Free;
        QTest::newRow("below the type box") << QPoint(20, h - 1) << 0 << R::LeftColumn;
        QTest::newRow("flag of a flagged task, low") << QPoint(w - 39, 24) << 1 << R::FlaggedRibbon;
        QTest::newRow("flag of a flagged task, right") << QPoint(w - 18, 3) << 1 << R::FlaggedRibbon;
        // The flag value decides how far the ribbon reaches: at w - 39 a flagged task still
        // answers at y 24, an unflagged one ends after y 12, and a negative value gives none.
        QTest::newRow("flag place of an unflagged task") << QPoint(w - 39, 12) << 0 << R::UnflaggedRibbon;
        QTest::newRow("below the unflagged place") << QPoint(w - 39, 13) << 0 << R::Free;
        QTest::newRow("negative flag has no ribbon") << QPoint(w - 39, 5) << -1 << R::Free;
        QTest::newRow("project name") << QPoint(w - 155, 3) << 0 << R::ProjectName;
        QTest::newRow("project name, last pixel") << QPoint(w - 46, 20) << 0 << R::ProjectName;
        QTest::newRow("left of the project name") << QPoint(w - 156, 10) << 0 << R::Free;
        QTest::newRow("left column top") << QPoint(9, 0) << 0 << R::LeftColumn;
        // Offset -14 is absolute x 0, left of the row itself, and still counts as border rather
        // than as a miss.
        QTest::newRow("indentation") << QPoint(-14, 30) << 0 << R::BorderLeft;
        QTest::newRow("left border") << QPoint(8, 30) << 0 << R::BorderLeft;
        QTest::newRow("right border") << QPoint(w - 7, 30) << 0 << R::BorderRight;
        // QRect::right() is left + width - 1, here 613, while this offset gives x 614; the border
        // takes in one pixel past the rectangle.
        QTest::newRow("right border, last pixel") << QPoint(w, 30) << 0 << R::BorderRight;
        QTest::newRow("free area") << QPoint(300, 30) << 0 << R::Free;
    }

    void regions()
    {
        QFETCH(QPoint, offset);
        QFETCH(int, flagged);
        QFETCH(NuTaskRowRegions::Region, region);
        QCOMPARE(NuTaskRowRegions::regionAt(row(), row().topLeft() + offset, flagged), region);
    }

    void completionColumnIgnoresIndentation_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<bool>("inside");
        // The row begins at x 14, yet x 9 is inside: the column stays at 9 to 32, while y must lie
        // within the row, 100 to 159.
        QTest::newRow("x 9") << QPoint(9, 130) << true;
        QTest::newRow("x 32") << QPoint(32, 100) << true;
        QTest::newRow("x 33") << QPoint(33, 130) << false;
        QTest::newRow("x 8") << QPoint(8, 130) << false;
        QTest::newRow("below the row") << QPoint(20, 160) << false;
    }

    void completionColumnIgnoresIndentation()
    {
        QFETCH(QPoint, pos);
        QFETCH(bool, inside);
        QCOMPARE(NuTaskRowRegions::inCompletionColumn(row(), pos), inside);
    }
};

// No application object is created, so tests added here must do without widgets.
QTEST_APPLESS_MAIN(TestNuTaskRowRegions)
#include "tst_nutaskrowregions.moc"
