#ifndef KYFIRSTRUNWELCOMEWINDOW_H
#define KYFIRSTRUNWELCOMEWINDOW_H

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class KyFirstRunWelcomeWindow;
class KyWelcomeCommands;
class QCheckBox;
class QLabel;
class QPixmap;
class QPropertyAnimation;
class QPushButton;
class QToolButton;

// The single welcome window of the process; null until it is first shown.
extern KyFirstRunWelcomeWindow* firstRunWelcomeWindow;
// The welcome window is made, over parent and asking commands, when first shown.
void setFirstRunWelcomeParent(QWidget* parent, KyWelcomeCommands* commands);
// Shows and raises the welcome window; nothing before start-up named its parent.
void showFirstRunWelcomeDialog();

// The welcome window of a new user: welcome, setup and sync pages that slide in
// over the picture, and a side bar of introductions.
class KyFirstRunWelcomeWindow : public QDialog
{
    Q_OBJECT
public:
    // Over mainWindow, whose commands its buttons ask for.
    KyFirstRunWelcomeWindow(QWidget* mainWindow, KyWelcomeCommands* commands);
    ~KyFirstRunWelcomeWindow() override;

    QToolButton* createActionButton(const QString& text);

    int page() const { return m_page; }
    QCheckBox* showOnOpenBox() const { return m_showOnOpen; }
    QPushButton* closeButton() const { return m_closeButton; }
    QPushButton* nextButton(int which) const { return which == 1 ? m_nextSetup : m_nextSync; }
    QList<QWidget*> sideBarWidgets() const { return m_sideBar; }
    QList<QWidget*> setupPageWidgets() const { return m_setupPage; }
    QList<QWidget*> syncPageWidgets() const { return m_syncPage; }
    const QPixmap* pagePicture() const { return m_pagePicture; }
    QLabel* pageLabel() const { return m_pageLabel; }
    // Where the side bar and page links lead.
    static QString webAddress(const QString& page);

public slots:
    void welcomePageNextButton1Pressed();
    void welcomePageNextButton2Pressed();
    void setupDemoPageBackButtonPressed();
    void welcomePageInfoMerivon1Pressed();
    void welcomePageInfoMerivon2Pressed();
    void welcomePageInfoMerivon3Pressed();
    void welcomePageInfoConcepts1Pressed();
    void welcomePageInfoConcepts2Pressed();
    void welcomePageInfoConcepts3Pressed();
    void setupCreateTutorialButtonPressed();
    void setupShowTutorialButtonPressed();
    void setupImportButtonPressed();
    void syncCloudTutorialButtonPressed();
    void syncCloudSetupButtonPressed();
    void syncWifiTutorialButtonPressed();
    void toggleShowOnOpen();
    void slideOutShow(int slideNumber);
    void slideInPage0Finished();
    void slideInPage1Finished();
    void slideInPage2Finished();
    void showSideBar();

private:
    // The picture, the check box and Close below it; then each page's own buttons.
    void buildFrame();
    void buildWelcomePage();
    void buildSetupPage();
    void buildSyncPage();
    QPushButton* createPageButton(const QString& picture);
    void fitToText(QToolButton* button, QLabel* icon);
    static void evenFonts(const QList<QToolButton*>& buttons);
    QLabel* createBrowserIcon(int x, int y);
    void openWebPage(const QString& page);

    // The commands while the window that gives them is there.
    KyWelcomeCommands* commands() const { return m_mainWindow ? m_commands : nullptr; }

    QPointer<QWidget> m_mainWindow;
    KyWelcomeCommands* m_commands;
    QPixmap* m_welcomePicture = nullptr;
    QLabel* m_pictureLabel = nullptr;
    QCheckBox* m_showOnOpen = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_nextSetup = nullptr;
    QPushButton* m_nextSync = nullptr;
    QList<QWidget*> m_sideBar;
    QList<QWidget*> m_setupPage;
    QList<QWidget*> m_syncPage;
    QPixmap* m_pagePicture = nullptr;
    QLabel* m_pageLabel = nullptr;
    int m_page = 0;
};

#endif // KYFIRSTRUNWELCOMEWINDOW_H
