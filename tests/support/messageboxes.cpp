/*
 * Finds the message boxes among the application's top-level widgets and measures whether their
 * labels have room for their text. Hidden boxes are passed over, and the owner is compared by
 * pointer.
 */
#include "messageboxes.h"

#include "widgets/kymessagebox.h"

#include <QApplication>
#include <QLabel>

QList<KyMessageBox*> MessageBoxes::shown(const QWidget* owner)
{
    QList<KyMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<KyMessageBox*>(widget);
        if (box && box->isVisible() && (!owner || box->owner() == owner))
            boxes << box;
    }
    return boxes;
}

bool MessageBoxes::textsWhole(KyMessageBox* box, QString* why)
{
    bool whole = true;
    // Both labels are checked even if the first one fails, so that why gathers all the findings.
    // It is appended to, not cleared, and has to point to a string.
    for (const char* name : { "titleLabel", "informativeTextLabel" }) {
        auto* label = box->findChild<QLabel*>(QLatin1String(name));
        if (!label) {
            *why += QStringLiteral("no %1; ").arg(QLatin1String(name));
            whole = false;
            continue;
        }
        const QRect room = label->contentsRect();
        // A word-wrapped label's least width is its widest word.
        const int widest = label->minimumSizeHint().width();
        // The height the wrapped text takes at the label's present width, so the box must be laid
        // out before it is measured.
        const int needed = label->heightForWidth(label->width());
        if (widest > label->width() || needed > label->height()) {
            *why += QStringLiteral("%1 \"%2\" needs %3 x %4, has %5 x %6; ")
                        .arg(QLatin1String(name), label->text())
                        .arg(widest)
                        .arg(needed)
                        .arg(room.width())
                        .arg(room.height());
            whole = false;
        }
    }
    return whole;
}
