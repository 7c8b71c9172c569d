#ifndef KYAUTHENTICATEDIALOG_H
#define KYAUTHENTICATEDIALOG_H

#include <QByteArray>
#include <QDialog>

class QLabel;
class QLineEdit;

// The password prompt that unlocks a protection level. The typed password is
// tried against the universal password and then the levels from 5 down to 0;
// the first that matches is the unlocked level, and only then is the dialog
// accepted. Otherwise it says so and stays open.
class KyAuthenticateDialog : public QDialog
{
    Q_OBJECT
public:
    explicit KyAuthenticateDialog(QWidget* parent = nullptr);

    // The level the accepted password unlocked (0 to 5, or 99); 0 before.
    int authenticationLevel() const { return m_level; }
    QString errorText() const;

    // True when the level has a password and passwordUtf8 (the typed text as
    // UTF-8) is that password. The stored digests are salted, so the check
    // takes the password itself rather than a digest of it.
    bool isHashValidForLevel(const QByteArray& passwordUtf8, int level) const;

public slots:
    // Accepts only a password that unlocks a level.
    void accept() override;

private slots:
    void verifyInputAndAccept();

private:
    QLineEdit* m_password = nullptr;
    QLabel* m_error = nullptr;
    int m_level = 0;
};

#endif // KYAUTHENTICATEDIALOG_H
