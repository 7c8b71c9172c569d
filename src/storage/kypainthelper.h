#ifndef KYPAINTHELPER_H
#define KYPAINTHELPER_H

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// Painting shared by the task list rows and the bars above it.
class KyPaintHelper
{
public:
    // Context pills: scale is 1 on screen, 4 in print. drawPill leaves the
    // painter's pen, brush and font changed; callers save and restore around a row.
    static QSize drawPill(QPainter* painter, const QFont& font, QRect rect, const QString& roleLetter,
                          const QString& name, bool highlighted, bool selected, int scale = 1);
    static QSize pillSizeHint(const QFont& font, QRect rect, const QString& roleLetter,
                              const QString& name, int scale = 1);

    // The grey gradient ground with its dark bottom line under the bars above the task list.
    static void drawBarGround(QPainter* painter, QRect rect);
};

#endif // KYPAINTHELPER_H
