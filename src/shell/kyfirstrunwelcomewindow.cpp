/*
 * Runs the welcome dialog, a fixed-size picture with buttons laid over it by coordinates.
 * setFirstRunWelcomeParent has to name a parent first; showFirstRunWelcomeDialog then makes the
 * one window and brings the same one back on later calls. The constructor builds the frame and the
 * widgets of three pages, leaving those of the setup and sync pages hidden. Page buttons go
 * through slideOutShow, which hides the side bar and slides a page picture up or down; the handler
 * for the end of that animation then shows the widgets of the new page. The links open web pages
 * or ask KyWelcomeCommands.
 */
#include "shell/kyfirstrunwelcomewindow.h"

#include "panels/kywindowowner.h"
#include "shell/kywelcomecommands.h"
#include "widgets/kyfontfallback.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const char* const kPageButtonStyle =
    "*:hover:!pressed { border: 1px solid white; border-radius: 3px; background: rgba(255,255,255,50) } "
    "*:pressed { border: none; background: none }";
// The transparent border takes the same one pixel as the white one, so the text does not shift
// when the mouse enters.
const char* const kActionButtonStyle =
    "* { border: 1px solid transparent } "
    "*:hover:!pressed { border: 1px solid white; border-radius: 3px; background: rgba(255,255,255,50) } "
    "*:pressed { border: 1px solid white; border-radius: 3px; background: rgba(255,255,255,150) }";
const int kSlideMs = 120;
// In points. fitToText takes no further step down once a title has reached this size.
const qreal kSmallestLinkPoints = 10;
}

KyFirstRunWelcomeWindow* firstRunWelcomeWindow = nullptr;

namespace {
// Turns null by itself when the parent is destroyed, so no window is made over a parent that is
// gone. The commands are a plain pointer and have to live as long as the parent does.
QPointer<QWidget> s_welcomeParent;
KyWelcomeCommands* s_welcomeCommands = nullptr;
}

void setFirstRunWelcomeParent(QWidget* parent, KyWelcomeCommands* commands)
{
    s_welcomeParent = parent;
    s_welcomeCommands = commands;
}

void showFirstRunWelcomeDialog()
{
    // Made when first shown: most starts never show it.
    if (!firstRunWelcomeWindow && s_welcomeParent)
        firstRunWelcomeWindow = new KyFirstRunWelcomeWindow(s_welcomeParent, s_welcomeCommands);
    // Still null when no parent was named or the parent has gone; there is nothing to show then.
    if (!firstRunWelcomeWindow)
        return;
    // Asked on each call, not just when the window is made, since a panel may have come up in
    // between.
    KyWindowOwner::keepAboveOurWindows(firstRunWelcomeWindow);
    firstRunWelcomeWindow->setVisible(true);
    // For a window that is already visible, setVisible changes nothing, and only this brings it to
    // the front.
    firstRunWelcomeWindow->raise();
}

KyFirstRunWelcomeWindow::KyFirstRunWelcomeWindow(QWidget* mainWindow, KyWelcomeCommands* commands)
    : QDialog(mainWindow)
    , m_mainWindow(mainWindow)
    , m_commands(commands)
{
    // The frame comes first: siblings made later stack higher, so the buttons of the pages lie
    // above the picture label.
    buildFrame();
    buildWelcomePage();
    buildSetupPage();
    buildSyncPage();
    // Children are shown along with their dialog unless they were hidden explicitly, so both later
    // pages are hidden before the first show.
    for (QWidget* widget : std::as_const(m_setupPage))
        widget->hide();
    for (QWidget* widget : std::as_const(m_syncPage))
        widget->hide();

    QSettings settings;
    // A missing setting counts as 1, so a new user finds the box checked. Any other value, also
    // one that is not a number, leaves it unchecked.
    m_showOnOpen->setChecked(settings.value(QStringLiteral("showFirstRunWelcomeDialog"), QStringLiteral("1")).toInt() == 1);
}

void KyFirstRunWelcomeWindow::buildFrame()
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSizeGripEnabled(false);
    setWindowTitle(tr("Welcome"));

    // Kept as a member because slideOutShow measures its slides from the height of this picture.
    m_welcomePicture = new QPixmap(QStringLiteral(":/Pictomill Desktop/FirstRunWelcomePage.png"));
    m_pictureLabel = new QLabel(this);
    m_pictureLabel->setPixmap(*m_welcomePicture);

    m_showOnOpen = new QCheckBox(tr("Show this window when Merivon opens"), this);
    m_closeButton = new QPushButton(tr("Close"), this);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(0, 0, 0, 0);
    bottomRow->setSpacing(0);
    bottomRow->addSpacing(10);
    bottomRow->addWidget(m_showOnOpen, 100, Qt::AlignLeft);
    bottomRow->addSpacing(10);
    bottomRow->addWidget(m_closeButton, 0);
    bottomRow->addSpacing(10);

    auto* layout = new QVBoxLayout(this);
    // Without margins the picture starts at the dialog's top left corner, so the fixed coordinates
    // of the page widgets are also positions on the picture.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pictureLabel);
    layout->addLayout(bottomRow);
    // Holds the dialog at the size its layout asks for. The page widgets are in no layout and
    // would not follow a resize.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Uses clicked, which setChecked does not emit, so filling in the stored value in the
    // constructor does not write it back.
    connect(m_showOnOpen, &QCheckBox::clicked, this, &KyFirstRunWelcomeWindow::toggleShowOnOpen);
    // Only hides: the window keeps its page and is shown again as it was left.
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::hide);
}

// The welcome page's two buttons and the side bar of links shown beside every page.
void KyFirstRunWelcomeWindow::buildWelcomePage()
{
    m_nextSetup = createPageButton(QStringLiteral(":/Pictomill Desktop/FirstRunWelcomeButtonNextPage.png"));
    m_nextSetup->setGeometry(20, 350, 220, 90);
    connect(m_nextSetup, &QPushButton::clicked, this, &KyFirstRunWelcomeWindow::welcomePageNextButton1Pressed);
    m_nextSync = createPageButton(QStringLiteral(":/Pictomill Desktop/FirstRunWelcomeButtonNextPage.png"));
    m_nextSync->setGeometry(270, 350, 220, 90);
    connect(m_nextSync, &QPushButton::clicked, this, &KyFirstRunWelcomeWindow::welcomePageNextButton2Pressed);

    // Side bar.
    struct SideEntry { const char* text; int y; void (KyFirstRunWelcomeWindow::*slot)(); };
    // QT_TR_NOOP marks the titles for translation, and tr() in the loop translates them. Rows are
    // 30 apart; the step from 295 to 355 leaves a gap between the two groups.
    const SideEntry side[] = {
        { QT_TR_NOOP("Merivon Quick Intro"), 235, &KyFirstRunWelcomeWindow::welcomePageInfoMerivon1Pressed },
        { QT_TR_NOOP("Online Manuals"), 265, &KyFirstRunWelcomeWindow::welcomePageInfoMerivon2Pressed },
        { QT_TR_NOOP("Start Merivon Tutorial"), 295, &KyFirstRunWelcomeWindow::welcomePageInfoMerivon3Pressed },
        { QT_TR_NOOP("Contexts"), 355, &KyFirstRunWelcomeWindow::welcomePageInfoConcepts1Pressed },
        { QT_TR_NOOP("AID"), 385, &KyFirstRunWelcomeWindow::welcomePageInfoConcepts2Pressed },
        { QT_TR_NOOP("RACI Matrix"), 415, &KyFirstRunWelcomeWindow::welcomePageInfoConcepts3Pressed },
    };
    for (const SideEntry& entry : side) {
        QToolButton* button = createActionButton(tr(entry.text));
        button->setGeometry(550, entry.y, 230, 22);
        connect(button, &QToolButton::clicked, this, entry.slot);
        // Three down centres the 16 high icon on the 22 high button.
        QLabel* icon = createBrowserIcon(760, entry.y + 3);
        fitToText(button, icon);
        // The icon follows its button in the list, because showSideBar raises the widgets in this
        // order and the icon has to end up on top. The page lists keep the same order.
        m_sideBar << button << icon;
    }
}

void KyFirstRunWelcomeWindow::buildSetupPage()
{
    QPushButton* setupBack = createPageButton(QStringLiteral(":/Pictomill Desktop/FirstRunWelcomeButtonPrevPage.png"));
    setupBack->setGeometry(150, 20, 220, 90);
    connect(setupBack, &QPushButton::clicked, this, &KyFirstRunWelcomeWindow::setupDemoPageBackButtonPressed);
    QToolButton* createEntries = createActionButton(tr("Create Tutorial Entries"));
    createEntries->setGeometry(120, 335, 280, 30);
    connect(createEntries, &QToolButton::clicked, this, &KyFirstRunWelcomeWindow::setupCreateTutorialButtonPressed);
    QToolButton* startTutorial = createActionButton(tr("Start Merivon Tutorial"));
    startTutorial->setGeometry(120, 365, 280, 30);
    connect(startTutorial, &QToolButton::clicked, this, &KyFirstRunWelcomeWindow::setupShowTutorialButtonPressed);
    QLabel* startTutorialIcon = createBrowserIcon(380, 372);
    fitToText(startTutorial, startTutorialIcon);
    QToolButton* import = createActionButton(tr("Import"));
    import->setGeometry(120, 410, 280, 30);
    connect(import, &QToolButton::clicked, this, &KyFirstRunWelcomeWindow::setupImportButtonPressed);
    // Has to come after fitToText, which may have made the tutorial title smaller. The two titles
    // without an icon are not measured and just take over the smallest size.
    evenFonts({ createEntries, startTutorial, import });
    m_setupPage << setupBack << createEntries << startTutorial << startTutorialIcon << import;
}

void KyFirstRunWelcomeWindow::buildSyncPage()
{
    QPushButton* syncBack = createPageButton(QStringLiteral(":/Pictomill Desktop/FirstRunWelcomeButtonPrevPage.png"));
    syncBack->setGeometry(150, 20, 220, 90);
    connect(syncBack, &QPushButton::clicked, this, &KyFirstRunWelcomeWindow::setupDemoPageBackButtonPressed);
    QToolButton* cloudManual = createActionButton(tr("Open Merivon Cloud Sync Manual"));
    cloudManual->setGeometry(120, 335, 280, 30);
    connect(cloudManual, &QToolButton::clicked, this, &KyFirstRunWelcomeWindow::syncCloudTutorialButtonPressed);
    QLabel* cloudManualIcon = createBrowserIcon(380, 342);
    fitToText(cloudManual, cloudManualIcon);
    QToolButton* cloudSetup = createActionButton(tr("Setup Merivon Cloud Sync"));
    cloudSetup->setGeometry(120, 365, 280, 30);
    connect(cloudSetup, &QToolButton::clicked, this, &KyFirstRunWelcomeWindow::syncCloudSetupButtonPressed);
    QToolButton* wifiManual = createActionButton(tr("Open Merivon WiFi Sync Manual"));
    wifiManual->setGeometry(120, 410, 280, 30);
    connect(wifiManual, &QToolButton::clicked, this, &KyFirstRunWelcomeWindow::syncWifiTutorialButtonPressed);
    QLabel* wifiManualIcon = createBrowserIcon(380, 417);
    fitToText(wifiManual, wifiManualIcon);
    // If the cloud manual's title went down to 11.5 points and the WiFi manual's to 12, all three
    // links end up at 11.5.
    evenFonts({ cloudManual, cloudSetup, wifiManual });
    m_syncPage << syncBack << cloudManual << cloudManualIcon << cloudSetup << wifiManual << wifiManualIcon;
}

// Pixmaps are no QObjects, so the dialog does not delete them with its children. The page picture
// may still be null, which delete accepts.
KyFirstRunWelcomeWindow::~KyFirstRunWelcomeWindow()
{
    delete m_welcomePicture;
    delete m_pagePicture;
}

QPushButton* KyFirstRunWelcomeWindow::createPageButton(const QString& picture)
{
    auto* button = new QPushButton(this);
    button->setFlat(true);
    button->setIcon(QIcon(picture));
    button->setIconSize(QSize(80, 80));
    button->setStyleSheet(QLatin1String(kPageButtonStyle));
    return button;
}

// Call it once the button has its text, font and place. In the side bar a button at 550 with its
// icon at 760 has a room of 208. If the title still needs 240 at the smallest size, the button
// grows from 230 to 240 and the icon moves to 792. Without an icon the font stays and only the
// width may grow.
void KyFirstRunWelcomeWindow::fitToText(QToolButton* button, QLabel* icon)
{
    // Long titles would be cut short and run under the browser icon, and the
    // icon must stay on its panel: where the font comes out wider than the
    // artwork allows, the title takes a smaller size first. Only a title that
    // still does not fit widens the button and pushes the icon past the text.
    if (icon) {
        const int room = icon->x() - 2 - button->x();
        QFont font = button->font();
        // Goes down in half points. A font set in pixels reports -1 points, so the loop leaves it
        // alone.
        while (button->sizeHint().width() > room && font.pointSizeF() > kSmallestLinkPoints) {
            font.setPointSizeF(font.pointSizeF() - 0.5);
            button->setFont(font);
        }
    }
    const int needed = button->sizeHint().width();
    if (button->width() < needed)
        button->resize(needed, button->height());
    if (icon && icon->x() < button->x() + needed)
        icon->move(button->x() + needed + 2, icon->y());
}

// The list must not be empty, since its first font is the starting point. Sizes only go down here,
// so a title that fitted its button before still fits.
void KyFirstRunWelcomeWindow::evenFonts(const QList<QToolButton*>& buttons)
{
    // Links that share a panel read as one list: where one title had to take
    // a smaller size, the others take it too.
    QFont smallest = buttons.first()->font();
    for (QToolButton* button : buttons) {
        if (button->font().pointSizeF() < smallest.pointSizeF())
            smallest = button->font();
    }
    for (QToolButton* button : buttons)
        button->setFont(smallest);
}

QLabel* KyFirstRunWelcomeWindow::createBrowserIcon(int x, int y)
{
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap(QStringLiteral(":/Pictomill Desktop/OpenInBrowserIcon16px.png")));
    icon->setGeometry(x, y, 16, 16);
    return icon;
}

// The caller sets the place. Text and font are set here already, so fitToText can measure the
// button straight away.
QToolButton* KyFirstRunWelcomeWindow::createActionButton(const QString& text)
{
    auto* button = new QToolButton(this);
    // A tool button shows only its icon unless told otherwise.
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(QIcon(QStringLiteral(":/Pictomill Desktop/FirstRunWelcomeButtonAction02.png")));
    button->setIconSize(QSize(16, 16));
    button->setText(text);
    button->setFont(kyFallbackFont(QStringLiteral("Lucida Grande"), 13));
    button->setStyleSheet(QLatin1String(kActionButtonStyle));
    return button;
}

// The page is appended as it stands, after a base that ends in a slash, so pass it without a
// leading one, as in "concepts/raci".
QString KyFirstRunWelcomeWindow::webAddress(const QString& page)
{
    return QStringLiteral("https://calverin.example/merivon/") + page;
}

void KyFirstRunWelcomeWindow::openWebPage(const QString& page)
{
    QDesktopServices::openUrl(QUrl(webAddress(page)));
}

// Page numbers as slideOutShow and page() use them: 0 is welcome, 1 setup, 2 sync.
void KyFirstRunWelcomeWindow::welcomePageNextButton1Pressed() { slideOutShow(1); }
void KyFirstRunWelcomeWindow::welcomePageNextButton2Pressed() { slideOutShow(2); }
// Serves the back buttons of both pages. It need not know which page is open, since going to 0
// hides the widgets of both.
void KyFirstRunWelcomeWindow::setupDemoPageBackButtonPressed() { slideOutShow(0); }
void KyFirstRunWelcomeWindow::welcomePageInfoMerivon1Pressed() { openWebPage(QStringLiteral("quicktour")); }
void KyFirstRunWelcomeWindow::welcomePageInfoMerivon2Pressed() { openWebPage(QStringLiteral("support")); }

void KyFirstRunWelcomeWindow::welcomePageInfoMerivon3Pressed()
{
    // commands() gives null once the main window is gone, and the button then does nothing. The
    // other commands are guarded the same way.
    if (KyWelcomeCommands* asked = commands())
        asked->showTutorial();
}

void KyFirstRunWelcomeWindow::welcomePageInfoConcepts1Pressed() { openWebPage(QStringLiteral("concepts/contexts")); }
void KyFirstRunWelcomeWindow::welcomePageInfoConcepts2Pressed() { openWebPage(QStringLiteral("concepts/aid")); }
void KyFirstRunWelcomeWindow::welcomePageInfoConcepts3Pressed() { openWebPage(QStringLiteral("concepts/raci")); }

void KyFirstRunWelcomeWindow::setupCreateTutorialButtonPressed()
{
    if (KyWelcomeCommands* asked = commands())
        asked->createTutorial(this);
}

void KyFirstRunWelcomeWindow::setupShowTutorialButtonPressed()
{
    if (KyWelcomeCommands* asked = commands())
        asked->showTutorial();
}

void KyFirstRunWelcomeWindow::setupImportButtonPressed()
{
    if (KyWelcomeCommands* asked = commands())
        asked->import();
}

void KyFirstRunWelcomeWindow::syncCloudTutorialButtonPressed() { openWebPage(QStringLiteral("manual/cloudsync")); }

void KyFirstRunWelcomeWindow::syncCloudSetupButtonPressed()
{
    if (KyWelcomeCommands* asked = commands())
        asked->preferences(2);
}

void KyFirstRunWelcomeWindow::syncWifiTutorialButtonPressed() { openWebPage(QStringLiteral("manual/wifisync")); }

void KyFirstRunWelcomeWindow::toggleShowOnOpen()
{
    QSettings settings;
    // clicked arrives after the box has changed, so isChecked is the new state. It is stored as
    // the text 1 or 0, which the constructor reads back as a number.
    settings.setValue(QStringLiteral("showFirstRunWelcomeDialog"),
                      m_showOnOpen->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Writes the choice out now instead of leaving it to a later event loop pass.
    settings.sync();
}

// Starts the slide to a page and returns while it still runs; the slideInPage handler connected
// below finishes the change.
void KyFirstRunWelcomeWindow::slideOutShow(int slideNumber)
{
    // Hidden for the length of the slide; each slideInPage handler brings it back through
    // showSideBar.
    for (QWidget* widget : std::as_const(m_sideBar))
        widget->hide();

    if (slideNumber == 1 || slideNumber == 2) {
        // The page label holds its own shared copy of the pixmap, so deleting this one does not
        // harm it. A pointer taken earlier from pagePicture() is no longer valid afterwards.
        delete m_pagePicture;
        m_pagePicture = new QPixmap(slideNumber == 1
                                        ? QStringLiteral(":/Pictomill Desktop/FirstRunWelcomePageSetup01.png")
                                        : QStringLiteral(":/Pictomill Desktop/FirstRunWelcomePageSync01.png"));
    }

    const int H = m_welcomePicture->height();
    const int P = m_pictureLabel->height();
    if (slideNumber != 0) {
        if (!m_pagePicture) {
            m_page = slideNumber;
            return;
        }
        m_nextSetup->hide();
        m_nextSync->hide();
        // Made once and then reused. As a later sibling it lies above the widgets built in the
        // constructor, which is why the handlers raise what they show.
        if (!m_pageLabel)
            m_pageLabel = new QLabel(this);
        m_pageLabel->setPixmap(*m_pagePicture);
        const int w = m_pagePicture->width();
        const int h = m_pagePicture->height();
        m_pageLabel->setGeometry(0, 0, w, h);
        m_pageLabel->show();
        auto* animation = new QPropertyAnimation(m_pageLabel, "geometry", this);
        animation->setDuration(kSlideMs);
        // The picture grows upwards from the bottom edge. With H 480 and a page 400 high, it goes
        // from top 478 and height 0 to top 79 and height 400, so its last row is 478, just above
        // the picture's last one.
        animation->setStartValue(QRect(0, H - 2, w, 0));
        animation->setEndValue(QRect(0, H - h - 1, w, h));
        if (slideNumber == 1)
            connect(animation, &QPropertyAnimation::finished, this, &KyFirstRunWelcomeWindow::slideInPage1Finished);
        else
            connect(animation, &QPropertyAnimation::finished, this, &KyFirstRunWelcomeWindow::slideInPage2Finished);
        // The animation deletes itself at its end; if the dialog goes first, it goes with its
        // parent.
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        if (!m_pagePicture || !m_pageLabel) {
            m_page = 0;
            return;
        }
        // The page's own widgets go before the slide starts, as they would not move along with the
        // picture.
        for (QWidget* widget : std::as_const(m_setupPage))
            widget->hide();
        for (QWidget* widget : std::as_const(m_syncPage))
            widget->hide();
        // The label still has the size the slide in gave it, so the way back starts from the full
        // page and shrinks it to height 0 at the bottom.
        const int w = m_pageLabel->width();
        const int h = m_pageLabel->height();
        auto* animation = new QPropertyAnimation(m_pageLabel, "geometry", this);
        animation->setDuration(kSlideMs);
        animation->setStartValue(QRect(0, P - h - 1, w, h));
        animation->setEndValue(QRect(0, P - 2, w, 0));
        connect(animation, &QPropertyAnimation::finished, this, &KyFirstRunWelcomeWindow::slideInPage0Finished);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // Set when the slide starts, so page() already names the new page while the picture is still
    // moving.
    m_page = slideNumber;
}

void KyFirstRunWelcomeWindow::slideInPage1Finished()
{
    // Raised as well as shown, or the page label would cover them.
    for (QWidget* widget : std::as_const(m_setupPage)) {
        widget->show();
        widget->raise();
    }
    showSideBar();
}

void KyFirstRunWelcomeWindow::slideInPage2Finished()
{
    for (QWidget* widget : std::as_const(m_syncPage)) {
        widget->show();
        widget->raise();
    }
    showSideBar();
}

void KyFirstRunWelcomeWindow::slideInPage0Finished()
{
    // These need no raise: the page label has shrunk to height 0 and covers nothing.
    m_nextSetup->show();
    m_nextSync->show();
    showSideBar();
}

// Ends each slide, whichever page it leads to. The raise puts the links above a page picture that
// may now lie over them.
void KyFirstRunWelcomeWindow::showSideBar()
{
    for (QWidget* widget : std::as_const(m_sideBar)) {
        widget->show();
        widget->raise();
    }
}
