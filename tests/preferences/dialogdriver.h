#ifndef DIALOGDRIVER_H
#define DIALOGDRIVER_H

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

// Drives a modal dialog that code under test opens with exec(): as soon as a
// visible dialog of type D appears among owner's children (or as the active
// modal widget), act runs on it inside the dialog's own event loop.
template <typename D>
void whenDialogShows(QWidget* owner, std::function<void(D*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, owner, act] {
        QList<D*> found = owner ? owner->findChildren<D*>() : QList<D*>();
        if (D* modal = qobject_cast<D*>(QApplication::activeModalWidget()))
            found.prepend(modal);
        for (D* dialog : found) {
            if (dialog->isVisible()) {
                timer->stop();
                timer->deleteLater();
                act(dialog);
                return;
            }
        }
    });
    timer->start();
}

inline void typeInto(QDialog* dialog, const char* fieldName, const QString& text)
{
    QLineEdit* field = dialog->findChild<QLineEdit*>(QString::fromLatin1(fieldName));
    if (field)
        field->setText(text);
}

inline QPushButton* buttonInRole(QDialog* dialog, QDialogButtonBox::ButtonRole role)
{
    auto* box = dialog->findChild<QDialogButtonBox*>();
    if (!box)
        return nullptr;
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == role)
            return qobject_cast<QPushButton*>(button);
    }
    return nullptr;
}

// Texts of the visible controls that do not get the room they ask for.
inline QStringList clippedTexts(QWidget* root)
{
    QStringList clipped;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (auto* box = qobject_cast<QComboBox*>(widget))
            text = box->currentText();
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            text = group->title();
        if (text.isEmpty())
            continue;
        const QSize need = widget->minimumSizeHint();
        const bool wraps = widget->hasHeightForWidth();
        const bool tooNarrow = !wraps && widget->width() < need.width();
        const bool tooLow = wraps ? widget->height() < widget->heightForWidth(widget->width())
                                  : widget->height() < need.height();
        if (tooNarrow || tooLow)
            clipped << QStringLiteral("%1 (%2x%3, needs %4x%5)").arg(text).arg(widget->width())
                           .arg(widget->height()).arg(need.width()).arg(need.height());
    }
    return clipped;
}

#endif // DIALOGDRIVER_H
