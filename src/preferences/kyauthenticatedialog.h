#ifndef KYAUTHENTICATEDIALOG_H
#define KYAUTHENTICATEDIALOG_H

#include <QDialog>

class QLabel;
class QLineEdit;

// The password prompt that unlocks a protection level. No protection-level
// passwords can be set in this version, so no password is ever accepted.
class KyAuthenticateDialog : public QDialog
{
    Q_OBJECT
public:
    explicit KyAuthenticateDialog(QWidget* parent = nullptr);

    int authenticationLevel() const { return m_level; }
    QString errorText() const;

public slots:
    void accept() override;

private:
    QLineEdit* m_password = nullptr;
    QLabel* m_error = nullptr;
    int m_level = 0;
};

#endif // KYAUTHENTICATEDIALOG_H
