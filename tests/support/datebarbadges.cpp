/*
 * Finds a badge's number by drawing the tags for 0 to 999 in turn and comparing each with the
 * segment's icon. Waiting for the bar's counting is a separate step, which the plain reading of
 * the shown number leaves out.
 */
#include "datebarbadges.h"

#include "tasklist/nutaskdatebar.h"
#include "widgets/kysegmentcontrolbase.h"
#include "widgets/kytaglabel.h"

#include <QIcon>
#include <QImage>
#include <QtTest/QtTest>

int DateBarBadges::number(const KySegmentControlBase* bar, int segment)
{
    if (!waitForCounts(bar))
        return -1;
    return shownNumber(bar, segment);
}

int DateBarBadges::shownNumber(const KySegmentControlBase* bar, int segment)
{
    const QIcon icon = bar->segmentIcon(segment);
    const QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        return -1;
    const QImage shown = icon.pixmap(sizes.first()).toImage();
    KyTagLabel label;
    // Images must match exactly, so this style has to be the one the bar's badges are drawn with.
    label.setLabelStyle(2);
    for (int number = 0; number < 1000; ++number) {
        if (label.composeNumberTag(number, 0).toImage() == shown)
            return number;
    }
    return -1;
}

bool DateBarBadges::waitForCounts(const KySegmentControlBase* bar)
{
    // Starts at the control itself and climbs its parents; without a date bar it fails at once.
    for (const QObject* up = bar; up; up = up->parent()) {
        if (const auto* dateBar = qobject_cast<const NuTaskDateBar*>(up))
            return waitForCounts(dateBar);
    }
    return false;
}

bool DateBarBadges::waitForCounts(const NuTaskDateBar* bar)
{
    return QTest::qWaitFor([bar] { return !bar->isCounting(); }, 20000);
}
