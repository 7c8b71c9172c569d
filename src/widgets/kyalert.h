#ifndef KYALERT_H
#define KYALERT_H

#include <QString>

class QWidget;

// The program's alert sheet (KyMessageBox) in one call, for the layers above the
// widgets that only need a question or a notice answered.
class KyAlert
{
public:
    // Shows the sheet modal to parent's window and waits for the answer:
    // 1 confirm, 0 cancel (also Escape or closing). Without a cancel caption
    // only the confirm button shows.
    static int show(QWidget* parent, const QString& title, const QString& text, const QString& confirmCaption,
                    const QString& cancelCaption = QString());
};

#endif // KYALERT_H
