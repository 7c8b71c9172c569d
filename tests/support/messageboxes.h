#ifndef MESSAGEBOXES_H
#define MESSAGEBOXES_H

#include <QList>
#include <QString>

class KyMessageBox;
class QWidget;

// The program's message boxes on screen: windows of their own, each owned by
// the window it belongs to (never its child).
class MessageBoxes
{
public:
    // Every one shown now, or those that belong to owner.
    static QList<KyMessageBox*> shown(const QWidget* owner = nullptr);
    // Whether the box shows its title and text whole, measured as the labels draw
    // them: no word wider than its label, no line below it. why names what is cut.
    static bool textsWhole(KyMessageBox* box, QString* why);
};

#endif // MESSAGEBOXES_H
