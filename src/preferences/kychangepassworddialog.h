#ifndef KYCHANGEPASSWORDDIALOG_H
#define KYCHANGEPASSWORDDIALOG_H

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for a new password of one protection level (and for the current one when
// the level has a password), checks the input and accepts only when it is right.
// Storing the password is the caller's job.
class KyChangePasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit KyChangePasswordDialog(QWidget* parent = nullptr);

    // Chooses the level (0 to 5, or 99), the title and the field to type in.
    void setAuthenticationLevel(int level);
    int authenticationLevel() const { return m_level; }
    QString newPassword() const;

    QString titleText() const;
    QString errorText() const;

private slots:
    void verifyInputAndAccept();

private:
    QLabel* m_title = nullptr;
    QLineEdit* m_currentPassword = nullptr;
    QLineEdit* m_newPassword = nullptr;
    QLineEdit* m_confirmation = nullptr;
    QLabel* m_error = nullptr;
    int m_level = 0;
};

#endif // KYCHANGEPASSWORDDIALOG_H
