#ifndef KYMESSAGEBOX_H
#define KYMESSAGEBOX_H

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;

// The program's alert and confirmation sheet: modal to its window, an icon, a
// bold title, a wrapped body text and up to three buttons.
// exec() answers 1 for confirm, 0 for cancel (also Escape or closing), 2 for info.
//
// The widget it is made for (the asker) is not its parent: each time it shows,
// it takes the window the user works in as its owner (KyWindowOwner), comes up
// in front of it and blocks that window alone. It closes when the asker or the
// owner goes.
class KyMessageBox : public QDialog
{
    Q_OBJECT
public:
    enum Result { Cancelled = 0, Confirmed = 1, InfoRequested = 2 };

    explicit KyMessageBox(QWidget* asker = nullptr);

    // The window the box belongs to since it last showed; null before.
    QWidget* owner() const { return m_owner; }

    void setText(const QString& text);
    QString text() const;
    void setInformativeText(const QString& text);
    QString informativeText() const;

    void setConfirmButton(QString caption);
    void setInfoButton(QString caption);
    void setCancelButton(QString caption);

    int exec() override;
    QSize sizeHint() const override;
    void setVisible(bool visible) override;

public slots:
    void infoButtonClicked();

private:
    void fitHeight();
    void takeOwner();

    QLabel* m_iconLabel;
    QLabel* m_titleLabel;
    QLabel* m_informativeTextLabel;
    QPushButton* m_confirmButton;
    QPushButton* m_infoButton;
    QPushButton* m_cancelButton;
    QString m_informativeText;
    int m_titleLineHeight = 0;
    QPointer<QWidget> m_asker;
    QPointer<QWidget> m_owner;
    QMetaObject::Connection m_ownerGone;
};

#endif // KYMESSAGEBOX_H
