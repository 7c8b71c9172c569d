#ifndef KYTAGLABEL_H
#define KYTAGLABEL_H

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QWidget>

// A badge factory, never shown: turns a number into a small rounded badge
// picture, optionally with a coloured dot at its left end.
class KyTagLabel : public QWidget
{
    Q_OBJECT
public:
    explicit KyTagLabel(QWidget* parent = nullptr);

    void setBaseColor(const QColor& top, const QColor& middle, const QColor& bottom);
    void setLabelColor(const QColor& colour);
    void setLabelStyle(int style);
    QRect labelRectForCurrentStyle() const;
    // The style's rectangle widened (and heightened) so the number's text fits whole.
    QRect badgeRectForNumber(int number) const;
    QFont labelFont() const;
    // marker 1 adds a yellow dot, any larger value a red one.
    QPixmap composeNumberTag(int number, int marker) const;

private:
    QColor m_topColor;
    QColor m_middleColor;
    QColor m_bottomColor;
    int m_labelStyle = 0;
    QColor m_labelColor;
    QFont m_font;
};

#endif // KYTAGLABEL_H
