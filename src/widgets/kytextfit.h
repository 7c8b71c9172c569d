#ifndef KYTEXTFIT_H
#define KYTEXTFIT_H

class QLabel;

// Narrows a label's font, never its size or family, just enough for its text to show
// whole in the room it has; a text that fits gets the plain width back.
class KyTextFit
{
public:
    static void fitLabel(QLabel* label, int room);
};

#endif // KYTEXTFIT_H
