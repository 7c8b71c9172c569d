#ifndef DIALOGDRIVER_H
#define DIALOGDRIVER_H

#include <QApplication>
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

#endif // DIALOGDRIVER_H
