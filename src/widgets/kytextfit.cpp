/*
 * Finds the horizontal stretch at which a text fits its room, measuring from the unstretched font
 * each time, so that repeated calls do not add up.
 */
#include "widgets/kytextfit.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

namespace {
// Below this the letters run into each other; such a text stays cut instead.
const int kNarrowest = 70;
} // namespace

QFont KyTextFit::fitted(QFont font, const QString& text, int room)
{
    font.setStretch(QFont::Unstretched);
    const int width = QFontMetrics(font).horizontalAdvance(text);
    if (room <= 0 || width <= room)
        return font;
    // Text 120 wide in a room of 90 starts at 75 percent; a result of 50 would be raised to 70.
    // Glyphs need not shrink in exact proportion, so the loop measures again.
    int stretch = qMax(kNarrowest, room * 100 / width);
    font.setStretch(stretch);
    while (stretch > kNarrowest && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setStretch(--stretch);
    return font;
}

void KyTextFit::fitLabel(QLabel* label, int room)
{
    if (!label)
        return;
    const QFont font = fitted(label->font(), label->text(), room);
    if (font != label->font())
        label->setFont(font);
}

void KyTextFit::fitPlaceholder(QLineEdit* edit, int room)
{
    if (!edit)
        return;
    // An empty string measures 0, which brings the unstretched font back once something is typed.
    const QFont font = edit->text().isEmpty() ? fitted(edit->font(), edit->placeholderText(), room)
                                              : fitted(edit->font(), QString(), room);
    if (font != edit->font())
        edit->setFont(font);
}
