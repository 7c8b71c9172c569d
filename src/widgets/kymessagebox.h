#ifndef KYMESSAGEBOX_H
#define KYMESSAGEBOX_H

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class QLabel;
class QWindow;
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

    // The box tells of something asked for a while ago (an answer that came later):
    // should the user type in a field meanwhile, it comes up in front of its window
    // without taking the keyboard from that field and without blocking the window,
    // and asks for the user's attention; it has the keyboard once the user goes to it.
    void setLate(bool late) { m_late = late; }

    void setConfirmButton(QString caption);
    void setInfoButton(QString caption);
    void setCancelButton(QString caption);

    int exec() override;
    // open(), once the windows of ours shown but not yet on screen are on screen:
    // shown in the same turn, the window manager's hand-over of the keyboard to them
    // could cross the box's and leave the keys with a window the box blocks.
    void openOnceWindowsShown();
    bool eventFilter(QObject* watched, QEvent* event) override;
    QSize sizeHint() const override;
    void setVisible(bool visible) override;

public slots:
    void infoButtonClicked();

private:
    void fitHeight();
    void takeOwner();
    // Whether the keyboard is in a field of another window of ours that takes typed text.
    bool typingElsewhere() const;

    QLabel* m_iconLabel;
    QLabel* m_titleLabel;
    QLabel* m_informativeTextLabel;
    QPushButton* m_confirmButton;
    QPushButton* m_infoButton;
    QPushButton* m_cancelButton;
    QString m_informativeText;
    int m_titleLineHeight = 0;
    bool m_late = false;
    bool m_shownAside = false;
    Qt::WindowModality m_modality = Qt::WindowModal;
    QPointer<QWidget> m_asker;
    QPointer<QWidget> m_owner;
    QMetaObject::Connection m_ownerGone;
    QList<QPointer<QWindow>> m_comingUp;
};

#endif // KYMESSAGEBOX_H
