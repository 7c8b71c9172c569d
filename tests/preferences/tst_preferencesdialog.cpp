/*
 * Drives the preferences window, its toolbar and the General page through real widgets, and checks
 * what reaches the settings, the window's signals and the screen. The General page's boxes are
 * found by object name, and the same names are the settings keys that the tests read back.
 * Settings are emptied before each test, so a page starts from its defaults unless the test stores
 * values before building it. Signals are gathered in one list, which shows both which ones came
 * and in what order. Page numbers 0 to 4 stand for general, storage, cloud, update and security.
 */
#include "dialogdriver.h"
#include "testenvironment.h"

#include "platform/qtmactoolbar.h"
#include "preferences/cloudpage.h"
#include "preferences/genericpage.h"
#include "preferences/preferencesdialog.h"
#include "preferences/securitypage.h"
#include "preferences/storagepage.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLayout>
#include <QLabel>
#include <QPushButton>
#include <QComboBox>
#include <QNetworkProxyFactory>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>

// The preferences window, its toolbar, and the General page's settings.
class TestPreferencesDialog : public QObject
{
    Q_OBJECT

private:
    // One string serves as object name and settings key. The result is null when the page has no
    // combo box of that name; generalPageWrites() checks for this because its key comes from a
    // data row.
    static QComboBox* combo(QWidget* page, const char* key)
    {
        return page->findChild<QComboBox*>(QString::fromLatin1(key));
    }

    // Every signal of the window, recorded by name in the order they come.
    static void recordSignals(PreferencesDialog& dialog, QStringList* seen)
    {
        // The lambdas hold only a pointer to the list, so the caller's list must exist whenever
        // the dialog emits. No receiver object is given, so the connections last as long as the
        // dialog.
        QObject::connect(&dialog, &PreferencesDialog::reviewSettingsChanged, [seen] { seen->append("review"); });
        QObject::connect(&dialog, &PreferencesDialog::iconSettingsChanged, [seen] { seen->append("icon"); });
        QObject::connect(&dialog, &PreferencesDialog::dropFrameSettingsChanged, [seen] { seen->append("dropFrame"); });
        QObject::connect(&dialog, &PreferencesDialog::databasePreferencesChanged, [seen] { seen->append("database"); });
        QObject::connect(&dialog, &PreferencesDialog::resetAllTablesRequested, [seen] { seen->append("resetAll"); });
        // The partner goes into the entry so that a test sees the argument come through: PHONE is
        // recorded as "resetPartner PHONE". The widget argument is dropped.
        QObject::connect(&dialog, &PreferencesDialog::resetSyncWithPartnerRequested,
                         [seen](QString partner, QWidget*) { seen->append("resetPartner " + partner); });
        QObject::connect(&dialog, &PreferencesDialog::fullPushSyncWithCloudRequested, [seen] { seen->append("fullPush"); });
        QObject::connect(&dialog, &PreferencesDialog::syncNowWithCloudRequested, [seen] { seen->append("syncNow"); });
    }

private slots:
    // Qt Test calls this before each test function and again before each data row. Without it, a
    // row of generalPageWrites() would find the key of the row before it and its comparison of
    // allKeys() with a single key would fail.
    void init() { TestEnvironment::clearSettings(); }

    // Each page as the user sees it, saved beside the main window's screenshot.
    void pagesShowTheirTextsWhole()
    {
        PreferencesDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The toolbar may come into view a little after the window is exposed, so this waits with
        // the event loop running instead of checking once.
        QTRY_VERIFY(dialog.toolBar()->toolBar()->isVisible());
        // The folder lies beside the one that holds the test program: a program in build/bin saves
        // to build/screenshots. mkpath() also succeeds when the folder exists already.
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
        QVERIFY(QDir().mkpath(folder));
        // The order must match the page numbers, because names[page] makes the file name: page 2
        // is saved as preferences-cloud.png. A sixth page needs a name here and a higher loop
        // bound.
        const char* names[5] = { "general", "storage", "cloud", "update", "security" };
        for (int page = 0; page < 5; ++page) {
            dialog.selectPage(page);
            // The window is fitted to the page just chosen, and pending events are handled, before
            // texts are measured. Otherwise the check could judge the layout left by the previous
            // page.
            dialog.adjustSize();
            QCoreApplication::processEvents();
            // The list is joined into the failure message, so one run names the clipped texts of a
            // page together. The loop stops at the first page that has some.
            const QStringList clipped = clippedTexts(&dialog);
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
            const QImage shot = dialog.grab().toImage();
            QVERIFY(!shot.isNull());
            QVERIFY(shot.save(folder + QStringLiteral("/preferences-%1.png").arg(QLatin1String(names[page]))));
        }
    }

    // A button without a caption is seen only through its picture.
    void captionlessButtonsShowAPicture()
    {
        PreferencesDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        int checked = 0;
        for (int page = 0; page < 5; ++page) {
            dialog.selectPage(page);
            QCoreApplication::processEvents();
            for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
                // findChildren() also returns buttons of pages that are not shown. Visibility
                // narrows the search to the current page, so each page has to be selected in turn.
                if (!button->isVisible() || !button->text().isEmpty())
                    continue;
                ++checked;
                // An icon can be set and still give no picture, for instance when its image file
                // cannot be loaded. Asking for the pixmap at the button's own icon size catches
                // that, where icon().isNull() would not.
                QVERIFY2(!button->icon().pixmap(button->iconSize()).isNull(),
                         qPrintable(QStringLiteral("a button on page %1 shows nothing").arg(page)));
            }
        }
        // Without this count the test would also pass if the loop had met no captionless button at
        // all.
        QVERIFY(checked > 0);   // the cloud page's wheel button
    }

    // Follows the page choice from both ends, a click on a toolbar button and a call of
    // selectPage(), and checks each time that the page shown and the marked button agree.
    void toolbarSwitchesPages()
    {
        PreferencesDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Preferences"));
        QVERIFY(!dialog.parent());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.minimumWidth() >= 500);
        QVERIFY(dialog.width() >= dialog.minimumWidth());

        QtMacToolBar* bar = dialog.toolBar();
        QCOMPARE(bar->identifier(), QStringLiteral("QtPreferencesToolbar"));
        // The toolbar sits at the top of the window, above the pages.
        QTRY_COMPARE(bar->toolBar()->parentWidget(), static_cast<QWidget*>(&dialog));
        QVERIFY(bar->toolBar()->isVisible());
        QStackedWidget* stack = dialog.findChild<QStackedWidget*>();
        QVERIFY(stack);
        // QRect::bottom() is top plus height minus one, so the strict comparison still lets the
        // two touch: a toolbar at 0 with height 60 has its bottom at 59, and the pages may begin
        // at 60.
        QVERIFY(bar->toolBar()->geometry().bottom() < stack->geometry().top());
        QVERIFY(!bar->toolBar()->isMovable());

        QStringList texts;
        for (QAction* action : bar->toolBar()->actions())
            texts << action->text();
        // The order of the texts is also the page order, which is why toolBarAction(3) below is
        // the Update button.
        QCOMPARE(texts, (QStringList{ "Generic", "Storage", "Cloud Sync", "Update", "Security" }));
        QCOMPARE(dialog.currentPage(), 0);
        QCOMPARE(bar->selectedItemIdentifier(), QStringLiteral("QtMacTBIdentifierGenericButton"));
        QCOMPARE(stack->currentWidget(), static_cast<QWidget*>(dialog.generalPage()));

        // A click on the Update button shows page 3 and marks it.
        auto* updateButton = qobject_cast<QToolButton*>(bar->toolBar()->widgetForAction(dialog.toolBarAction(3)));
        // widgetForAction() gives null for an action the bar does not hold, and the cast gives
        // null for another kind of widget. Either case ends the test here, before the button is
        // used.
        QVERIFY(updateButton);
        QCOMPARE(updateButton->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(!updateButton->icon().isNull());
        QTest::mouseClick(updateButton, Qt::LeftButton);
        QCOMPARE(dialog.currentPage(), 3);
        QCOMPARE(bar->selectedItemIdentifier(), QStringLiteral("QtMacTBIdentifierUpdateButton"));

        // selectPage moves page and mark back.
        dialog.selectPage(0);
        QCOMPARE(dialog.currentPage(), 0);
        QCOMPARE(bar->selectedItemIdentifier(), QStringLiteral("QtMacTBIdentifierGenericButton"));
        dialog.selectPage(2);
        // Comparing the widget itself, not only the page number, also catches pages stacked in the
        // wrong order.
        QCOMPARE(stack->currentWidget(), static_cast<QWidget*>(dialog.cloudPage()));
        QCOMPARE(bar->selectedItemIdentifier(), QStringLiteral("QtMacTBIdentifierCloudButton"));
        dialog.selectPage(4);
        QCOMPARE(stack->currentWidget(), static_cast<QWidget*>(dialog.securityPage()));
        QCOMPARE(bar->selectedItemIdentifier(), QStringLiteral("QtMacTBIdentifierSecurityButton"));
        // A page that does not exist changes nothing.
        dialog.selectPage(7);
        // Valid pages run from 0 to 4, so 7 is ignored and page 4, chosen just before, stays
        // current.
        QCOMPARE(dialog.currentPage(), 4);

        // Closing only hides the window.
        QVERIFY(dialog.close());
        QVERIFY(!dialog.isVisible());
        dialog.show();
        // The window is hidden and shown again with its state kept, so it returns on page 4 and
        // not on page 0.
        QCOMPARE(dialog.currentPage(), 4);
    }

    // Uses the toolbar without a window to check its rules for identifiers and selection. The last
    // argument of the longer addAction() makes a button selectable; the form with only a text
    // gives one that cannot be checked.
    void toolbarOnItsOwn()
    {
        QtMacToolBar unnamed;
        QCOMPARE(unnamed.identifier(), QStringLiteral("QtMacToolBar"));
        QAction* plain = unnamed.addAction(QStringLiteral("Plain"));
        QAction* first = unnamed.addAction(QIcon(), QStringLiteral("One"), QStringLiteral("same"), true);
        QAction* second = unnamed.addAction(QIcon(), QStringLiteral("Two"), QStringLiteral("same"), true);
        // The empty identifier is deliberate: it makes the toolbar generate one, which must then
        // lead back to this button.
        QAction* other = unnamed.addAction(QIcon(), QStringLiteral("Three"), QString(), true);
        QVERIFY(!plain->isCheckable());
        // Without an identifier a button is known by a generated one.
        QVERIFY(!unnamed.identifierOf(other).isEmpty());
        unnamed.setSelectedItemIdentifier(unnamed.identifierOf(other));
        QVERIFY(other->isChecked());
        // Two buttons of one identifier: the later one is selected.
        unnamed.setSelectedItemIdentifier(QStringLiteral("same"));
        // Selection is exclusive. The button marked a moment ago loses its mark, and the earlier
        // button called "same" is not marked along with the later one.
        QVERIFY(second->isChecked());
        QVERIFY(!first->isChecked());
        QVERIFY(!other->isChecked());
        // A button that cannot be selected must still work as an ordinary action, so its trigger
        // is counted.
        QSignalSpy triggered(plain, &QAction::triggered);
        plain->trigger();
        QCOMPARE(triggered.count(), 1);
        // Selection of a button that is not selectable changes nothing.
        unnamed.setSelectedItemIdentifier(unnamed.identifierOf(plain));
        QVERIFY(second->isChecked());
        // The test destroys the actions itself while the toolbar still exists. A QAction takes
        // itself out of its widgets as it is destroyed.
        delete plain;
        delete first;
        delete second;
        delete other;
    }

    // With no settings stored, each box must show its built-in default.
    void generalPageDefaults()
    {
        GenericPage page;
        QCOMPARE(combo(&page, "itemSortOrder")->currentText(), QStringLiteral("Flagged"));
        QCOMPARE(combo(&page, "rescheduleReview")->currentText(), QStringLiteral("On (time popup selection)"));
        QCOMPARE(combo(&page, "rescheduleToHour")->currentText(), QStringLiteral("10 AM"));
        QCOMPARE(combo(&page, "rescheduleToMinute")->currentText(), QStringLiteral("00"));
        // The hour and minute count only for a fixed review time. The default schedule lets the
        // user pick the time in a popup, so both boxes start disabled.
        QVERIFY(!combo(&page, "rescheduleToHour")->isEnabled());
        QVERIFY(!combo(&page, "rescheduleToMinute")->isEnabled());
        QCOMPARE(combo(&page, "reviewTimeSelection")->currentText(), QStringLiteral("Long (6 days)"));
        QCOMPARE(combo(&page, "appIconBadge")->currentText(), QStringLiteral("Next Review Today"));
        QCOMPARE(combo(&page, "dropFramePosition")->currentText(), QStringLiteral("Show Left"));
        QCOMPARE(combo(&page, "dropFrameTimeOffsetToday")->currentText(), QStringLiteral("Immediately"));
        QCOMPARE(combo(&page, "dropFrameTimeOffsetTomorrow")->currentText(), QStringLiteral("Time of drop"));
        QVERIFY(!page.findChild<QCheckBox*>(QStringLiteral("networkUseSystemProxy"))->isChecked());
        // The index is the hour of the day, shown on a 12-hour clock. Both ends of that clock are
        // checked: index 0 is 12 AM, index 12 is 12 PM and index 23 is 11 PM.
        QCOMPARE(combo(&page, "rescheduleToHour")->count(), 24);
        QCOMPARE(combo(&page, "rescheduleToHour")->itemText(0), QStringLiteral("12 AM"));
        QCOMPARE(combo(&page, "rescheduleToHour")->itemText(12), QStringLiteral("12 PM"));
        QCOMPARE(combo(&page, "rescheduleToHour")->itemText(23), QStringLiteral("11 PM"));
        // The entries are five minutes apart, so the index times five gives the minute: 11 is 55.
        QCOMPARE(combo(&page, "rescheduleToMinute")->count(), 12);
        QCOMPARE(combo(&page, "rescheduleToMinute")->itemText(11), QStringLiteral("55"));
        // Building the page wrote nothing.
        QCOMPARE(QSettings().allKeys(), QStringList());
    }

    // The page reads the settings while it is built, so the values are stored first.
    void generalPageShowsStoredValues()
    {
        QSettings settings;
        settings.setValue("itemSortOrder", 3);
        settings.setValue("rescheduleReview", 1);
        settings.setValue("rescheduleToHour", 15);
        // The minute is stored as an entry index, not as minutes: 7 shows 35, since 7 times 5 is
        // 35. The hour above is stored as it is, and 15 shows 03 PM.
        settings.setValue("rescheduleToMinute", 7);
        settings.setValue("appIconBadge", 9);   // no such entry: the default shows
        // Any value but 0 and 1 would do here: a stored 2 must count as switched on.
        settings.setValue("networkUseSystemProxy", 2);
        settings.sync();
        GenericPage page;
        QCOMPARE(combo(&page, "itemSortOrder")->currentText(), QStringLiteral("Due Next"));
        QVERIFY(combo(&page, "rescheduleToHour")->isEnabled());
        QCOMPARE(combo(&page, "rescheduleToHour")->currentText(), QStringLiteral("03 PM"));
        QCOMPARE(combo(&page, "rescheduleToMinute")->currentText(), QStringLiteral("35"));
        QCOMPARE(combo(&page, "appIconBadge")->currentText(), QStringLiteral("Next Review Today"));
        QVERIFY(page.findChild<QCheckBox*>(QStringLiteral("networkUseSystemProxy"))->isChecked());
        // Showing the default for an unknown entry does not correct the setting; the stored 9 is
        // left as it was.
        QCOMPARE(settings.value("appIconBadge").toInt(), 9);
    }

    // Each row gives a box, the entry to choose, the number that must be stored and the signal
    // that must follow. The entry has to differ from the default, because QComboBox reports no
    // change when it is given the index it already has.
    void generalPageWrites_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("forwarded");
        QTest::newRow("sort order") << "itemSortOrder" << "Due Next" << 3 << "review";
        QTest::newRow("sort alphabetically") << "itemSortOrder" << "Alphabetically" << 4 << "review";
        QTest::newRow("review bar off") << "rescheduleReview" << "Off" << 0 << "review";
        // The time boxes are disabled under the default schedule, but setCurrentIndex() works on a
        // disabled box too, so these rows need not change the schedule first.
        QTest::newRow("noon") << "rescheduleToHour" << "12 PM" << 12 << "review";
        QTest::newRow("midnight") << "rescheduleToHour" << "12 AM" << 0 << "review";
        QTest::newRow("minute 35") << "rescheduleToMinute" << "35" << 7 << "review";
        QTest::newRow("date bar short") << "reviewTimeSelection" << "Short (2 days)" << 1 << "review";
        QTest::newRow("badge inbox") << "appIconBadge" << "Items in Inbox" << 3 << "icon";
        QTest::newRow("badge none") << "appIconBadge" << "None" << 0 << "icon";
        QTest::newRow("no drop frame") << "dropFramePosition" << "Don't show" << 2 << "dropFrame";
        QTest::newRow("today +3") << "dropFrameTimeOffsetToday" << "+3 hours" << 3 << "dropFrame";
        QTest::newRow("tomorrow +1") << "dropFrameTimeOffsetTomorrow" << "+1 hour" << 1 << "dropFrame";
    }
    // Works through the whole window instead of a lone page, so that the path from the page's
    // signal to the window's is tested along with the stored value.
    void generalPageWrites()
    {
        QFETCH(QString, key);
        QFETCH(QString, entry);
        QFETCH(int, stored);
        QFETCH(QString, forwarded);
        PreferencesDialog dialog;
        QStringList seen;
        recordSignals(dialog, &seen);
        QComboBox* box = combo(dialog.generalPage(), key.toLatin1().constData());
        QVERIFY(box);
        const int index = box->findText(entry);
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
        QCOMPARE(QSettings().value(key).toInt(), stored);
        // Comparing the complete key list proves that the choice wrote nothing else. The
        // comparison of the signals likewise fails if one comes twice.
        QCOMPARE(QSettings().allKeys(), QStringList{ key });
        QCOMPARE(seen, QStringList{ forwarded });
    }

    void fixedReviewTimeFollowsSchedule()
    {
        GenericPage page;
        QSignalSpy review(&page, &GenericPage::reviewSettingsChanged);
        // The time boxes are enabled after the signal, as the page handler goes on.
        bool enabledDuringSignal = true;
        // The connection is direct, so the lambda sees the box in the middle of setCurrentIndex().
        // The flag starts as true, which makes the later check fail also when the lambda never
        // runs.
        connect(&page, &GenericPage::reviewSettingsChanged, [&] {
            enabledDuringSignal = combo(&page, "rescheduleToHour")->isEnabled();
        });
        combo(&page, "rescheduleReview")->setCurrentIndex(1);
        QCOMPARE(QSettings().value("rescheduleReview").toInt(), 1);
        QCOMPARE(review.count(), 1);
        QVERIFY(!enabledDuringSignal);
        QVERIFY(combo(&page, "rescheduleToHour")->isEnabled());
        QVERIFY(combo(&page, "rescheduleToMinute")->isEnabled());
        // Entry 0 is Off, so there is no fixed time to set and both boxes must be disabled again.
        combo(&page, "rescheduleReview")->setCurrentIndex(0);
        QCOMPARE(QSettings().value("rescheduleReview").toInt(), 0);
        QVERIFY(!combo(&page, "rescheduleToHour")->isEnabled());
        QVERIFY(!combo(&page, "rescheduleToMinute")->isEnabled());
    }

    void proxyChoice()
    {
        PreferencesDialog dialog;
        QStringList seen;
        recordSignals(dialog, &seen);
        auto* box = dialog.generalPage()->findChild<QCheckBox*>(QStringLiteral("networkUseSystemProxy"));
        // This switch belongs to the whole process, so the test puts it into a known state before
        // the first click.
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        box->click();
        QCOMPARE(QSettings().value("networkUseSystemProxy").toInt(), 1);
        QVERIFY(QNetworkProxyFactory::usesSystemConfiguration());
        box->click();
        QCOMPARE(QSettings().value("networkUseSystemProxy").toInt(), 0);
        QVERIFY(!QNetworkProxyFactory::usesSystemConfiguration());
        // The proxy choice takes effect at once, before click() returns, and the window announces
        // nothing.
        QCOMPARE(seen, QStringList());
    }

    // Emits the page's signals by hand, so only their forwarding by the window is tested and not
    // what makes the page send them.
    void cloudPageSignalsAreForwarded()
    {
        PreferencesDialog dialog;
        QStringList seen;
        recordSignals(dialog, &seen);
        CloudPage* page = dialog.cloudPage();
        emit page->resetAllTablesRequested();
        emit page->resetSyncWithPartnerRequested(QStringLiteral("PHONE"), page);
        emit page->fullPushSyncWithCloudRequested();
        emit page->syncNowWithCloudRequested();
        QCOMPARE(seen, (QStringList{ "resetAll", "resetPartner PHONE", "fullPush", "syncNow" }));
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below the class.
MERIVON_TEST_MAIN(TestPreferencesDialog)
#include "tst_preferencesdialog.moc"
