#ifndef KYINK_H
#define KYINK_H

#include <QColor>

class QPalette;
class QPixmap;

// Colours of text and icons on grounds the program paints itself (a fixed colour or
// picture). The desktop's palette knows nothing of those grounds: a dark theme's light
// text vanishes on a fixed light one. Contrast is measured as WCAG 2 does.
class KyInk
{
public:
    // What text needs against its ground; icons and other marks need less.
    static constexpr double TextContrast = 4.5;
    static constexpr double MarkContrast = 3.0;

    // Relative luminance, 0 (black) to 1 (white); alpha is not counted.
    static double luminance(const QColor& colour);
    // From 1 (the same luminance) to 21 (black on white).
    static double contrast(const QColor& a, const QColor& b);
    static bool isDark(const QColor& ground);

    // Black or white, whichever reads better on the ground.
    static QColor on(const QColor& ground);
    // The preferred colour where it reads on the ground; otherwise it is moved toward
    // black or white just far enough to read, so that it keeps its hue where it can.
    static QColor readable(const QColor& preferred, const QColor& ground, double minimum = TextContrast);
    // The ink of the ground, greyed toward it: a control that takes no clicks.
    static QColor greyed(const QColor& ground);

    // The text roles of every colour group for widgets drawn on the ground: text,
    // window text, button text and placeholder in its ink, disabled text greyed. The
    // other roles stay as they are.
    static void setTextRoles(QPalette* palette, const QColor& ground);

    // A picture drawn in one colour, as drawn where that colour reads on the ground,
    // otherwise in the ink (the palette's text colour, for a ground that follows it): every
    // pixel takes the ink and keeps its alpha.
    static QPixmap pictureOn(const QPixmap& picture, const QColor& ground, const QColor& ink);
};

#endif // KYINK_H
