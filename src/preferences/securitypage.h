#ifndef SECURITYPAGE_H
#define SECURITYPAGE_H

#include <QWidget>

class QPushButton;

// The Security page of the preferences: one button for the universal password
// and one per protection level, each opening the password dialog.
class SecurityPage : public QWidget
{
    Q_OBJECT
public:
    explicit SecurityPage(QWidget* parent = nullptr);

    // Each button reads "Change..." when its level has a password, "Set..." when not.
    void verifyButtons();
    // The button of level 0 to 5 or 99 (null for any other).
    QPushButton* buttonForLevel(int level) const;

public slots:
    void showPasswordDialogForLevel(int level);

private slots:
    void showPasswordDialogForLevel0();
    void showPasswordDialogForLevel1();
    void showPasswordDialogForLevel2();
    void showPasswordDialogForLevel3();
    void showPasswordDialogForLevel4();
    void showPasswordDialogForLevel5();
    void showPasswordDialogForLevel99();

private:
    QPushButton* m_universalButton = nullptr;
    QPushButton* m_levelButtons[6] = {};
};

#endif // SECURITYPAGE_H
