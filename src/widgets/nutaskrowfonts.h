#ifndef NUTASKROWFONTS_H
#define NUTASKROWFONTS_H

#include <QFont>
#include <QString>
#include <QStringList>

// The fonts of a task row, painted by the row delegate and used by the row editor
// over it, so that the text keeps its place when the editor opens.
class NuTaskRowFonts
{
public:
    // The font of one area of the row: 1 the title, 2 the project and dates, 3 the
    // contexts, 4 the note, 5 the summaries beside the fields.
    static QFont fontForArea(int area);

    // A font of the named family with installed families behind it for systems that lack it.
    static QFont namedFont(const QString& family, int pointSize, int weight = QFont::Normal);
    // The same for the row's own drawing, whose geometry counts one point as one pixel
    // (the 72 dpi of the platform the layout was drawn for).
    static QFont rowFont(const QString& family, int size, int weight = QFont::Normal);
};

#endif // NUTASKROWFONTS_H
