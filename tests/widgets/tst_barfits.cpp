// TEST_FONTS: second
// TEST_SCALES: 1.5
// The bars above and below the task list at any width they may be given, at any
// screen scale and in another font: the date bar's figures stay clear of their
// badges and tags, the reschedule bar's labels clear of their menu arrows.
#include "testenvironment.h"
#include "tasklist/reschedulebar.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kyfontfallback.h"
#include "widgets/kysegmentcontrol.h"
#include "widgets/kytaglabel.h"

#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>
#include <QtTest/QtTest>

namespace {

bool isWhite(const QColor& colour)
{
    return colour.red() > 225 && colour.green() > 225 && colour.blue() > 225;
}

// The pixel of a grabbed image (device pixels) at a point in widget pixels.
QColor pixelAt(const QImage& image, const QPointF& point)
{
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(QPoint(int(point.x() * ratio), int(point.y() * ratio)));
}

// White pixels of the image in an area given in widget pixels.
int whitePixels(const QImage& image, const QRect& area)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect device = QRect(QPoint(int(area.left() * ratio), int(area.top() * ratio)),
                               QPoint(int((area.right() + 1) * ratio) - 1, int((area.bottom() + 1) * ratio) - 1))
                             .intersected(image.rect());
    int white = 0;
    for (int y = device.top(); y <= device.bottom(); ++y)
        for (int x = device.left(); x <= device.right(); ++x)
            white += isWhite(image.pixelColor(x, y));
    return white;
}

// Pixels clearly lighter than the date bar's ground (its brightest is grey 117), in
// widget pixels: a word's anti-aliased ink counts where pure white would miss it.
int litPixels(const QImage& image, const QRect& area)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect device = QRect(QPoint(int(area.left() * ratio), int(area.top() * ratio)),
                               QPoint(int((area.right() + 1) * ratio) - 1, int((area.bottom() + 1) * ratio) - 1))
                             .intersected(image.rect());
    int lit = 0;
    for (int y = device.top(); y <= device.bottom(); ++y)
        for (int x = device.left(); x <= device.right(); ++x)
            lit += qGray(image.pixel(x, y)) > 170;
    return int(lit / (ratio * ratio));
}

// Pixels clearly darker than the light segments (label ink, arrows) in an area in widget pixels.
int darkPixels(const QImage& image, const QRect& area)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect device = QRect(QPoint(int(area.left() * ratio), int(area.top() * ratio)),
                               QPoint(int((area.right() + 1) * ratio) - 1, int((area.bottom() + 1) * ratio) - 1))
                             .intersected(image.rect());
    int dark = 0;
    for (int y = device.top(); y <= device.bottom(); ++y)
        for (int x = device.left(); x <= device.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 110;
    return dark;
}

enum Width { Full, Between, Least, BelowLeast };

// The review lists' long date bar: Everything, month, week, Overdue, Upcoming, six
// days (today the second), Someday; month, week and days carry count badges.
struct LongDateBar
{
    KyDateSegmentControl control;
    QPixmap badges[3];
    LongDateBar()
    {
        control.setSelectionBehavior(KyDateSegmentControl::SelectOne);
        control.setIconSize(QSize(30, 10));
        control.setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        KyTagLabel tagLabel;
        tagLabel.setLabelStyle(2);
        const int counts[3] = { 3, 28, 127 };
        for (int i = 0; i < 3; ++i)
            badges[i] = tagLabel.composeNumberTag(counts[i], 0);
        const QStringList tags{ QStringLiteral("Everything"), QStringLiteral("Month"), QStringLiteral("Week"),
                                QStringLiteral("Overdue"), QStringLiteral("Upcoming"), QStringLiteral("Mon"),
                                QStringLiteral("Today"), QStringLiteral("Wed"), QStringLiteral("Thu"),
                                QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Someday") };
        const QStringList numbers{ QString(), QStringLiteral("12"), QStringLiteral("51"), QString(), QString(),
                                   QStringLiteral("28"), QStringLiteral("29"), QStringLiteral("30"),
                                   QStringLiteral("31"), QStringLiteral("01"), QStringLiteral("02"), QString() };
        control.setCount(tags.size());
        for (int i = 0; i < tags.size(); ++i) {
            control.setSegmentTag(i, tags.at(i));
            control.setSegmentText(i, numbers.at(i));
            if (!numbers.at(i).isEmpty())
                control.setSegmentIcon(i, QIcon(badges[i % 3]));
        }
        control.setTodaySegment(6);
    }
    int widthFor(Width width) const
    {
        const int full = control.sizeHint().width();
        const int least = control.minimumSizeHint().width();
        switch (width) {
        case Full: return full;
        case Between: return (full + least) / 2;
        case Least: return least;
        default: return least * 9 / 10;
        }
    }
};

} // namespace

class TestBarFits : public QObject
{
    Q_OBJECT

private slots:
    void dateBarFiguresStayClearOfBadgesAndTags_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("full") << int(Full);
        QTest::newRow("between") << int(Between);
        QTest::newRow("least") << int(Least);
        QTest::newRow("below least") << int(BelowLeast);
    }
    void dateBarFiguresStayClearOfBadgesAndTags()
    {
        QFETCH(int, width);
        LongDateBar bar;
        KyDateSegmentControl& control = bar.control;
        QVERIFY(control.minimumSizeHint().width() < control.sizeHint().width());
        control.resize(bar.widthFor(Width(width)), control.sizeHint().height());
        const QImage image = control.grab().toImage();
        const bool readable = width != BelowLeast;

        for (int i = 0; i < control.count(); ++i) {
            const QRect rect = control.segmentRect(i);
            const QString label = QStringLiteral("segment %1 (%2)").arg(i).arg(control.segmentTag(i));
            QVERIFY2(rect.left() >= 0 && rect.right() < control.width(), qPrintable(label));
            if (readable)
                QVERIFY2(rect.width() >= control.segmentMinimumWidth(i), qPrintable(label));
            // The upward word is painted in its strip along the left edge: at least as many
            // lit pixels as the word's ink runs long in the font it is painted in (a short
            // word in a light face has few pure white ones).
            if (readable) {
                const QString tag = control.segmentTag(i);
                const QFont tagFont = kyFallbackPixelFont(QStringLiteral("Helvetica Neue"),
                                                          control.segmentText(i).isEmpty() ? 12 : 14, QFont::Light);
                const int inkLength = QFontMetrics(tagFont, &control).tightBoundingRect(tag).width();
                const int lit = litPixels(image, QRect(rect.left() + 2, 2, 18, rect.height() - 12));
                QVERIFY2(inkLength > 0 && lit >= inkLength,
                         qPrintable(label + QStringLiteral(": %1 lit pixels for %2 of ink").arg(lit).arg(inkLength)));
            }

            const QString text = control.segmentText(i);
            if (text.isEmpty())
                continue;
            const QIcon icon = control.segmentIcon(i);
            const QSize badgeSize = KyDateSegmentControl::badgeSize(icon);
            QVERIFY2(badgeSize.width() <= 28 && badgeSize.height() <= 14, qPrintable(label));
            const QRect badge(rect.right() - badgeSize.width() - 3, 4, badgeSize.width(), badgeSize.height());

            // The figure in the font it is painted in: right of the tag's strip and ending
            // before the badge.
            const QRect room = KyDateSegmentControl::numberRoomBesideBadge(rect);
            const QFont font = KyDateSegmentControl::fittedNumberFont(text, room.width(), true);
            const QFontMetrics metrics(font, &control);
            const QRect ink = metrics.tightBoundingRect(text).translated(room.left(), 2 + metrics.ascent());
            if (readable) {
                QVERIFY2(ink.left() >= rect.left() + 18, qPrintable(label));
                QVERIFY2(ink.right() < badge.left(), qPrintable(label + QStringLiteral(": figure to %1, badge from %2")
                                                                   .arg(ink.right()).arg(badge.left())));
                QVERIFY2(whitePixels(image, ink) > 10, qPrintable(label + QStringLiteral(": no figure")));
            }
            // Below the badge, its columns are never the figure's.
            QCOMPARE(whitePixels(image, QRect(QPoint(room.right() + 1, 20), QPoint(rect.right() - 1, rect.height() - 12))),
                     0);

            // The badge has its own size in widget pixels on a scaled screen too: its fill
            // where the picture has it, and the bar's ground just left of it.
            const QPixmap picture = bar.badges[i % 3];
            const QColor fill = picture.toImage().pixelColor(2, picture.height() / 2);
            const QColor shown = pixelAt(image, QPointF(badge.left() + 2.5, badge.top() + badgeSize.height() / 2.0));
            QVERIFY2(qAbs(shown.red() - fill.red()) + qAbs(shown.green() - fill.green())
                             + qAbs(shown.blue() - fill.blue()) < 60,
                     qPrintable(label + QStringLiteral(": badge fill %1, shown %2").arg(fill.name(), shown.name())));
            const QColor beside = pixelAt(image, QPointF(badge.left() - 4.5, badge.top() + badgeSize.height() / 2.0));
            QVERIFY2(qAbs(beside.red() - fill.red()) + qAbs(beside.green() - fill.green())
                             + qAbs(beside.blue() - fill.blue()) >= 60,
                     qPrintable(label + QStringLiteral(": the badge reaches left of its place")));
        }
    }

    void dateBarMinimumHoldsEveryFigure()
    {
        // The least width is what the segments' least widths add up to, and at that width
        // a layout hands each segment at least its own.
        LongDateBar bar;
        int least = 0;
        for (int i = 0; i < bar.control.count(); ++i) {
            least += bar.control.segmentMinimumWidth(i);
            QVERIFY(bar.control.segmentMinimumWidth(i) <= bar.control.segmentSizeHint(i).width());
            if (bar.control.segmentText(i).isEmpty())
                QCOMPARE(bar.control.segmentMinimumWidth(i), bar.control.segmentSizeHint(i).width());
        }
        QCOMPARE(bar.control.minimumSizeHint().width(), least);
        QCOMPARE(bar.control.minimumSizeHint().height(), bar.control.sizeHint().height());
    }

    void rescheduleLabelsStayClearOfArrows_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("hourMenus");
        for (int percent : { 100, 80, 60 }) {
            QTest::addRow("%d%%, hour menus", percent) << percent << true;
            QTest::addRow("%d%%, date menus only", percent) << percent << false;
        }
    }
    void rescheduleLabelsStayClearOfArrows()
    {
        QFETCH(int, percent);
        QFETCH(bool, hourMenus);
        RescheduleBar bar;
        bar.setWeekdayTexts(QStringLiteral("Wednesday"), QStringLiteral("Thursday"));
        // A segment with a menu draws its arrow; what the menu offers does not matter here.
        bar.renewMenus(hourMenus, [](int) { return new QMenu; });
        KySegmentControl* control = bar.segmentControl();
        // The bar is given its width as the task pane gives it, and shown: its layout
        // then hands the control what it has, as in the window.
        const int width = qMax(control->sizeHint().width() * percent / 100, control->minimumWidth());
        bar.resize(width, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(control->width(), width);
        const QImage image = control->grab().toImage();

        for (int i = 0; i < control->count(); ++i) {
            const QRect rect = control->segmentRect(i);
            const QString text = control->segmentText(i);
            const bool menu = control->segmentMenu(i) != nullptr;
            QCOMPARE(menu, (hourMenus && i <= 3) || (i >= 4 && i <= 6));
            const int arrowRoom = menu ? 10 : 0;
            const QFontMetrics metrics(KySegmentControl::segmentFont(false), control);
            const int room = KySegmentControl::labelRoom(rect.width(), arrowRoom);
            const QString shown = metrics.elidedText(text, Qt::ElideRight, room);
            if (percent == 100)
                QCOMPARE(shown, text);
            QCOMPARE(control->isSegmentTextElided(i), shown != text);

            // The label, centred left of the arrow, ends before the arrow's first column.
            const QRect labelRect = rect.adjusted(0, 0, -arrowRoom, 0);
            const int inkRight = labelRect.left() + (labelRect.width() + metrics.horizontalAdvance(shown)) / 2;
            if (menu)
                QVERIFY2(inkRight < rect.right() + 1 - 10,
                         qPrintable(QStringLiteral("%1: label to %2, arrow from %3").arg(text).arg(inkRight).arg(rect.right() - 9)));
            // Above and below the arrow, its columns hold no letters.
            const int middle = rect.height() / 2;
            const int right = rect.right() + 1;
            for (const QRect& band : { QRect(QPoint(right - 11, middle - 7), QPoint(right - 5, middle - 4)),
                                       QRect(QPoint(right - 11, middle + 4), QPoint(right - 5, middle + 7)) })
                QVERIFY2(!menu || darkPixels(image, band) == 0, qPrintable(text));

            // An elided label shows whole as the segment's tool tip.
            if (shown != text) {
                QHelpEvent help(QEvent::ToolTip, rect.center(), control->mapToGlobal(rect.center()));
                QCoreApplication::sendEvent(control, &help);
                QTRY_COMPARE(QToolTip::text(), text);
                QToolTip::hideText();
            }
        }
    }
};

MERIVON_TEST_MAIN(TestBarFits)

#include "tst_barfits.moc"
