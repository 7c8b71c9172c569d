#ifndef KYMESSAGEBOX_H
#define KYMESSAGEBOX_H

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// The program's alert and confirmation sheet: modal to its parent window,
// an icon, a bold title, a wrapped body text and up to three buttons.
// exec() answers 1 for confirm, 0 for cancel (also Escape or closing), 2 for info.
class KyMessageBox : public QDialog
{
    Q_OBJECT
public:
    enum Result { Cancelled = 0, Confirmed = 1, InfoRequested = 2 };

    explicit KyMessageBox(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    void setInformativeText(const QString& text);
    QString informativeText() const;

    void setConfirmButton(QString caption);
    void setInfoButton(QString caption);
    void setCancelButton(QString caption);

    int exec() override;
    QSize sizeHint() const override;

public slots:
    void infoButtonClicked();

private:
    void fitHeight();

    QLabel* m_iconLabel;
    QLabel* m_titleLabel;
    QLabel* m_informativeTextLabel;
    QPushButton* m_confirmButton;
    QPushButton* m_infoButton;
    QPushButton* m_cancelButton;
};

#endif // KYMESSAGEBOX_H
