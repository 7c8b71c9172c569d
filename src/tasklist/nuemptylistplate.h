#ifndef NUEMPTYLISTPLATE_H
#define NUEMPTYLISTPLATE_H

#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// The plate painted over an empty list: a dark rounded plate with a disc that holds a check
// mark, an exclamation mark when the list could not be read, or a magnifier while a search's
// rows are still to come, beside a title and a text.
class NuEmptyListPlate
{
public:
    enum Mark { Done, Failure, Searching };
    // Where the plate lies in a viewport of the given size: it grows with its text, so that
    // no line is cut off.
    static QRect placeIn(const QSize& viewport, const QString& text);
    static void paint(QPainter& painter, const QRect& plate, const QString& title, const QString& text,
                      Mark mark);
};

#endif // NUEMPTYLISTPLATE_H
