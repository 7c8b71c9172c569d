/*
 * Checks the parts that meet the user at program start: the stored installation id, start counter
 * and welcome setting, the pictures built into the program, and the splash, hint overlay, welcome
 * window, about box, badge, full-screen support and password prompt. Most slots build one widget
 * or helper alone and read its state, geometry or grabbed pixels, while the welcome window's
 * walk-through needs a test database and a real main window. The slots share two things: the
 * application's QSettings, cleared before each run, and the global firstRunWelcomeWindow pointer.
 * That pointer has to be null outside the walk-through, which sets it and puts it back.
 */
#include "testdatabase.h"
#include "messageboxes.h"
#include "testenvironment.h"

#include "platform/kyappbadge.h"
#include "platform/kyosxsupport.h"
#include "preferences/preferencesdialog.h"
#include "preferences/kyauthenticatedialog.h"
#include "shell/kyaboutdialog.h"
#include "shell/kyclickhereoverlay.h"
#include "shell/kyfirstrunwelcomewindow.h"
#include "shell/kytransparentsplash.h"
#include "shell/mainwindow.h"
#include "shell/kydatabaseopener.h"
#include "shell/merivonstartup.h"
#include "widgets/kymessagebox.h"

#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QQmlFile>
#include <QSettings>
#include <QToolButton>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row. The counter
    // test can therefore expect to start at 0, and the "absent" row of the welcome test finds no
    // stored key.
    void init() { TestEnvironment::clearSettings(); }

    // Stores the id twice and expects the first one to survive, so an installation keeps its id
    // from one start to the next.
    void installationIdWrittenOnce()
    {
        QSettings settings;
        MerivonStartup::storeInstallationId(settings);
        const QString first = settings.value(QStringLiteral("UUID")).toString();
        QVERIFY(first.startsWith(QLatin1Char('{')) && first.endsWith(QLatin1Char('}')));
        // A UUID written with braces has 32 hex digits, 4 hyphens and 2 braces, 38 characters in
        // all.
        QCOMPARE(first.size(), 38);
        MerivonStartup::storeInstallationId(settings);
        // Read through a second QSettings object, so the check does not lean on the one the id was
        // written with.
        QSettings reread;
        QCOMPARE(reread.value(QStringLiteral("UUID")).toString(), first);
    }

    void openCounterCountsStarts()
    {
        QSettings settings;
        // The call returns the count from before the increment: 0, 1 and 2 for three starts,
        // leaving 3 in the settings.
        for (int start = 0; start < 3; ++start)
            QCOMPARE(MerivonStartup::incrementOpenCounter(settings), start);
        QCOMPARE(QSettings().value(QStringLiteral("merivonOpenCounter")).toInt(), 3);
    }

    // An absent key counts as due and is written as "1". A stored "1" is due as well, while "0"
    // and a text such as "yes" are not due and stay as they were.
    void welcomeWindowDue_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("due");
        QTest::addColumn<QString>("after");
        QTest::newRow("absent") << QVariant() << true << QStringLiteral("1");
        QTest::newRow("one") << QVariant(QStringLiteral("1")) << true << QStringLiteral("1");
        QTest::newRow("zero") << QVariant(QStringLiteral("0")) << false << QStringLiteral("0");
        QTest::newRow("text") << QVariant(QStringLiteral("yes")) << false << QStringLiteral("yes");
    }
    void welcomeWindowDue()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, due);
        QFETCH(QString, after);
        QSettings settings;
        // An invalid QVariant stands for a key that was never written. Storing it would create the
        // key and lose the "absent" case.
        if (stored.isValid())
            settings.setValue(QStringLiteral("showFirstRunWelcomeDialog"), stored);
        // The order matters: this call may itself write the default, which the next line then
        // reads back.
        QCOMPARE(MerivonStartup::welcomeWindowDue(settings), due);
        QCOMPARE(settings.value(QStringLiteral("showFirstRunWelcomeDialog")).toString(), after);
    }

    // The picture's path doubles as the row name in the long list, so a failure names the picture
    // at once. A misspelt or dropped resource would otherwise show up only as an empty icon at run
    // time.
    void namedPicturesLoad_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size"); // empty: any size
        // A default QSize is -1 by -1 and so not valid, which makes the test skip the size
        // comparison. A size of 0 by 0 would count as valid and be compared.
        const QSize any;
        const char* const menuPictures[] = {
            ":/Pictomill Desktop/build/RibbonButtonAddAction32px.png", ":/Pictomill Desktop/build/RibbonButtonAddInformation16px.png",
            ":/Pictomill Desktop/build/RibbonButtonAddDecision16px.png", ":icons2/FolderIconMonoProject22.png",
            ":icons2/ContextProjectBarIcon22px.png", ":icons2/crystal/png/32x32/actions/db_comit.png",
            ":/Pictomill Desktop/DocumentPrintPageSetup32px.png", ":/icons2/crystal/png/32x32/actions/document-print.png",
            ":/res/smallUndo.png", ":/res/smallRedo.png", ":/icons2/crystal_clear/png/16x16/actions/edit-cut.png",
            ":/icons2/crystal_clear/png/16x16/actions/edit-copy.png", ":/icons2/crystal_clear/png/32x32/actions/edit-paste.png",
            ":/icons2/crystal_clear/png/16x16/actions/document-new.png", ":/icons2/crystal/png/16x16/actions/edit-clear.png",
            ":/icons2/crystal_clear/png/16x16/actions/edit-delete.png", ":icons/06-magnifying-glass.png",
            ":icons2/ProjectDockToggle32px.png", ":icons/QuickEntryInboxIconGray22.png", ":icons2/ListProjectDashboardMono22px.png",
            ":icons2/ListReviewByDateMono22px.png", ":icons2/ListReviewByFlaggedMono22px.png",
            ":icons2/ListReviewEverythingMono22px.png", ":icons/CompletedBoxIcon22.png", ":icons/TrashIcon22.png",
            ":icons2/ActionCheckboxOn32px.png", ":icons2/ActionStructureOn32px.png", ":icons2/aid-box-action.png",
            ":icons2/aid-box-information.png", ":icons2/aid-box-decision.png", ":icons2/ActionFlagOnSmall32px.png",
            ":icons2/FolderIconMonoFolder22.png", ":icons2/FolderIconMonoMeeting22.png", ":icons2/FolderIconMonoFolder32px.png",
            ":icons2/RunStatusPause10px.png", ":icons2/RunStatusStop10px.png", ":icons2/RunStatusCompleted10px.png",
            ":/icons2/crystal/png/32x32/actions/mail-send.png", ":/icons2/crystal/png/32x32/actions/mail-post_to.png",
            ":/icons2/crystal/png/32x32/actions/db_update.png", ":/Pictomill Desktop/build/RibbonButtonPreview32px.png",
            ":/Pictomill Desktop/build/StatusbarButtonAdd.png", ":/Pictomill Desktop/build/StatusbarButtonDel.png",
            ":/Pictomill Desktop/build/StatusbarButtonInspector.png", ":/Pictomill Desktop/build/StatusbarButtonCloud.png",
            ":/Pictomill Desktop/OpenInBrowserIcon16px.png", ":/Pictomill Desktop/FirstRunWelcomeButtonAction02.png",
        };
        for (const char* path : menuPictures)
            QTest::newRow(path) << QString::fromUtf8(path) << any;
        QTest::newRow("splash") << QStringLiteral(":/Pictomill Desktop/build/KyMerivonStartup2.png") << QSize(521, 209);
        QTest::newRow("about") << QStringLiteral(":/Pictomill Desktop/build/AboutDialog.png") << QSize(449, 144);
        QTest::newRow("welcome") << QStringLiteral(":/Pictomill Desktop/FirstRunWelcomePage.png") << QSize(800, 480);
        QTest::newRow("setup page") << QStringLiteral(":/Pictomill Desktop/FirstRunWelcomePageSetup01.png") << QSize(800, 478);
        QTest::newRow("sync page") << QStringLiteral(":/Pictomill Desktop/FirstRunWelcomePageSync01.png") << QSize(800, 478);
        QTest::newRow("next") << QStringLiteral(":/Pictomill Desktop/FirstRunWelcomeButtonNextPage.png") << QSize(80, 80);
        QTest::newRow("back") << QStringLiteral(":/Pictomill Desktop/FirstRunWelcomeButtonPrevPage.png") << QSize(80, 80);
        QTest::newRow("hint") << QStringLiteral(":icons2/IntroClickHere.png") << QSize(400, 200);
        QTest::newRow("wheel") << QStringLiteral(":/Pictomill Desktop/build/StatusbarButtonWheelMenu.png") << QSize(26, 16);
        // Named by the models' roles as qrc URLs, which panels resolve the same way.
        const struct
        {
            const char* url;
            int side;
        } modelPictures[] = {
            { "qrc:Pictomill Desktop/build/ItemCheckboxWhiteChecked16.png", 16 },
            { "qrc:Pictomill Desktop/build/ItemCheckboxWhiteUnchecked16.png", 16 },
            { "qrc:Pictomill Desktop/build/InspectorIconPictureMemo32.png", 32 },
            { "qrc:Pictomill Desktop/build/InspectorIconVoiceMemo32.png", 32 },
            { "qrc:Pictomill Desktop/build/InspectorIconWebLink32.png", 32 },
            { "qrc:Pictomill Desktop/build/InspectorIconPaperClip32.png", 32 },
        };
        // QPixmap does not take qrc URLs, so each is first turned into a resource path:
        // "qrc:Pictomill Desktop/..." becomes ":Pictomill Desktop/...".
        for (const auto& picture : modelPictures)
            QTest::newRow(picture.url) << QQmlFile::urlToLocalFileOrQrc(QUrl(QString::fromUtf8(picture.url)))
                                       << QSize(picture.side, picture.side);
    }
    void namedPicturesLoad()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        const QPixmap picture(path);
        // Checked before the size, so that a missing picture is reported by its path and not as a
        // size mismatch.
        QVERIFY2(!picture.isNull(), qPrintable(path));
        if (size.isValid())
            QCOMPARE(picture.size(), size);
    }

    void splashPlacement_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("expected");
        // Across, the splash is centred: (1920 - 521) / 2 gives 699. Down, centring would give
        // 435, but the expected top of 290 is a third of the 1080 - 209 = 871 free pixels.
        QTest::newRow("1920x1080") << QSize(1920, 1080) << QRect(699, 290, 521, 209);
        // On this low screen the splash is centred both ways, rounded down: (800 - 521) / 2 = 139
        // and (400 - 209) / 2 = 95.
        QTest::newRow("800x400") << QSize(800, 400) << QRect(139, 95, 521, 209);
    }
    void splashPlacement()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, expected);
        QCOMPARE(KyTransparentSplash::placement(QSize(521, 209), screen), expected);
    }

    // Compares grabs of the widget taken before and after a message, so the white pixels found in
    // the band can be put down to the text and not to the picture.
    void splashShowsMessagesOverPicture()
    {
        KyTransparentSplash splash;
        QVERIFY(splash.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(splash.color(), QColor(Qt::white));
        QCOMPARE(splash.alignment(), 0);
        const QPixmap picture(QStringLiteral(":/Pictomill Desktop/build/KyMerivonStartup2.png"));
        QCOMPARE(picture.size(), QSize(521, 209));
        splash.setPixmap(picture);
        splash.show();
        QCOMPARE(splash.size(), QSize(521, 209));
        const QImage before = splash.grab().toImage();
        splash.showMessage(QStringLiteral("Establishing Database Connections..."), Qt::AlignLeft | Qt::AlignBottom,
                           Qt::white);
        QCOMPARE(splash.message(), QStringLiteral("Establishing Database Connections..."));
        // Qt::AlignLeft is 0x01 and Qt::AlignBottom is 0x40, together 0x41.
        QCOMPARE(splash.alignment(), 0x41);
        const QImage after = splash.grab().toImage();
        // White text appears in the band at the bottom left, nowhere above it.
        auto whitePixels = [](const QImage& image, const QRect& area) {
            int count = 0;
            // QRect's bottom() and right() are the last row and column inside the rectangle, hence
            // <= in both loops.
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                        ++count;
                }
            return count;
        };
        // Rows 180 to 199 of the 209 high picture hold no white of their own. A new picture with
        // white there would break this baseline.
        QCOMPARE(whitePixels(before, QRect(15, 180, 250, 20)), 0);
        QVERIFY(whitePixels(after, QRect(15, 180, 250, 20)) > 40);
        // The message ends before x = 300, so the right part of the same band stays as the picture
        // has it.
        QCOMPARE(whitePixels(after, QRect(300, 180, 200, 20)), 0);
    }

    void overlayPlacesHintBottomLeft()
    {
        // The place follows from the height alone: at 600 the hint starts at 343 and ends 57
        // pixels above the bottom edge, 600 - 343 - 200.
        QCOMPARE(KyClickHereOverlay::pictureRect(600), QRect(46, 343, 400, 200));
        QWidget host;
        host.resize(700, 600);
        KyClickHereOverlay overlay(&host);
        overlay.resize(700, 600);
        // The overlay covers the whole host, so clicks have to pass through it to the widgets
        // beneath.
        QVERIFY(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
        const QImage image = overlay.grab().toImage();
        // A corner away from the hint must stay unpainted. Depending on how the grab is filled,
        // that shows as transparent or as the window's background colour.
        QVERIFY(image.pixelColor(5, 5).alpha() < 20 || image.pixelColor(5, 5) == host.palette().window().color());
        QVERIFY(QPixmap(QStringLiteral(":icons2/IntroClickHere.png")).size() == QSize(400, 200));
    }

    void databaseFailureIsShown()
    {
        // A storage setting that names no database kind cannot be opened.
        QSettings().setValue(QStringLiteral("prefDBDatabaseSelection"), 7);
        QWidget window;
        window.show();
        // The call returns false with its message box still open, so the failure is reported
        // without blocking the caller.
        QVERIFY(!KyDatabaseOpener::reopenDatabase(&window));
        // value(0) gives a null pointer for an empty list, so a missing box fails the next check
        // instead of reading past the end.
        KyMessageBox* box = MessageBoxes::shown(&window).value(0);
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("The database could not be opened"));
        QVERIFY2(box->informativeText().contains(QStringLiteral("(7)")), qPrintable(box->informativeText()));
        QVERIFY(box->informativeText().contains(QStringLiteral("Preferences > Storage")));
        // The window stays usable: the box is closed without ending anything.
        box->accept();
        QVERIFY(window.isVisible());
        QSettings().setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
        // With selection 0 the same window opens its database, so the failed attempt leaves
        // nothing behind that blocks a later one.
        QVERIFY(KyDatabaseOpener::reopenDatabase(&window));
    }

    // Asking for the welcome window while the global pointer is null must neither crash nor create
    // one. Qt Test runs slots in the order they are declared, so this comes before the slot that
    // sets the pointer.
    void showWelcomeBeforeCreationDoesNothing()
    {
        QVERIFY(!firstRunWelcomeWindow);
        showFirstRunWelcomeDialog();
        QVERIFY(!firstRunWelcomeWindow);
    }

    // Walks through the welcome window in one run, each step starting from the page the step
    // before left. Moving or dropping a step changes what the later checks find.
    void welcomeWindowFlow()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        window.show();
        // The main window is the parent and deletes the welcome window with itself, so there is no
        // delete here.
        auto* welcome = new KyFirstRunWelcomeWindow(&window, &window);
        firstRunWelcomeWindow = welcome;
        QCOMPARE(welcome->parentWidget(), static_cast<QWidget*>(&window));
        QCOMPARE(welcome->windowTitle(), QStringLiteral("Welcome"));
        QVERIFY(welcome->showOnOpenBox()->isChecked());
        QCOMPARE(welcome->showOnOpenBox()->text(), QStringLiteral("Show this window when Merivon opens"));
        // Creating the window does not show it; the menu action below does.
        QVERIFY(!welcome->isVisible());

        window.action("showWelcome")->trigger();
        QVERIFY(welcome->isVisible());
        QVERIFY(welcome->width() >= 800);
        QCOMPARE(welcome->page(), 0);
        QCOMPARE(welcome->sideBarWidgets().size(), 12);
        QCOMPARE(welcome->sideBarWidgets().first()->geometry(), QRect(550, 235, 230, 22));
        QCOMPARE(welcome->nextButton(1)->geometry(), QRect(20, 350, 220, 90));

        // The check box writes the setting both ways.
        welcome->showOnOpenBox()->click();
        // The box starts out checked, so the first click stores "0" and the second brings back
        // "1".
        QCOMPARE(QSettings().value(QStringLiteral("showFirstRunWelcomeDialog")).toString(), QStringLiteral("0"));
        welcome->showOnOpenBox()->click();
        QCOMPARE(QSettings().value(QStringLiteral("showFirstRunWelcomeDialog")).toString(), QStringLiteral("1"));

        // Setup page, back, then the sync page shows the sync picture.
        welcome->nextButton(1)->click();
        // page() changes at once, but the new page's widgets may appear later, so their visibility
        // is waited for with QTRY_VERIFY.
        QCOMPARE(welcome->page(), 1);
        QVERIFY(!welcome->nextButton(1)->isVisible());
        QTRY_VERIFY(welcome->setupPageWidgets().first()->isVisible());
        QVERIFY(welcome->sideBarWidgets().first()->isVisible());
        // QRect's bottom() is top + height - 1, so a label as high as the 478 pixel setup picture
        // and ending at 478 starts at 1.
        QCOMPARE(welcome->pageLabel()->geometry().bottom(), 480 - 2);
        welcome->setupDemoPageBackButtonPressed();
        QCOMPARE(welcome->page(), 0);
        QVERIFY(!welcome->setupPageWidgets().first()->isVisible());
        // The buttons of the first page also come back with a delay, and the click on the next
        // line needs this one visible.
        QTRY_VERIFY(welcome->nextButton(2)->isVisible());
        welcome->nextButton(2)->click();
        QCOMPARE(welcome->page(), 2);
        QTRY_VERIFY(welcome->syncPageWidgets().first()->isVisible());
        QVERIFY(!welcome->setupPageWidgets().first()->isVisible());
        const QImage sync(QStringLiteral(":/Pictomill Desktop/FirstRunWelcomePageSync01.png"));
        // QImage compares images of different formats as unequal, so the file's picture is first
        // brought into the format of the shown one.
        QCOMPARE(welcome->pagePicture()->toImage(), sync.convertToFormat(welcome->pagePicture()->toImage().format()));

        // "Setup Merivon Cloud Sync" opens the preferences on the cloud page.
        QToolButton* cloudSetup = qobject_cast<QToolButton*>(welcome->syncPageWidgets().at(3));
        QVERIFY(cloudSetup);
        QCOMPARE(cloudSetup->text(), QStringLiteral("Setup Merivon Cloud Sync"));
        cloudSetup->click();
        QVERIFY(window.databaseHooks()->preferencesDialog());
        QCOMPARE(window.databaseHooks()->preferencesDialog()->currentPage(), 2);

        // "Close" only hides; showing again keeps the page.
        welcome->closeButton()->click();
        QVERIFY(!welcome->isVisible());
        window.firstRun()->showWelcomeDialog();
        QVERIFY(welcome->isVisible());
        QCOMPARE(welcome->page(), 2);
        window.close();
        // The main window takes its child along when it goes out of scope, so the global pointer
        // would dangle for whoever reads it next.
        firstRunWelcomeWindow = nullptr;
    }

    void aboutBoxShowsVersion()
    {
        KyAboutDialog box;
        QCOMPARE(box.windowTitle(), QStringLiteral("About Merivon"));
        QCOMPARE(box.versionLabel()->text(), QStringLiteral("1.0.0"));
        QCOMPARE(box.versionLabel()->geometry(), QRect(25, 60, 200, 20));
        QCOMPARE(box.versionLabel()->styleSheet(), QStringLiteral("color: white"));
        QVERIFY(box.webLabel()->text().contains(KyAboutDialog::webSiteAddress()));
        box.show();
        // The version label lies over the picture, above every other child.
        QCOMPARE(box.childAt(30, 65), static_cast<QWidget*>(box.versionLabel()));
        QVERIFY(box.width() >= 449);
    }

    // "which" picks the label, 0 for the rights notice and 1 for the web link, and "lines" is the
    // number of lines its text is written in.
    void aboutBoxTextsStayWholeLines_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("lines");
        QTest::newRow("rights notice") << 0 << 2;
        QTest::newRow("web link") << 1 << 1;
    }

    // At 96 dpi every line of the texts fits the box as written: none is
    // broken, so no word is left alone on a line of its own.
    void aboutBoxTextsStayWholeLines()
    {
        QFETCH(int, which);
        QFETCH(int, lines);
        KyAboutDialog box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The pixel widths hold for this resolution, so another one fails here with a clear cause
        // and not further down.
        QCOMPARE(box.logicalDpiY(), 96);
        QLabel* label = which == 0 ? box.rightsLabel() : box.webLabel();

        // A plain QLabel does not wrap words, so with the same format, font and text its size hint
        // is what the text needs when broken only where it is written so.
        QLabel unwrapped;
        unwrapped.setTextFormat(label->textFormat());
        unwrapped.setFont(label->font());
        unwrapped.setText(label->text());
        const QSize natural = unwrapped.sizeHint();
        QCOMPARE(natural.height(), lines * QFontMetrics(label->font()).height());
        QVERIFY2(natural.width() <= label->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 px of text in %2 px").arg(natural.width()).arg(label->contentsRect().width())));
        // A line broken by wrapping would make the real label higher than the unwrapped one.
        QCOMPARE(label->height(), natural.height());
        QVERIFY(label->geometry().right() < box.width());
    }

    void badgeFollowsCounts()
    {
        KyAppBadge badge;
        // Zero is a count like others and shows "0". Taking the badge away needs hideBadge(),
        // which also empties the label.
        badge.setBadgeNumber(0);
        QVERIFY(badge.isBadgeVisible());
        QCOMPARE(badge.badgeLabel(), QStringLiteral("0"));
        badge.setBadgeNumber(12);
        QCOMPARE(badge.badgeLabel(), QStringLiteral("12"));
        badge.hideBadge();
        QVERIFY(!badge.isBadgeVisible());
        QVERIFY(badge.badgeLabel().isEmpty());
        QCOMPARE(KyAppBadge::launcherEntryAppUri(), QStringLiteral("application://merivon.desktop"));
    }

    void fullScreenWithoutWindowDoesNothing()
    {
        KyOSXSupport support;
        QVERIFY(!support.appInFullScreenMode());
        // With no window handed over yet, both calls must do nothing. The same calls are repeated
        // below once a window is known.
        support.toggleFullScreenMode();
        support.escapeFullScreenMode();
        QVERIFY(!support.appInFullScreenMode());
        QMainWindow window;
        support.enableFullScreenSupport(&window);
        window.show();
        support.toggleFullScreenMode();
        // The window system may apply the new state later, so it is waited for, here and on the
        // way back.
        QTRY_VERIFY(support.appInFullScreenMode());
        support.escapeFullScreenMode();
        QTRY_VERIFY(!support.appInFullScreenMode());
    }

    void passwordPromptRefuses()
    {
        KyAuthenticateDialog dialog;
        QVERIFY(dialog.isModal());
        // Shown with show() and not exec(), which would wait in its own event loop and never reach
        // the checks.
        dialog.show();
        // Accepting with nothing entered must keep the dialog open with an error text, the result
        // still Rejected and the level 0. Only reject() closes it here.
        dialog.accept();
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.errorText().isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.authenticationLevel(), 0);
        dialog.reject();
        QVERIFY(!dialog.isVisible());
    }
};

MERIVON_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
