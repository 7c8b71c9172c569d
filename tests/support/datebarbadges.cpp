#include "datebarbadges.h"

#include "widgets/kysegmentcontrolbase.h"
#include "widgets/kytaglabel.h"

#include <QIcon>
#include <QImage>

int DateBarBadges::number(const KySegmentControlBase* bar, int segment)
{
    const QIcon icon = bar->segmentIcon(segment);
    const QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        return -1;
    const QImage shown = icon.pixmap(sizes.first()).toImage();
    KyTagLabel label;
    label.setLabelStyle(2);
    for (int number = 0; number < 1000; ++number) {
        if (label.composeNumberTag(number, 0).toImage() == shown)
            return number;
    }
    return -1;
}
