#ifndef KYTEXTFIT_H
#define KYTEXTFIT_H

#include <QFont>

class QLabel;
class QLineEdit;
class QString;

// Narrows a widget's font, never its size or family, just enough for a text to show
// whole in the room it has; a text that fits gets the plain width back.
class KyTextFit
{
public:
    static void fitLabel(QLabel* label, int room);
    // The hint of an empty field; typed text keeps the plain width.
    static void fitPlaceholder(QLineEdit* edit, int room);

private:
    static QFont fitted(QFont font, const QString& text, int room);
};

#endif // KYTEXTFIT_H
