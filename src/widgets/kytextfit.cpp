#include "widgets/kytextfit.h"

#include <QFontMetrics>
#include <QLabel>

namespace {
// Below this the letters run into each other; such a text stays cut instead.
const int kNarrowest = 70;
} // namespace

void KyTextFit::fitLabel(QLabel* label, int room)
{
    if (!label)
        return;
    QFont font = label->font();
    font.setStretch(QFont::Unstretched);
    const int width = QFontMetrics(font).horizontalAdvance(label->text());
    if (room > 0 && width > room) {
        int stretch = qMax(kNarrowest, room * 100 / width);
        font.setStretch(stretch);
        while (stretch > kNarrowest && QFontMetrics(font).horizontalAdvance(label->text()) > room)
            font.setStretch(--stretch);
    }
    if (font != label->font())
        label->setFont(font);
}
